// The Add to Playlist menu: which playlists it offers and in which order (up to three recent
// targets first, then the other playlists that take additions, by name), how the recent targets
// change after an add, and the sentence that confirms an add. Pure functions of their arguments.
//
// The name order is Support::NameOrder (one collation key per name), so building the menu stays
// O(n log n) in the playlists loaded.
#pragma once

#include "MusicBackendKit/LibraryPlaylist.h"
#include "MusicBackendKit/MediaID.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace LibraryBrowser {

struct AddToPlaylistMenu {
    struct Entry {
        enum class Kind { playlist, separator, newPlaylist };
        Kind kind = Kind::newPlaylist;
        MusicBackendKit::LibraryPlaylist record; // playlist only

        static Entry playlist(MusicBackendKit::LibraryPlaylist p) { return {Kind::playlist, std::move(p)}; }
        static Entry separator() { return {Kind::separator, {}}; }
        static Entry newPlaylist() { return {Kind::newPlaylist, {}}; }

        // "playlist:" and the playlist's raw id, "separator" or "new".
        QString id() const;

        friend bool operator==(const Entry&, const Entry&) = default;
        friend size_t qHash(const Entry& entry, size_t seed = 0)
        {
            return qHashMulti(seed, static_cast<int>(entry.kind), entry.record);
        }
    };

    // The most recent targets kept and offered first.
    static constexpr qsizetype recentLimit = 3;

    // `playlists` in list order, `recent` newest first; `excluding` is never offered.
    static QList<Entry> entries(const QList<MusicBackendKit::LibraryPlaylist>& playlists,
                                const QList<MusicBackendKit::MediaID>& recent,
                                const std::optional<MusicBackendKit::MediaID>& excluding);
    // `id` first, its earlier occurrences dropped, at most recentLimit ids.
    static QList<MusicBackendKit::MediaID> recording(const MusicBackendKit::MediaID& id,
                                                     const QList<MusicBackendKit::MediaID>& recent);
    // "Added 2 albums and 1 track to Mix"; only albums and tracks are counted.
    static QString notice(const QList<MusicBackendKit::MediaID>& items,
                          const MusicBackendKit::LibraryPlaylist& playlist);
};

} // namespace LibraryBrowser
