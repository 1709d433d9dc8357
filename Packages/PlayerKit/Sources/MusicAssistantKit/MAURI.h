// A media item URI of the Music Assistant server: provider "://" kind "/" item id, for example
// "library://album/42". The item id may itself hold "/".
#pragma once

#include "MusicAssistantKit/MAMediaKind.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace MusicAssistantKit {

struct MAURI {
    QString provider;
    MAMediaKind mediaType = MAMediaKind::artist;
    QString itemID;

    // The text form, with no escaping and no check.
    QString string() const;

    // The provider is what precedes the first "://", the kind what follows it up to the next
    // "/", the item id the rest; none of the three may be empty. Any other text gives none.
    static std::optional<MAURI> parse(QStringView text);

    friend bool operator==(const MAURI&, const MAURI&) = default;
};

size_t qHash(const MAURI& uri, size_t seed = 0);

} // namespace MusicAssistantKit
