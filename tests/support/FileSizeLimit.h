#pragma once
// A disk that fills up, for one process: while a FileSizeLimit lives, no
// file grows past the given size. A write that would pass it goes in up to
// the limit and the next one fails with "file too large", which the program
// takes as a full disk; Lift() (or the end of the limit's life) is the space
// coming back. The signal such a write raises is ignored meanwhile, so that
// the write reports the failure.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace mvtest {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        active_ = true;
    }
    ~FileSizeLimit() { Lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    void Lift()
    {
        if (!active_) return;
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
        active_ = false;
    }

private:
    struct rlimit saved_ {};
    void (*oldHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

} // namespace mvtest
