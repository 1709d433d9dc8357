// The artists of one name key, shown as one row whatever the number of source entries behind it.
#pragma once

#include "MusicBackendKit/ArtworkRef.h"
#include "MusicBackendKit/LibraryArtist.h"
#include "MusicBackendKit/MediaID.h"
#include "Support/HashCombine.h"

#include <QList>
#include <QString>

#include <optional>

namespace MusicBackendKit {

struct ArtistGroup {
    QString id;                          // the name key, or unknownID() for empty names
    QString name;                        // the first member's display name
    std::optional<QString> sortName;     // the first member's sortName, unchanged
    QList<LibraryArtist> members;        // in the order they were added
    std::optional<ArtworkRef> artwork;   // the first non-absent artwork among the members

    ArtistGroup() = default;
    ArtistGroup(QString id, QString name, std::optional<QString> sortName,
                QList<LibraryArtist> members, std::optional<ArtworkRef> artwork)
        : id(std::move(id)), name(std::move(name)), sortName(std::move(sortName)),
          members(std::move(members)), artwork(std::move(artwork))
    {
    }

    // "<unknown>": the group of artists whose name is empty after cleaning.
    static QString unknownID() { return QStringLiteral("<unknown>"); }

    QList<MediaID> memberIDs() const;
    bool isMerged() const { return members.size() > 1; }

    friend bool operator==(const ArtistGroup&, const ArtistGroup&) = default;
    friend size_t qHash(const ArtistGroup& g, size_t seed = 0)
    {
        return Support::hashFields(seed, g.id, g.name, g.sortName, g.members, g.artwork);
    }
};

} // namespace MusicBackendKit
