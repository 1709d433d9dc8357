// The outcome of inspecting a skin archive. The raw values are what the index's `status` column
// stores.
#pragma once

#include "Support/AllCases.h"
#include "Support/RawValue.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace SkinLibrary {

enum class SkinStatus {
    ok,      // opened and parsed without a warning
    partial, // opened and parsed, with at least one warning
    failed,  // could not be opened or parsed: listed, never applied
};

// "ok", "partial" or "failed".
QString rawValue(SkinStatus status);

inline size_t qHash(SkinStatus status, size_t seed = 0)
{
    return ::qHash(static_cast<int>(status), seed);
}

} // namespace SkinLibrary

namespace Support {

template <>
std::optional<SkinLibrary::SkinStatus> fromRawValue<SkinLibrary::SkinStatus>(QStringView raw);

template <>
inline constexpr std::array<SkinLibrary::SkinStatus, 3> allCases<SkinLibrary::SkinStatus>{
    SkinLibrary::SkinStatus::ok, SkinLibrary::SkinStatus::partial, SkinLibrary::SkinStatus::failed};

} // namespace Support
