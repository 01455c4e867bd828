// Allocators whose resize() leaves new elements unset, for buffers about to
// be written whole.
#pragma once

#include <memory>
#include <new>
#include <utility>

// What such an allocator adds to one that leaves construction to the container.
struct UnsetConstruct {
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T>
struct UnsetAllocator : std::allocator<T>, UnsetConstruct {
    template <typename U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
};
