/*
 * Decodes and encodes a result page in the result cache's JSON form and hashes it for Qt
 * containers. Decoding is all or nothing: a single malformed row, a missing flag or a bad total
 * rejects the whole page.
 */
#include "SkinMuseum/MuseumPage.h"

#include "Support/CheckedNumbers.h"
#include "Support/HashCombine.h"

#include <QJsonArray>
#include <QJsonValue>

namespace SkinMuseum {

// JSON numbers arrive as doubles; the bound is ±2^53, the range in which every whole number is
// exactly a double.
std::optional<qint64> museumCountFromJson(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    constexpr qint64 limit = qint64(1) << 53;
    return Support::exactInt<qint64>(value.toDouble(), -limit, limit);
}

std::optional<MuseumPage> MuseumPage::fromJson(const QJsonObject& object)
{
    MuseumPage page;
    const QJsonValue skins = object.value(QLatin1String("skins"));
    // A missing "skins" key, or one that is not an array, rejects the page.
    if (!skins.isArray())
        return std::nullopt;
    const QJsonArray rows = skins.toArray();
    page.skins.reserve(rows.size());
    for (const QJsonValue& row : rows) {
        if (!row.isObject())
            return std::nullopt;
        std::optional<MuseumSkin> skin = MuseumSkin::fromJson(row.toObject());
        if (!skin)
            return std::nullopt;
        page.skins.append(std::move(*skin));
    }
    const QJsonValue total = object.value(QLatin1String("total"));
    // A missing key and a null both leave the total unknown; any other value must be a valid
    // count, so "total": "60" rejects the page.
    if (!total.isNull() && !total.isUndefined()) {
        page.total = museumCountFromJson(total);
        if (!page.total)
            return std::nullopt;
    }
    const QJsonValue hasMore = object.value(QLatin1String("hasMore"));
    if (!hasMore.isBool())
        return std::nullopt;
    page.hasMore = hasMore.toBool();
    return page;
}

QJsonObject MuseumPage::toJson() const
{
    QJsonArray rows;
    for (const MuseumSkin& skin : skins)
        rows.append(skin.toJson());
    QJsonObject object;
    object.insert(QLatin1String("skins"), rows);
    // Any stored total lies within ±2^53, so the double is exact and fromJson reads the same
    // number back.
    if (total)
        object.insert(QLatin1String("total"), double(*total));
    object.insert(QLatin1String("hasMore"), hasMore);
    return object;
}

size_t qHash(const MuseumPage& page, size_t seed)
{
    size_t hash = seed;
    for (const MuseumSkin& skin : page.skins)
        hash = Support::hashCombine(hash, qHash(skin, 0));
    // The skin count, total and flag are folded in after the skins, covering every field that
    // operator== compares.
    return Support::hashFields(hash, page.skins.size(), page.total, page.hasMore);
}

} // namespace SkinMuseum
