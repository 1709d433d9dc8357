/*
 * Checks the add-to-playlist menu. entries lists the editable playlists, most recently used first
 * and the rest sorted by name, then a separator and a new-playlist entry. recording keeps the
 * recent list, and notice builds the confirmation text. Recent ids that name no loaded playlist,
 * repeated ids and the excluded playlist are passed over, and each playlist id is listed at most
 * once. The helpers build playlists and playlist-kind ids from raw strings.
 */
#include "LibraryBrowser/AddToPlaylistMenu.h"

#include <QStringList>

#include <gtest/gtest.h>

using LibraryBrowser::AddToPlaylistMenu;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::PlaylistEditing;

namespace {

// Passing addRemove false leaves editing at its default, and entries does not offer such a
// playlist.
LibraryPlaylist menuPlaylist(const QString& raw, const QString& name, bool addRemove = true)
{
    LibraryPlaylist playlist;
    playlist.id = MediaID(MediaKind::playlist, raw);
    playlist.name = name;
    if (addRemove)
        playlist.editing = PlaylistEditing::addRemove;
    return playlist;
}

MediaID menuID(const QString& raw)
{
    return MediaID(MediaKind::playlist, raw);
}

QStringList menuIDs(const QList<AddToPlaylistMenu::Entry>& entries)
{
    // Reduces entries to their id strings, such as "playlist:7", "separator" and "new".
    QStringList ids;
    for (const auto& entry : entries)
        ids.append(entry.id());
    return ids;
}

} // namespace

TEST(AddToPlaylistMenuTests, EntriesWithoutAndWithOnePlaylist)
{
    EXPECT_EQ(menuIDs(AddToPlaylistMenu::entries({}, {}, std::nullopt)), QStringList{"new"});
    // A read-only playlist is left out, and with no playlist to show, no separator comes before
    // "new".
    EXPECT_EQ(menuIDs(AddToPlaylistMenu::entries({menuPlaylist("1", "Read only", false)}, {}, std::nullopt)),
              QStringList{"new"});
    const auto one = AddToPlaylistMenu::entries({menuPlaylist("7", "Mix")}, {}, std::nullopt);
    EXPECT_EQ(one, (QList<AddToPlaylistMenu::Entry>{AddToPlaylistMenu::Entry::playlist(menuPlaylist("7", "Mix")),
                                                    AddToPlaylistMenu::Entry::separator(),
                                                    AddToPlaylistMenu::Entry::newPlaylist()}));
    EXPECT_EQ(menuIDs(one), QStringList({"playlist:7", "separator", "new"}));
}

TEST(AddToPlaylistMenuTests, RecentPartTakesTheFirstThreeMatchingIdsThenTheSortedRest)
{
    const QList<LibraryPlaylist> playlists = {menuPlaylist("a", "Zeta"), menuPlaylist("b", "Track 10"),
                                              menuPlaylist("c", "Track 9"), menuPlaylist("d", "ABD"),
                                              menuPlaylist("e", "abc"), menuPlaylist("f", "Kappa")};
    // The first two recent ids are not loaded; "c" appears twice.
    const QList<MediaID> recent = {menuID("gone1"), menuID("gone2"), menuID("c"), menuID("f"), menuID("c"),
                                   menuID("a"), menuID("b")};
    // Worked: gone1 and gone2 are not loaded, so c, f and a fill the three recent places and the
    // repeat of c is passed over. d, e and b follow by name ignoring case: "abc", "ABD", "Track
    // 10". No separator divides the two parts.
    EXPECT_EQ(menuIDs(AddToPlaylistMenu::entries(playlists, recent, std::nullopt)),
              QStringList({"playlist:c", "playlist:f", "playlist:a", "playlist:e", "playlist:d", "playlist:b",
                           "separator", "new"}));
    // The excluded playlist is never offered and the next recent id takes its place.
    EXPECT_EQ(menuIDs(AddToPlaylistMenu::entries(playlists, recent, menuID("f"))),
              QStringList({"playlist:c", "playlist:a", "playlist:b", "playlist:e", "playlist:d", "separator", "new"}));
}

TEST(AddToPlaylistMenuTests, SortedPartIsStableAndListsAnIdOnce)
{
    const QList<LibraryPlaylist> playlists = {menuPlaylist("1", "Same"), menuPlaylist("2", "same"),
                                              menuPlaylist("1", "Same"), menuPlaylist("3", "Other")};
    // "Same" and "same" compare equal and keep their input order, the second "1" is dropped, and
    // "Other" sorts first.
    EXPECT_EQ(menuIDs(AddToPlaylistMenu::entries(playlists, {}, std::nullopt)),
              QStringList({"playlist:3", "playlist:1", "playlist:2", "separator", "new"}));
}

TEST(AddToPlaylistMenuTests, Recording)
{
    // An id already in the list moves to the front. A new id goes in front and c drops off,
    // keeping three.
    EXPECT_EQ(AddToPlaylistMenu::recording(menuID("b"), {menuID("a"), menuID("b"), menuID("c")}),
              QList<MediaID>({menuID("b"), menuID("a"), menuID("c")}));
    EXPECT_EQ(AddToPlaylistMenu::recording(menuID("d"), {menuID("a"), menuID("b"), menuID("c")}),
              QList<MediaID>({menuID("d"), menuID("a"), menuID("b")}));
    EXPECT_EQ(AddToPlaylistMenu::recording(menuID("a"), {}), QList<MediaID>{menuID("a")});
}

TEST(AddToPlaylistMenuTests, Notice)
{
    const LibraryPlaylist mix = menuPlaylist("7", "Mix");
    const auto ids = [](MediaKind kind, int n) {
        QList<MediaID> result;
        for (int i = 0; i < n; ++i)
            result.append(MediaID(kind, QString::number(i)));
        return result;
    };
    // Albums are counted before tracks, and each count takes its singular or plural form.
    EXPECT_EQ(AddToPlaylistMenu::notice(ids(MediaKind::album, 2) + ids(MediaKind::track, 1), mix),
              QStringLiteral("Added 2 albums and 1 track to Mix"));
    EXPECT_EQ(AddToPlaylistMenu::notice(ids(MediaKind::track, 1), mix), QStringLiteral("Added 1 track to Mix"));
    EXPECT_EQ(AddToPlaylistMenu::notice(ids(MediaKind::album, 1), mix), QStringLiteral("Added 1 album to Mix"));
    EXPECT_EQ(AddToPlaylistMenu::notice(ids(MediaKind::track, 12), mix), QStringLiteral("Added 12 tracks to Mix"));
    EXPECT_EQ(AddToPlaylistMenu::notice({}, mix), QStringLiteral("Added nothing to Mix"));
    // Artists are not counted, so three artist ids add "nothing".
    EXPECT_EQ(AddToPlaylistMenu::notice(ids(MediaKind::artist, 3), mix), QStringLiteral("Added nothing to Mix"));
}
