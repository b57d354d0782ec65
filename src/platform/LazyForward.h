#pragma once
// Defines a library function that forwards to the real one in a LazyLibrary,
// looked up on its first call (the declaration comes from the library's own
// header, so the types are the library's). failed is returned when the
// library cannot be loaded; a function without result leaves it empty.

#include "platform/LazyLibrary.h"

#define MV_LAZY_FORWARD(library, Result, name, failed, params, args)                     \
    Result name params                                                                   \
    {                                                                                    \
        static const auto real = reinterpret_cast<decltype(&name)>(library.Symbol(#name)); \
        if (!real) return failed;                                                        \
        return real args;                                                                \
    }
