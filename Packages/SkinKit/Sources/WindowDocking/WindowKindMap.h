// A map from window kind to T as three optional slots: walked in allWindowKinds order, so every
// answer built from it is deterministic, and free of heap allocation for the per-move rules.
#pragma once

#include "WindowDocking/WindowKind.h"
#include "WindowDocking/WindowKindSet.h"

#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

namespace WindowDocking {

template <typename T>
class WindowKindMap {
public:
    WindowKindMap() = default;
    WindowKindMap(std::initializer_list<std::pair<WindowKind, T>> entries)
    {
        for (const auto& [kind, value] : entries)
            insert(kind, value);
    }

    // Sets the value of `kind`, replacing any earlier one.
    void insert(WindowKind kind, T value) { slots_[windowKindIndex(kind)] = std::move(value); }
    void remove(WindowKind kind) { slots_[windowKindIndex(kind)].reset(); }

    bool contains(WindowKind kind) const { return slots_[windowKindIndex(kind)].has_value(); }
    // The value of `kind`, or nullptr when it has none.
    const T* find(WindowKind kind) const
    {
        const auto& slot = slots_[windowKindIndex(kind)];
        return slot ? &*slot : nullptr;
    }
    T* find(WindowKind kind)
    {
        auto& slot = slots_[windowKindIndex(kind)];
        return slot ? &*slot : nullptr;
    }
    const std::optional<T>& value(WindowKind kind) const { return slots_[windowKindIndex(kind)]; }
    T valueOr(WindowKind kind, T fallback) const
    {
        const auto& slot = slots_[windowKindIndex(kind)];
        return slot ? *slot : std::move(fallback);
    }

    bool isEmpty() const { return keys().isEmpty(); }
    int size() const { return keys().size(); }
    WindowKindSet keys() const
    {
        WindowKindSet set;
        for (const WindowKind kind : allWindowKinds) {
            if (contains(kind))
                set.insert(kind);
        }
        return set;
    }

    // Calls f(kind, value) for every entry, in allWindowKinds order.
    template <typename F>
    void forEach(F&& f) const
    {
        for (const WindowKind kind : allWindowKinds) {
            if (const T* entry = find(kind))
                f(kind, *entry);
        }
    }

    friend bool operator==(const WindowKindMap&, const WindowKindMap&) = default;

private:
    std::array<std::optional<T>, allWindowKinds.size()> slots_;
};

} // namespace WindowDocking
