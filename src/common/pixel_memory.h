// PixelAllocator: memory for picture-sized buffers and the fixed working
// buffers. Every buffer starts as zeros the kernel has not yet handed out:
// a page costs nothing until it is first touched. A large buffer is taken
// 2 MiB-aligned and marked for huge pages, so filling a 390 MB zoom result
// costs a few hundred page faults instead of a hundred thousand.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace quorvel {

// `bytes` of zeros; released with the same size.
void* allocatePixelMemory(std::size_t bytes);
void releasePixelMemory(void* p, std::size_t bytes) noexcept;

template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(allocatePixelMemory(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { releasePixelMemory(p, n * sizeof(T)); }
    // Growing a buffer leaves the new bytes as they are, zeros: whoever asks
    // for other values fills them (a huge buffer is not written twice).
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const PixelAllocator<U>&) const noexcept { return true; }
};

} // namespace quorvel
