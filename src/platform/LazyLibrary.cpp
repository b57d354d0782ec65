/*
 * Opens a shared library on the first symbol lookup and resolves names in it. Each object tries to
 * open only once: after a failure, later lookups return null without another attempt or report.
 */
#include "platform/LazyLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace mv {

bool LazyLibrary::Open()
{
    if (tried_) return handle_ != nullptr;
    tried_ = true;
    handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = why ? why : soname_;
        std::fprintf(stderr, "morvex: %s cannot be loaded: %s\n", soname_, error_.c_str());
    }
    return handle_ != nullptr;
}

void* LazyLibrary::Symbol(const char* name)
{
    if (!Open()) return nullptr;
    ::dlerror();
    void* address = ::dlsym(handle_, name);
    if (!address) {
        const char* why = ::dlerror();
        const std::string text = why ? why : name;
        // Keeps the first reason; a second missing function is still printed but does not replace
        // it.
        if (error_.empty()) error_ = text;
        std::fprintf(stderr, "morvex: %s in %s: %s\n", name, soname_, text.c_str());
    }
    return address;
}

LazyLibrary& SshLibrary()
{
    static LazyLibrary library(MORVEX_LIBSSH_SONAME);
    return library;
}

LazyLibrary& CurlLibrary()
{
    static LazyLibrary library(MORVEX_LIBCURL_SONAME);
    return library;
}

} // namespace mv
