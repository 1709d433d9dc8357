// One page of museum results: the skins kept after the client's filtering, the size of the whole
// listing when the service reports one (browse pages), and whether a further page may follow.
// Its JSON form is the result cache's file format.
#pragma once

#include "SkinMuseum/MuseumSkin.h"

#include <QJsonObject>
#include <QList>

#include <optional>

namespace SkinMuseum {

struct MuseumPage {
    QList<MuseumSkin> skins;
    std::optional<qint64> total;
    bool hasMore = false;

    // "skins" (every element a valid skin) and "hasMore" required; "total" missing, null, or a
    // whole number within ±2^53. Nothing on any fault.
    static std::optional<MuseumPage> fromJson(const QJsonObject& object);
    // No "total" key when the total is unknown.
    QJsonObject toJson() const;

    friend bool operator==(const MuseumPage&, const MuseumPage&) = default;
};

size_t qHash(const MuseumPage& page, size_t seed = 0);

// A count from outside: a JSON number with a whole value within ±2^53.
std::optional<qint64> museumCountFromJson(const QJsonValue& value);

} // namespace SkinMuseum
