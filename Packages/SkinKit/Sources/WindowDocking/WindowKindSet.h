// A set of window kinds as three bits: deterministic to walk (in allWindowKinds order) and free
// of heap allocation, since the docking rules build such sets on every drag event.
#pragma once

#include "WindowDocking/WindowKind.h"

#include <cstdint>
#include <initializer_list>

namespace WindowDocking {

class WindowKindSet {
public:
    constexpr WindowKindSet() = default;
    constexpr WindowKindSet(std::initializer_list<WindowKind> kinds)
    {
        for (const WindowKind kind : kinds)
            insert(kind);
    }

    constexpr bool contains(WindowKind kind) const { return (bits_ & bit(kind)) != 0; }
    constexpr void insert(WindowKind kind) { bits_ = std::uint8_t(bits_ | bit(kind)); }
    constexpr void remove(WindowKind kind) { bits_ = std::uint8_t(bits_ & ~bit(kind)); }
    constexpr bool isEmpty() const { return bits_ == 0; }
    constexpr int size() const
    {
        int count = 0;
        for (const WindowKind kind : allWindowKinds)
            count += contains(kind) ? 1 : 0;
        return count;
    }

    // Calls f(kind) for every member, in allWindowKinds order.
    template <typename F>
    constexpr void forEach(F&& f) const
    {
        for (const WindowKind kind : allWindowKinds) {
            if (contains(kind))
                f(kind);
        }
    }

    friend constexpr bool operator==(const WindowKindSet&, const WindowKindSet&) = default;

private:
    static constexpr std::uint8_t bit(WindowKind kind)
    {
        return std::uint8_t(1u << windowKindIndex(kind));
    }

    std::uint8_t bits_ = 0;
};

} // namespace WindowDocking
