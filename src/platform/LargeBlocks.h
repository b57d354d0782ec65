#pragma once
// Where the C library takes a large block from. Left to itself, glibc's
// allocator raises the size from which a block is given pages of its own each
// time such a block is freed, up to 32 MB: once a large picture has gone, the
// next pictures of a few megabytes are cut from the shared heap instead. There
// a zeroed layer is cleared page by page at once (not left to the system's
// untouched pages), and when it is freed its room stays with the process,
// held by the small blocks made around it. Form after form, the resident
// memory then rises a step at a time and does not come down. The size is
// fixed once at start-up, so that every large block has pages of its own and
// goes back to the system when it is freed; smaller blocks are cut from the
// heap as before.

#include <cstddef>

namespace mv {

// A block of at least this many bytes has pages of its own.
constexpr std::size_t kOwnPagesFrom = std::size_t(1) << 20;

// Fixes that size for the whole process (where the C library has one).
void GiveLargeBlocksOwnPages();

} // namespace mv
