/*
 * Gives each status filter its raw text, its title and the set of SkinStatus values it lets
 * through, and parses raw text back by trying every case in turn.
 */
#include "SkinBrowser/SkinStatusFilter.h"

namespace SkinBrowser {

using SkinLibrary::SkinStatus;

QString rawValue(SkinStatusFilter filter)
{
    switch (filter) {
    case SkinStatusFilter::all: return QStringLiteral("all");
    case SkinStatusFilter::ok: return QStringLiteral("ok");
    case SkinStatusFilter::partial: return QStringLiteral("partial");
    case SkinStatusFilter::failed: return QStringLiteral("failed");
    }
    // Reached only for a value outside the enum, which gets an empty string; the same holds for
    // title and statuses.
    return {};
}

QString title(SkinStatusFilter filter)
{
    switch (filter) {
    case SkinStatusFilter::all: return QStringLiteral("All");
    case SkinStatusFilter::ok: return QStringLiteral("OK");
    case SkinStatusFilter::partial: return QStringLiteral("Partial");
    case SkinStatusFilter::failed: return QStringLiteral("Failed");
    }
    return {};
}

QSet<SkinStatus> statuses(SkinStatusFilter filter)
{
    switch (filter) {
    case SkinStatusFilter::all: {
        QSet<SkinStatus> every;
        // Built from allCases, so each status listed there passes the all filter with no change
        // here.
        for (SkinStatus status : Support::allCases<SkinStatus>)
            every.insert(status);
        return every;
    }
    case SkinStatusFilter::ok: return {SkinStatus::ok};
    case SkinStatusFilter::partial: return {SkinStatus::partial};
    case SkinStatusFilter::failed: return {SkinStatus::failed};
    }
    return {};
}

} // namespace SkinBrowser

namespace Support {

template <>
std::optional<SkinBrowser::SkinStatusFilter> fromRawValue<SkinBrowser::SkinStatusFilter>(QStringView raw)
{
    // Matching is exact and case-sensitive: "ok" gives ok, while the title "OK" and an empty
    // string give nothing.
    for (SkinBrowser::SkinStatusFilter filter : allCases<SkinBrowser::SkinStatusFilter>) {
        if (raw == SkinBrowser::rawValue(filter))
            return filter;
    }
    return std::nullopt;
}

} // namespace Support
