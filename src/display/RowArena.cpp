#include "display/RowArena.h"

#include <cstdint>

#include <sys/mman.h>

namespace mv {

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Under AddressSanitizer the rows live on the heap, where it watches every
// vector's bounds; pieces of one block would run into each other unseen.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapOnly = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kHeapOnly = true;
#else
constexpr bool kHeapOnly = false;
#endif
#else
constexpr bool kHeapOnly = false;
#endif
} // namespace

RowArena::RowArena(std::size_t bytes)
{
    if (kHeapOnly) return;
    const std::size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    // Mapped with room to spare, then cut down to a block on a 2 MB boundary.
    void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return;
    char* const start = static_cast<char*>(raw);
    char* const aligned = reinterpret_cast<char*>(
        (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(std::uintptr_t(kHugePage) - 1));
    if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
    char* const end = start + size + kHugePage;
    if (end > aligned + size) ::munmap(aligned + size, static_cast<std::size_t>(end - (aligned + size)));
#ifdef MADV_HUGEPAGE
    ::madvise(aligned, size, MADV_HUGEPAGE);
#endif
    base_ = aligned;
    size_ = size;
}

RowArena::~RowArena()
{
    if (base_) ::munmap(base_, size_);
}

void* RowArena::Take(std::size_t bytes)
{
    constexpr std::size_t align = alignof(std::max_align_t);
    bytes = (bytes + align - 1) & ~(align - 1);
    if (!base_ || bytes == 0 || bytes > size_ - used_) return nullptr;
    void* p = base_ + used_;
    used_ += bytes;
    ++live_;
    return p;
}

void RowArena::Give(void*)
{
    if (live_ == 0 || --live_ > 0) return;
    used_ = 0;
    ::madvise(base_, size_, MADV_DONTNEED);
}

} // namespace mv
