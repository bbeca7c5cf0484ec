#include "common/pixel_memory.h"

#include <cstdint>
#include <sys/mman.h>

namespace quorvel {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;

bool mapped(std::size_t bytes) { return bytes >= 4 * kHugePage; }
std::size_t roundedToHugePages(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
} // namespace

void* allocatePixelMemory(std::size_t bytes) {
    if (!mapped(bytes)) {
        // calloc takes fresh pages for large requests without writing them.
        void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
        if (!p) throw std::bad_alloc();
        return p;
    }
    // Fresh anonymous pages read as zeros; the part before the first 2 MiB
    // boundary and past the end is given back.
    const std::size_t rounded = roundedToHugePages(bytes);
    void* map = ::mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(map);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) ::munmap(map, aligned - start);
    if (const std::size_t after = start + rounded + kHugePage - (aligned + rounded); after > 0)
        ::munmap(reinterpret_cast<void*>(aligned + rounded), after);
    // Only advice: where huge pages are off, the memory works the same.
    ::madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void releasePixelMemory(void* p, std::size_t bytes) noexcept {
    if (p == nullptr) return;
    if (!mapped(bytes)) {
        std::free(p);
        return;
    }
    ::munmap(p, roundedToHugePages(bytes));
}

} // namespace quorvel
