// Which library changes a server event announces, in which order, and which URI it is about.
#include "MusicAssistantKit/Backend/MALibraryChanges.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

using namespace MusicAssistantKit;
using namespace Qt::Literals::StringLiterals;
using MusicBackendKit::LibraryChange;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;

namespace {

// Builds a server event from a name, an optional object id, and data given as JSON text. The data
// defaults to null, so rows whose payload does not matter stay short.
MAServerEvent libraryChangesEvent(const QString& name, std::optional<QString> objectID, const QString& data = u"null"_s)
{
    return MAServerEvent{name, std::move(objectID), MAJSON::parse(data)};
}

} // namespace

TEST(MALibraryChangesClassify, EachEventGivesItsChangesInOrder)
{
    // The URI's path segment decides the kind: the library URI here is a playlist and the
    // streaming URI is a track, as the expected changes below show.
    const MediaID list(MediaKind::playlist, u"library://playlist/5"_s);
    const MediaID song(MediaKind::track, u"tidal://track/9"_s);
    struct LibraryChangesCase {
        const char* id;
        MAServerEvent event;
        QList<LibraryChange> changes;
    };
    // Playlists get added, updated and deleted changes, while tracks and albums get only favourite
    // changes. A favorite that is not a boolean yields nothing on add or update, whereas
    // favorite_updated reports a change with an unknown value. When the object id is not a URI,
    // the data's uri is used. A uri whose kind segment is unknown, such as "tracks", yields no
    // change.
    const QList<LibraryChangesCase> cases{
        {"played without uri", libraryChangesEvent(u"media_item_played"_s, std::nullopt), {LibraryChange::played()}},
        {"player update", libraryChangesEvent(u"player_updated"_s, u"library://playlist/5"_s), {}},
        {"added playlist favourite",
         libraryChangesEvent(u"media_item_added"_s, u"library://playlist/5"_s, u"{\"favorite\":true}"_s),
         {LibraryChange::playlistAdded(list), LibraryChange::favoriteChanged(list, true)}},
        {"added playlist not favourite",
         libraryChangesEvent(u"media_item_added"_s, u"library://playlist/5"_s, u"{\"favorite\":false}"_s),
         {LibraryChange::playlistAdded(list)}},
        {"added track favourite",
         libraryChangesEvent(u"media_item_added"_s, u"tidal://track/9"_s, u"{\"favorite\":true}"_s),
         {LibraryChange::favoriteChanged(song, true)}},
        {"updated track unfavoured",
         libraryChangesEvent(u"media_item_updated"_s, u"tidal://track/9"_s, u"{\"favorite\":false}"_s),
         {LibraryChange::favoriteChanged(song, false)}},
        {"updated track without flag", libraryChangesEvent(u"media_item_updated"_s, u"tidal://track/9"_s, u"{}"_s), {}},
        {"updated playlist with flag",
         libraryChangesEvent(u"media_item_updated"_s, u"library://playlist/5"_s, u"{\"favorite\":true}"_s),
         {LibraryChange::playlistUpdated(list), LibraryChange::favoriteChanged(list, true)}},
        {"flag that is no boolean",
         libraryChangesEvent(u"media_item_updated"_s, u"tidal://track/9"_s, u"{\"favorite\":\"yes\"}"_s), {}},
        {"deleted album", libraryChangesEvent(u"media_item_deleted"_s, u"library://album/3"_s), {}},
        {"deleted playlist", libraryChangesEvent(u"media_item_deleted"_s, u"library://playlist/5"_s),
         {LibraryChange::playlistDeleted(list)}},
        {"favourite without key", libraryChangesEvent(u"favorite_updated"_s, u"tidal://track/9"_s, u"{}"_s),
         {LibraryChange::favoriteChanged(song, std::nullopt)}},
        {"favourite data not an object", libraryChangesEvent(u"favorite_updated"_s, u"tidal://track/9"_s, u"[1]"_s),
         {LibraryChange::favoriteChanged(song, std::nullopt)}},
        {"object id no uri, data uri",
         libraryChangesEvent(u"media_item_deleted"_s, u"5"_s, u"{\"uri\":\"library://playlist/5\"}"_s),
         {LibraryChange::playlistDeleted(list)}},
        {"no usable uri", libraryChangesEvent(u"favorite_updated"_s, u"5"_s, u"{\"uri\":\"library://tracks/1\"}"_s), {}},
        {"data uri not a string", libraryChangesEvent(u"favorite_updated"_s, std::nullopt, u"{\"uri\":5}"_s), {}},
    };
    // SCOPED_TRACE names the failing row, since every row runs inside this one test.
    for (const LibraryChangesCase& row : cases) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(MALibraryChanges::classify(row.event), row.changes);
    }
}

TEST(MALibraryChangesClassify, TheIDIsTheURIAsTheURIWritesIt)
{
    // The object id "x" is not a URI, so uri() falls back to the data's uri.
    const auto uri = MALibraryChanges::uri(libraryChangesEvent(u"favorite_updated"_s, u"x"_s,
                                                               u"{\"uri\":\"spotify://album/a/b\"}"_s));
    ASSERT_TRUE(uri);
    EXPECT_EQ(uri->string(), u"spotify://album/a/b"_s);
    const auto changes = MALibraryChanges::classify(
        libraryChangesEvent(u"favorite_updated"_s, u"spotify://album/a/b"_s, u"{\"favorite\":true}"_s));
    ASSERT_EQ(changes.size(), 1);
    // The media id keeps the whole URI text, extra path segments included, and takes the album
    // kind from the segment after the scheme.
    EXPECT_EQ(changes[0].id, MediaID(MediaKind::album, u"spotify://album/a/b"_s));
    // eventNames must list five names, as many as the event kinds that produced changes above.
    EXPECT_EQ(MALibraryChanges::eventNames().size(), 5);
}
