// A row of suggestions made by a source or one of its content providers.
#pragma once

#include "Support/HashCombine.h"

#include <QString>

#include <optional>

namespace MusicBackendKit {

struct RecommendationRow {
    enum class Kind { shelf, timeline };  // the source's layout of the row

    QString provider;                     // the source's name of the provider making the row
    QString itemID;                       // the row's identifier within that provider
    QString name;                         // the row title
    std::optional<QString> subtitle;
    std::optional<QString> icon;          // an icon name in the source's vocabulary
    bool isEnabledByDefault = false;      // false: offered only while the user asks for all rows
    Kind kind = Kind::shelf;
    std::optional<QString> providerName;  // absent when the source itself makes the row

    RecommendationRow() = default;
    RecommendationRow(QString provider, QString itemID, QString name,
                      std::optional<QString> subtitle, std::optional<QString> icon,
                      bool isEnabledByDefault, Kind kind, std::optional<QString> providerName)
        : provider(std::move(provider)), itemID(std::move(itemID)), name(std::move(name)),
          subtitle(std::move(subtitle)), icon(std::move(icon)),
          isEnabledByDefault(isEnabledByDefault), kind(kind), providerName(std::move(providerName))
    {
    }

    // provider + "/" + itemID: the row's key.
    QString id() const { return provider + QLatin1Char('/') + itemID; }

    friend bool operator==(const RecommendationRow&, const RecommendationRow&) = default;
    friend size_t qHash(const RecommendationRow& r, size_t seed = 0)
    {
        return Support::hashFields(seed, r.provider, r.itemID, r.name, r.subtitle, r.icon,
                                   r.isEnabledByDefault, static_cast<int>(r.kind), r.providerName);
    }
};

} // namespace MusicBackendKit
