#pragma once
// Storage for display memory's row vectors. The four vectors of a 15,000-row
// ring take about 1.9 MB together; made as one block aligned to 2 MB and
// offered to the kernel as a huge page, they come into being with one page
// fault instead of some 470 (at start-up, on a virtual machine, the
// difference is milliseconds). Where the system has no transparent huge
// pages the block is made of ordinary pages, as any allocation is.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace mv {

class RowArena {
public:
    // A block of at least `bytes`; an empty arena (that serves nothing) when
    // the system refuses it, and in a build with AddressSanitizer, which
    // watches the bounds of the heap's blocks only.
    explicit RowArena(std::size_t bytes);
    ~RowArena();
    RowArena(const RowArena&) = delete;
    RowArena& operator=(const RowArena&) = delete;

    // A piece of the block, or nullptr when what is left is too small.
    void* Take(std::size_t bytes);
    // Gives a piece back; once every piece is back the block is emptied and
    // its pages are returned to the system.
    void Give(void* p);
    bool Owns(const void* p) const { return p >= base_ && p < base_ + size_; }

    // Blocks smaller than this are not worth a huge page.
    static constexpr std::size_t MinimumBytes = std::size_t(1) << 20;

private:
    char* base_ = nullptr;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
    std::size_t live_ = 0;
};

// A vector allocator that takes its storage from an arena when it can and
// from the heap otherwise. Without an arena it is the heap's allocator.
template <class T>
struct RowAllocator {
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    RowArena* arena = nullptr;

    RowAllocator() = default;
    explicit RowAllocator(RowArena* a) : arena(a) {}
    template <class U>
    RowAllocator(const RowAllocator<U>& other) : arena(other.arena)
    {
    }

    // A copy of a buffer lives on the heap: the arena is the ring's own.
    RowAllocator select_on_container_copy_construction() const { return RowAllocator(); }

    T* allocate(std::size_t n)
    {
        if (arena)
            if (void* p = arena->Take(n * sizeof(T))) return static_cast<T*>(p);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n)
    {
        if (arena && arena->Owns(p)) {
            arena->Give(p);
            return;
        }
        std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const RowAllocator<U>& other) const
    {
        return arena == other.arena;
    }
};

} // namespace mv
