#pragma once
// Makes the pages of a freshly allocated buffer that is about to be written
// whole present in one call, instead of one page fault per 4 KB page as the
// writes reach them (on a virtual machine a fault costs far more than the
// write). Only whole pages inside the buffer are touched; where the system
// cannot do it (an older kernel), nothing happens and the writes fault as usual.

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace mv {

inline void PrefaultForWriting(void* data, std::size_t bytes)
{
#ifdef __linux__
#ifdef MADV_POPULATE_WRITE
    constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
    constexpr int kPopulateWrite = 23;  // its number since Linux 5.14, for headers older than that
#endif
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (data && end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, kPopulateWrite);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace mv
