#pragma once
// A system library opened when one of its functions is first called, not at
// start-up. The links and helpers that a session may never use (the SSH
// link's libssh, the resource download's libcurl) call their libraries
// through forwarders that look each function up here on its first call.

#include <string>

namespace mv {

class LazyLibrary {
public:
    // soname: the library's run-time name ("libssh.so.4").
    explicit LazyLibrary(const char* soname) : soname_(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The address of a function, opening the library on the first call.
    // nullptr when the library or the function cannot be found; the reason
    // goes to standard error once and stays in Error().
    void* Symbol(const char* name);
    // The library has been opened (a function was asked for).
    bool Loaded() const { return handle_ != nullptr; }
    const std::string& Error() const { return error_; }
    const char* Soname() const { return soname_; }

private:
    bool Open();
    const char* soname_;
    void* handle_ = nullptr;
    bool tried_ = false;
    std::string error_;
};

// The libraries of the SSH link and of the resource download.
LazyLibrary& SshLibrary();
LazyLibrary& CurlLibrary();

} // namespace mv
