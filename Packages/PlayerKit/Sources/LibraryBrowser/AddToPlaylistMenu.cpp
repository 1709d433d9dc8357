/*
 * Builds the menu in passes over the playlists. It keeps those that accept additions and are not
 * excluded, takes up to recentLimit of them in the order of `recent`, and then appends the rest
 * sorted by name. It ends with a separator and the New Playlist entry. recording() updates the
 * recent list, and notice() words the confirmation.
 */
#include "LibraryBrowser/AddToPlaylistMenu.h"

#include "Support/NameOrder.h"

#include <QSet>
#include <QStringList>

using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::PlaylistEditing;

namespace LibraryBrowser {

QString AddToPlaylistMenu::Entry::id() const
{
    switch (kind) {
    case Kind::playlist:
        return QStringLiteral("playlist:") + record.id.rawValue;
    case Kind::separator:
        return QStringLiteral("separator");
    case Kind::newPlaylist:
        break;
    }
    return QStringLiteral("new");
}

QList<AddToPlaylistMenu::Entry> AddToPlaylistMenu::entries(const QList<LibraryPlaylist>& playlists,
                                                           const QList<MediaID>& recent,
                                                           const std::optional<MediaID>& excluding)
{
    QList<LibraryPlaylist> eligible;
    QHash<MediaID, qsizetype> firstEligible;
    for (const LibraryPlaylist& playlist : playlists) {
        if (!playlist.editing.contains(PlaylistEditing::addRemove))
            continue;
        if (excluding && playlist.id == *excluding)
            continue;
        // value() with the current index as its default keeps the first index for an id seen
        // before, so a duplicate id resolves to its earliest eligible playlist.
        firstEligible.insert(playlist.id, firstEligible.value(playlist.id, eligible.size()));
        eligible.append(playlist);
    }

    QList<Entry> result;
    QSet<MediaID> taken;
    for (const MediaID& id : recent) {
        // Counts distinct ids actually taken, so duplicates in `recent` and ids no longer eligible
        // do not use up the limit of three.
        if (taken.size() >= recentLimit)
            break;
        if (taken.contains(id))
            continue;
        const auto found = firstEligible.constFind(id);
        if (found == firstEligible.constEnd())
            continue;
        taken.insert(id);
        result.append(Entry::playlist(eligible.at(*found)));
    }

    QList<LibraryPlaylist> others;
    QStringList names;
    // names[i] belongs to others[i]; NameOrder::sorted returns indices into these parallel lists.
    for (const LibraryPlaylist& playlist : std::as_const(eligible)) {
        if (taken.contains(playlist.id))
            continue;
        others.append(playlist);
        names.append(playlist.name);
    }
    QSet<MediaID> seen;
    for (const int index : Support::NameOrder::sorted(names)) {
        const LibraryPlaylist& playlist = others.at(index);
        // A playlist id listed twice appears once, where its first name falls in the sorted order.
        if (seen.contains(playlist.id))
            continue;
        seen.insert(playlist.id);
        result.append(Entry::playlist(playlist));
    }

    // With nothing to offer, the menu is New Playlist alone, with no separator above it.
    if (result.isEmpty())
        return {Entry::newPlaylist()};
    result.append(Entry::separator());
    result.append(Entry::newPlaylist());
    return result;
}

QList<MediaID> AddToPlaylistMenu::recording(const MediaID& id, const QList<MediaID>& recent)
{
    // Example: id B with recent [A, B, C] gives [B, A, C]; with [A, C, D] it gives [B, A, C, D],
    // which is cut to [B, A, C].
    QList<MediaID> result{id};
    for (const MediaID& other : recent)
        if (!(other == id))
            result.append(other);
    if (result.size() > recentLimit)
        result.resize(recentLimit);
    return result;
}

QString AddToPlaylistMenu::notice(const QList<MediaID>& items, const LibraryPlaylist& playlist)
{
    qsizetype albums = 0;
    qsizetype tracks = 0;
    // Only albums and tracks are counted; with neither, the sentence reads "Added nothing to" and
    // the name.
    for (const MediaID& item : items) {
        if (item.kind == MediaKind::album)
            ++albums;
        else if (item.kind == MediaKind::track)
            ++tracks;
    }
    QStringList parts;
    if (albums != 0)
        parts.append(albums == 1 ? QStringLiteral("1 album") : QStringLiteral("%1 albums").arg(albums));
    if (tracks != 0)
        parts.append(tracks == 1 ? QStringLiteral("1 track") : QStringLiteral("%1 tracks").arg(tracks));
    const QString middle = parts.isEmpty() ? QStringLiteral("nothing") : parts.join(QStringLiteral(" and "));
    return QStringLiteral("Added ") + middle + QStringLiteral(" to ") + playlist.name;
}

} // namespace LibraryBrowser
