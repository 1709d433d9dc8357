// The status filter of the library grid, with text raw values like SkinStatus: all, ok,
// partial, failed (allCases in that order).
#pragma once

#include "SkinLibrary/SkinStatus.h"
#include "Support/AllCases.h"
#include "Support/RawValue.h"

#include <QHashFunctions>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

namespace SkinBrowser {

enum class SkinStatusFilter { all, ok, partial, failed };

// "all", "ok", "partial", "failed"; also the filter's id.
QString rawValue(SkinStatusFilter filter);
// "All", "OK", "Partial", "Failed".
QString title(SkinStatusFilter filter);
// The statuses the filter lets through: every status for all, else the one of the same name.
QSet<SkinLibrary::SkinStatus> statuses(SkinStatusFilter filter);

inline size_t qHash(SkinStatusFilter filter, size_t seed = 0)
{
    return ::qHash(static_cast<int>(filter), seed);
}

} // namespace SkinBrowser

namespace Support {

template <>
inline constexpr std::array<SkinBrowser::SkinStatusFilter, 4> allCases<SkinBrowser::SkinStatusFilter>{
    SkinBrowser::SkinStatusFilter::all, SkinBrowser::SkinStatusFilter::ok, SkinBrowser::SkinStatusFilter::partial,
    SkinBrowser::SkinStatusFilter::failed};

// Matches the raw text exactly.
template <>
std::optional<SkinBrowser::SkinStatusFilter> fromRawValue<SkinBrowser::SkinStatusFilter>(QStringView raw);

} // namespace Support
