// Hashing of value types over their fields in order, the way the types' equality compares them.
// Qt has qHash for its own types and the built-in ones but none for std::optional, where an
// absent value must hash apart from every present one; hashValue adds that, and hashFields
// folds a list of fields into one hash:
//
//     friend size_t qHash(const Track& t, size_t seed = 0)
//     { return Support::hashFields(seed, t.id, t.title, t.duration); }
#pragma once

#include <QHashFunctions>

#include <cstddef>
#include <optional>

namespace Support {

template <typename T>
size_t hashValue(const T& value, size_t seed = 0);

template <typename T>
size_t hashValue(const std::optional<T>& value, size_t seed = 0);

// The combining step of Qt's own qHashMulti: order-sensitive, so (a, b) and (b, a) differ.
constexpr size_t hashCombine(size_t seed, size_t hash)
{
    return seed ^ (hash + 0x9e3779b9 + (seed << 6) + (seed >> 2));
}

template <typename T>
size_t hashValue(const T& value, size_t seed)
{
    using ::qHash;
    return qHash(value, seed);
}

// Absent and present hash apart: the presence flag goes in before the value.
template <typename T>
size_t hashValue(const std::optional<T>& value, size_t seed)
{
    if (!value)
        return hashCombine(seed, 0);
    return hashValue(*value, hashCombine(seed, 1));
}

template <typename... Fields>
size_t hashFields(size_t seed, const Fields&... fields)
{
    ((seed = hashCombine(seed, hashValue(fields, 0))), ...);
    return seed;
}

} // namespace Support
