#pragma once
// The parameter syntax that the configuration, device-control and network
// sequences share: from position 4 (after ESC and the two family
// characters) to the sequence's last character, digits build a number text
// N; a letter the family uses takes n (the value of N, 0 when empty), acts,
// and empties N; a blank is skipped; any other character empties N.

#include <string>

namespace mv::config_params {

// The decimal value of a digit text, 0 when empty; values beyond the range
// of a 32-bit integer saturate (they match no listed value).
inline long long NumberValue(const std::string& digits)
{
    long long n = 0;
    for (char c : digits) {
        n = n * 10 + (c - '0');
        if (n > 4000000000LL)
            return 4000000000LL;
    }
    return n;
}

// Walks NewEscSeq from position 4 to i (1-based). act(letter, n) returns
// true when the family uses the letter (it has then acted), false for any
// other character (N is emptied either way).
template <typename Act>
void ForEachParameter(const std::string& NewEscSeq, int i, Act act)
{
    std::string number;
    const int last = i < static_cast<int>(NewEscSeq.size()) ? i : static_cast<int>(NewEscSeq.size());
    for (int pos = 4; pos <= last; ++pos) {
        const char c = NewEscSeq[static_cast<size_t>(pos - 1)];
        if (c >= '0' && c <= '9') {
            number += c;
        } else if (c == ' ') {
            continue;
        } else {
            act(c, NumberValue(number));
            number.clear();
        }
    }
}

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

} // namespace mv::config_params
