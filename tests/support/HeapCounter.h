#pragma once
// Counts the heap of the program that includes this header: it replaces the global operator
// new and delete, so include it in exactly one source file of a test or benchmark program.
// Bytes are counted as malloc_usable_size gives them, what the heap really hands out, so a
// bound holds for the real allocations and not for an estimate.
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace tvrtest::heap {

namespace detail {
inline std::atomic<std::size_t> inUse{0}, peak{0}, allocations{0};
inline std::atomic<long> failIn{-1};

inline void* Counted(std::size_t n) {
    if (const long left = failIn.load(); left >= 0) {
        failIn = left - 1;
        if (left == 0) throw std::bad_alloc();
    }
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    const std::size_t now = inUse += malloc_usable_size(p);
    for (std::size_t top = peak; now > top && !peak.compare_exchange_weak(top, now);) {
    }
    ++allocations;
    return p;
}

inline void Uncounted(void* p) {
    if (!p) return;
    inUse -= malloc_usable_size(p);
    std::free(p);
}
}  // namespace detail

inline std::size_t InUse() { return detail::inUse; }
inline std::size_t Peak() { return detail::peak; }
inline std::size_t Allocations() { return detail::allocations; }
// The peak from here on starts at what is in use now.
inline void ResetPeak() { detail::peak = detail::inUse.load(); }
// The allocation after n more succeeded fails with std::bad_alloc, once (memory running out
// at that point); -1 lets every allocation succeed again.
inline void FailAfter(long n) { detail::failIn = n; }

}  // namespace tvrtest::heap

void* operator new(std::size_t n) { return tvrtest::heap::detail::Counted(n); }
void* operator new[](std::size_t n) { return tvrtest::heap::detail::Counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return tvrtest::heap::detail::Counted(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { tvrtest::heap::detail::Uncounted(p); }
void operator delete[](void* p) noexcept { tvrtest::heap::detail::Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { tvrtest::heap::detail::Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { tvrtest::heap::detail::Uncounted(p); }
