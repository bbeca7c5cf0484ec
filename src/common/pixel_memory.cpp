#include "common/pixel_memory.h"

#include <sys/mman.h>

namespace quorvel {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

void* allocatePixelMemory(std::size_t bytes) {
    if (bytes < 4 * kHugePage) {
        void* p = std::malloc(bytes == 0 ? 1 : bytes);
        if (!p) throw std::bad_alloc();
        return p;
    }
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p) throw std::bad_alloc();
    // Only advice: where huge pages are off, the memory works the same.
    ::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

void releasePixelMemory(void* p) noexcept { std::free(p); }

} // namespace quorvel
