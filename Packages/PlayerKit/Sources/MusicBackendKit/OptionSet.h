// A set of bit flags over a signed 64-bit raw value, shared by the contract's option sets
// (BackendCapabilities, PlaylistEditing). A derived set names its members as static constants;
// "contains" means every bit of the argument is set.
#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <cstddef>
#include <initializer_list>

namespace MusicBackendKit {

template <typename Derived>
struct OptionSet {
    qint64 rawValue = 0;

    constexpr OptionSet() = default;
    constexpr explicit OptionSet(qint64 raw) : rawValue(raw) {}

    static constexpr Derived of(std::initializer_list<Derived> members)
    {
        qint64 raw = 0;
        for (const Derived& member : members)
            raw |= member.rawValue;
        return Derived(raw);
    }

    constexpr bool contains(const Derived& other) const
    {
        return (rawValue & other.rawValue) == other.rawValue;
    }
    constexpr bool isEmpty() const { return rawValue == 0; }

    friend constexpr Derived operator|(const Derived& a, const Derived& b)
    {
        return Derived(a.rawValue | b.rawValue);
    }
    friend constexpr Derived operator&(const Derived& a, const Derived& b)
    {
        return Derived(a.rawValue & b.rawValue);
    }
    friend constexpr bool operator==(const Derived& a, const Derived& b)
    {
        return a.rawValue == b.rawValue;
    }
    friend size_t qHash(const Derived& set, size_t seed = 0) noexcept
    {
        return ::qHash(set.rawValue, seed);
    }
};

} // namespace MusicBackendKit
