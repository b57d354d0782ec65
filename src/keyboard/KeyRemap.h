#pragma once
// The host's key remapping (ESC % f): the parameter part and the storing of
// the string, over already-split inputs, so that any collector can use them.

#include "host/EscSequence.h"

#include <array>
#include <string>
#include <string_view>

namespace mv {

struct KeyRemapParams {
    // 0 the parameters ended with an upper-case letter; 1 they ran out
    // without one (the sequence is ignored); -2 refused (a stray character,
    // or a number that does not fit 32 bits).
    int status = 1;
    int key = 0;           // 33-40, 45, 46; 0 = no valid key
    long long length = 0;  // characters of the string after the parameters
    bool appendCR = true;  // false when the CR flag was exactly 1
};

// The longest string the host may give a key.
constexpr long long MaxKeyRemapLength = 1024;

// Reads the parsed parameters: numbers each ended by k/K (key), l/L (length)
// or s/S (CR flag); an upper-case letter ends them. A sign, a blank or any
// other letter refuses the sequence.
KeyRemapParams ReadKeyRemapParams(const EscSequence& seq);

// Stores the string for a parsed sequence whose parameters ended properly.
// payload: the characters received after the parameters so far. Returns
// 0 done (stored or cleared), -1 more characters needed (*missing set),
// -2 refused (no valid key, or a length above MaxKeyRemapLength).
int ApplyKeyRemap(std::array<std::string, 257>& KeyRemap, const KeyRemapParams& p,
                  std::string_view payload, long long* missing);

} // namespace mv
