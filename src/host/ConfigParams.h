#pragma once
// The parameter walk that the configuration, device-control and network
// sequences share: each parameter's letter takes n (its number, 0 when it has
// no digits) and acts; letters a family does not use are passed over.

#include "host/EscSequence.h"

namespace mv::config_params {

// act(letter, n) returns true when the family uses the letter (it has then
// acted), false for any other letter.
template <typename Act>
void ForEachParameter(const EscSequence& seq, Act act)
{
    for (const EscParameter& p : seq.params)
        act(p.letter, static_cast<long long>(p.value()));
}

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

} // namespace mv::config_params
