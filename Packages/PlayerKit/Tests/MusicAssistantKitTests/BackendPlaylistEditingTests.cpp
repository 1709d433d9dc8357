// Playlist management against the scripted server: names, adding and removing, rights and
// refusals by the kind of playlist, import and export, and the server's own refusals.
#include "BackendFixture.h"

#include "MusicAssistantKit/MARequest.h"

using namespace Qt::Literals::StringLiterals;
using namespace NetworkTestSupport::MusicAssistantJSON;
using MusicAssistantKit::MAJSON;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using NetworkTestSupport::spinUntil;

// Fixture for the playlist tests. It connects to a scripted server that offers move_playlist_track
// and scripts a lookup for each of four playlists. It also answers every edit command with null,
// so a test can tell what the backend did only from the requests the server recorded.
class BackendPlaylistEditingTest : public BackendTest {
protected:
    void SetUp() override
    {
        // The server's command list names the move command, so backend->supports reports it as
        // offered. The last test needs it to start out true before a code 12 refusal turns it off.
        server.commandList = QByteArray(R"([{"command":"music/playlists/move_playlist_track"}])");
        connectNow();
        // Waits until the command list has been read; without this wait, move edits could fail as
        // unsupported instead of on the rules the tests check.
        ASSERT_TRUE(spinUntil([&] { return backend->supports(MusicAssistantKit::MARequest::movePlaylistTrackCommand); }));
        // A user playlist of the library, a dynamic one, one of Tidal and a built-in one.
        lookup(u"1"_s, playlist(u"1"_s, u"Mine"_s, {{"is_editable", true}}));
        // Editable and dynamic at once: the cases below refuse adding, removing and moving as
        // read-only, yet let renaming and deleting through.
        lookup(u"2"_s, playlist(u"2"_s, u"Road Trip"_s, {{"is_editable", true}, {"is_dynamic", true}}));
        lookup(u"abc"_s, playlist(u"abc"_s, u"Tidal Mix"_s,
                                  {{"provider", "tidal"}, {"uri", "tidal://playlist/abc"}, {"is_editable", true}}));
        // Builtin provider and no is_editable: renaming and deleting are refused as forbidden
        // after the lookup.
        lookup(u"9"_s, playlist(u"9"_s, u"Recent"_s,
                                {{"provider", "builtin"}, {"uri", "builtin://playlist/9"}, {"owner", "Music Assistant"}}));
        // A null reply for each edit command makes any call that reaches the server succeed.
        for (const char* command :
             {"music/playlists/update", "music/library/remove_item", "music/playlists/add_playlist_tracks",
              "music/playlists/remove_playlist_tracks", "music/playlists/move_playlist_track"})
            server.script(QString::fromLatin1(command), Script::result(u"null"_s));
        // The reply is a JSON string; exporting roadTrip() must return its decoded text, "#EXTM3U"
        // with a newline.
        server.script(u"music/playlists/export_playlist"_s, Script::result(u"\"#EXTM3U\\n\""_s));
    }

    // The reply is scripted only for this item_id, so a lookup for any other id gets no scripted
    // answer.
    void lookup(const QString& itemID, const QJsonObject& record)
    {
        server.script(u"music/playlists/get"_s, u"item_id"_s, itemID, Script::result(jsonText(record)));
    }

    static MediaID mine() { return MediaID(MediaKind::playlist, u"library://playlist/1"_s); }
    static MediaID roadTrip() { return MediaID(MediaKind::playlist, u"library://playlist/2"_s); }
    static MediaID tidal() { return MediaID(MediaKind::playlist, u"tidal://playlist/abc"_s); }
    static MediaID builtIn() { return MediaID(MediaKind::playlist, u"builtin://playlist/9"_s); }

    // The commands of all recorded requests, in the order they were sent.
    QStringList commandsSent() const { return commandsOf(server); }
};

TEST_F(BackendPlaylistEditingTest, NamesAreTrimmedAndMustNotBeEmpty)
{
    const auto noName = MusicBackendError::backend(u"A playlist needs a name."_s);
    // Trimming " \n " leaves nothing, so create fails with the name error and sends nothing.
    EXPECT_EQ(backendFailure(backend->createPlaylist(u" \n "_s, {})), noName);
    // An em space and a tab count as blank too; rename refuses before it looks the playlist up.
    EXPECT_EQ(backendFailure(backend->renamePlaylist(mine(), u"\u2003\t"_s, {})), noName);
    EXPECT_TRUE(server.requests.isEmpty());

    server.script(u"music/playlists/create_playlist"_s, Script::result(jsonText(playlist(u"5"_s, u"Road Trip"_s))));
    const auto created = TestSupport::runTask(backend->createPlaylist(u" Road Trip "_s, {}));
    EXPECT_EQ(created.id, MediaID(MediaKind::playlist, u"library://playlist/5"_s));
    EXPECT_EQ(server.requestsOf(u"music/playlists/create_playlist"_s)[0].args,
              MAJSON::object({{u"name"_s, u"Road Trip"_s}}));

    // A reply with a name but no item_id cannot be read as a playlist, so create fails with the
    // read error.
    server.script(u"music/playlists/create_playlist"_s, Script::result(u"{\"name\":\"x\"}"_s));
    EXPECT_EQ(backendFailure(backend->createPlaylist(u"X"_s, {})),
              MusicBackendError::backend(u"Music Assistant's answer could not be read."_s));
}

TEST_F(BackendPlaylistEditingTest, AddingSendsOnlyAlbumsAndTracksInOrder)
{
    // Artists, playlists and radios are never added to a playlist.
    const QList<MediaID> nothingToAdd{MediaID(MediaKind::artist, u"library://artist/1"_s),
                                      MediaID(MediaKind::playlist, u"library://playlist/3"_s),
                                      MediaID(MediaKind::radio, u"library://radio/4"_s)};
    // With nothing left to add, no request goes out, not even the lookup. That holds for the
    // read-only road trip and for an id the server does not know.
    for (const MediaID& target : {mine(), roadTrip(), MediaID(MediaKind::playlist, u"library://playlist/404"_s)})
        TestSupport::runTask(backend->add(nothingToAdd, target, {}));
    EXPECT_TRUE(server.requests.isEmpty());

    QList<MediaID> mixed = nothingToAdd;
    // mixed becomes artist, track, playlist, radio, album; only the track and the album remain, in
    // that order.
    mixed.insert(1, MediaID(MediaKind::track, u"tidal://track/8"_s));
    mixed.append(MediaID(MediaKind::album, u"library://album/2"_s));
    TestSupport::runTask(backend->add(mixed, mine(), {}));
    // One lookup comes first, for item_id "1" in the library; then a single add request carries
    // both URIs.
    EXPECT_EQ(commandsSent(), (QStringList{u"music/playlists/get"_s, u"music/playlists/add_playlist_tracks"_s}));
    EXPECT_EQ(server.requests[0].args,
              MAJSON::object({{u"item_id"_s, u"1"_s}, {u"provider_instance_id_or_domain"_s, u"library"_s}}));
    EXPECT_EQ(server.requests[1].args,
              MAJSON::object({{u"db_playlist_id"_s, u"1"_s},
                              {u"uris"_s, MAJSON::array({u"tidal://track/8"_s, u"library://album/2"_s})}}));
}

TEST_F(BackendPlaylistEditingTest, RemovingSendsEachPositionOnceLargestFirst)
{
    // An empty list of positions sends nothing, not even the lookup.
    TestSupport::runTask(backend->remove({}, mine(), {}));
    EXPECT_TRUE(server.requests.isEmpty());
    // {3, 1, 3} loses the duplicate and is sorted largest first: one request with [3, 1].
    TestSupport::runTask(backend->remove({3, 1, 3}, mine(), {}));
    const auto sent = server.requestsOf(u"music/playlists/remove_playlist_tracks"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].args,
              MAJSON::object({{u"db_playlist_id"_s, u"1"_s}, {u"positions_to_remove"_s, MAJSON::array({3, 1})}}));
}

TEST_F(BackendPlaylistEditingTest, MovingOntoItselfSendsNothing)
{
    // Same position: no request, not even the lookup.
    TestSupport::runTask(backend->movePlaylistTrack(mine(), 4, 4, {}));
    EXPECT_TRUE(server.requests.isEmpty());
    // Positions are sent as given: from 4 to 1.
    TestSupport::runTask(backend->movePlaylistTrack(mine(), 4, 1, {}));
    EXPECT_EQ(server.requestsOf(u"music/playlists/move_playlist_track"_s)[0].args,
              MAJSON::object({{u"db_playlist_id"_s, u"1"_s}, {u"from_position"_s, 4}, {u"to_position"_s, 1}}));
}

TEST_F(BackendPlaylistEditingTest, EachKindOfPlaylistAllowsItsOwnEdits)
{
    // The playlist's name stands between typographic quotes in the read-only text.
    const auto readOnly = MusicBackendError::forbidden(u"\u201CRoad Trip\u201D is read-only."_s);
    const QList<MediaID> track{MediaID(MediaKind::track, u"library://track/1"_s)};
    // One row: a label for the trace, the edit to run, the expected error (nullopt when the edit
    // must succeed), and the commands it must send.
    struct PlaylistRefusalCase {
        const char* id;
        std::function<QCoro::Task<void>()> edit;
        std::optional<MusicBackendError> failure;
        QStringList commands;
    };
    const QString get = u"music/playlists/get"_s;
    // Tidal allows only renaming. The dynamic road trip refuses changes to its contents but allows
    // renaming and deleting. Built-in playlists refuse both. An ID whose URI names a track, or
    // that has no URI and is not a playlist, fails notFound with no request at all.
    const QList<PlaylistRefusalCase> cases{
        {"tidal delete", [&] { return backend->deletePlaylist(tidal(), {}); }, MusicBackendError::notFound(tidal()), {get}},
        {"tidal add", [&] { return backend->add(track, tidal(), {}); }, MusicBackendError::notFound(tidal()), {get}},
        {"tidal rename", [&] { return backend->renamePlaylist(tidal(), u"New"_s, {}); }, std::nullopt,
         {get, u"music/playlists/update"_s}},
        {"road trip add", [&] { return backend->add(track, roadTrip(), {}); }, readOnly, {get}},
        {"road trip remove", [&] { return backend->remove({1}, roadTrip(), {}); }, readOnly, {get}},
        {"road trip move", [&] { return backend->movePlaylistTrack(roadTrip(), 1, 2, {}); }, readOnly, {get}},
        {"road trip rename", [&] { return backend->renamePlaylist(roadTrip(), u"Trip"_s, {}); }, std::nullopt,
         {get, u"music/playlists/update"_s}},
        {"road trip delete", [&] { return backend->deletePlaylist(roadTrip(), {}); }, std::nullopt,
         {get, u"music/library/remove_item"_s}},
        {"built-in rename", [&] { return backend->renamePlaylist(builtIn(), u"Mine"_s, {}); },
         MusicBackendError::forbidden(u"Built-in playlists can't be renamed."_s), {get}},
        {"built-in delete", [&] { return backend->deletePlaylist(builtIn(), {}); },
         MusicBackendError::forbidden(u"Built-in playlists can't be deleted."_s), {get}},
        {"track uri", [&] { return backend->deletePlaylist(MediaID(MediaKind::playlist, u"library://track/1"_s), {}); },
         MusicBackendError::notFound(MediaID(MediaKind::playlist, u"library://track/1"_s)), {}},
        {"no uri", [&] { return backend->renamePlaylist(MediaID(MediaKind::track, u"abc"_s), u"A"_s, {}); },
         MusicBackendError::notFound(MediaID(MediaKind::track, u"abc"_s)), {}},
    };
    for (const PlaylistRefusalCase& row : cases) {
        SCOPED_TRACE(row.id);
        // Clearing before each row makes commandsSent show only that row's requests.
        server.requests.clear();
        // backendFailure gives nullopt when the edit succeeds, which matches the rows that expect
        // success.
        EXPECT_EQ(backendFailure(row.edit()), row.failure);
        EXPECT_EQ(commandsSent(), row.commands);
    }
}

TEST_F(BackendPlaylistEditingTest, RenameSendsTheServersObjectWithOnlyTheNameReplaced)
{
    // " Summer " is trimmed before it replaces the name.
    TestSupport::runTask(backend->renamePlaylist(tidal(), u" Summer "_s, {}));
    const auto sent = server.requestsOf(u"music/playlists/update"_s);
    ASSERT_EQ(sent.size(), 1);
    // The expected record is the scripted lookup with only the name changed, so any other field
    // the server returned must come back as it was.
    QJsonObject expected = playlist(u"abc"_s, u"Summer"_s,
                                    {{"provider", "tidal"}, {"uri", "tidal://playlist/abc"}, {"is_editable", true}});
    // The update overwrites and names the playlist by item_id "abc", taken from its tidal URI.
    EXPECT_EQ(sent[0].args, MAJSON::object({{u"item_id"_s, u"abc"_s},
                                            {u"overwrite"_s, true},
                                            {u"update"_s, MAJSON::parse(jsonText(expected))}}));
}

TEST_F(BackendPlaylistEditingTest, ImportAndExport)
{
    // A file of blank characters is refused before any request.
    EXPECT_EQ(backendFailure(backend->importPlaylist(u"  \n"_s, {})),
              MusicBackendError::backend(u"The playlist file is empty."_s));
    EXPECT_TRUE(server.requests.isEmpty());
    server.script(u"music/playlists/import_playlist"_s, Script::result(jsonText(playlist(u"7"_s, u"Imported"_s))));
    // The leading blank lines are sent as they are: only the emptiness check ignores blanks.
    const QString text = u"\n\n#EXTM3U\nsong.mp3\n"_s;
    EXPECT_EQ(TestSupport::runTask(backend->importPlaylist(text, {})).name, u"Imported"_s);
    EXPECT_EQ(server.requestsOf(u"music/playlists/import_playlist"_s)[0].args,
              MAJSON::object({{u"library_matching"_s, true}, {u"m3u_data"_s, text}}));

    // A dynamic playlist can be exported; it is named by db_playlist_id "2".
    EXPECT_EQ(TestSupport::runTask(backend->exportPlaylist(roadTrip(), {})), u"#EXTM3U\n"_s);
    EXPECT_EQ(server.requestsOf(u"music/playlists/export_playlist"_s)[0].args,
              MAJSON::object({{u"db_playlist_id"_s, u"2"_s}}));
    // A playlist outside the library cannot be exported and fails notFound.
    EXPECT_EQ(backendFailure(backend->exportPlaylist(tidal(), {})), MusicBackendError::notFound(tidal()));
    // A reply that is an object or null instead of a string cannot be read.
    for (const QString& reply : {u"{}"_s, u"null"_s}) {
        server.script(u"music/playlists/export_playlist"_s, Script::result(reply));
        EXPECT_EQ(backendFailure(backend->exportPlaylist(mine(), {})),
                  MusicBackendError::backend(u"Music Assistant's answer could not be read."_s));
    }
}

TEST_F(BackendPlaylistEditingTest, ServerRefusalsNamingAPermissionAreForbidden)
{
    // A refusal whose text names PERMISSION becomes forbidden, keeping the server's text.
    server.script(u"music/playlists/add_playlist_tracks"_s, Script::error(7, u"Missing PERMISSION: playlists"_s));
    const QList<MediaID> track{MediaID(MediaKind::track, u"library://track/1"_s)};
    EXPECT_EQ(backendFailure(backend->add(track, mine(), {})),
              MusicBackendError::forbidden(u"Missing PERMISSION: playlists"_s));
    // So does one naming Scope, here with code 3.
    server.script(u"music/playlists/update"_s, Script::error(3, u"token lacks Scope admin"_s));
    EXPECT_EQ(backendFailure(backend->renamePlaylist(mine(), u"A"_s, {})),
              MusicBackendError::forbidden(u"token lacks Scope admin"_s));
    // The same code 3 without such a word becomes the generic server error.
    server.script(u"music/playlists/update"_s, Script::error(3, u"Playlist is locked"_s));
    EXPECT_EQ(backendFailure(backend->renamePlaylist(mine(), u"A"_s, {})),
              MusicBackendError::backend(u"The Music Assistant server reported an error."_s));
    EXPECT_TRUE(backend->supports(MusicAssistantKit::MARequest::movePlaylistTrackCommand));

    // Code 12 is the server not offering the command, whatever its text says.
    server.script(u"music/playlists/move_playlist_track"_s, Script::error(12, u"Missing PERMISSION: playlists"_s));
    // Code 12 means the command is not offered, whatever the text says, and it fails as
    // unsupported for playlists.
    EXPECT_EQ(backendFailure(backend->movePlaylistTrack(mine(), 1, 2, {})),
              MusicBackendError::unsupported(BackendCapabilities::playlists));
    // The refusal also marks the move command as no longer offered.
    EXPECT_FALSE(backend->supports(MusicAssistantKit::MARequest::movePlaylistTrackCommand));
    server.requests.clear();
    // Since the command is no longer offered, even a move onto the same position fails, as
    // unsupported for playlist editing, and sends nothing. So the support check comes before the
    // shortcut for equal positions.
    EXPECT_EQ(backendFailure(backend->movePlaylistTrack(mine(), 4, 4, {})),
              MusicBackendError::unsupported(BackendCapabilities::playlistEditing));
    EXPECT_TRUE(server.requests.isEmpty());

    server.script(u"music/library/remove_item"_s, Script::error(12));
    // Code 12 on deleting gives unsupported with empty capabilities.
    EXPECT_EQ(backendFailure(backend->deletePlaylist(mine(), {})), MusicBackendError::unsupported(BackendCapabilities()));
}

TEST_F(BackendPlaylistEditingTest, EditsNeedAConnection)
{
    // Once disconnected, edits fail as not connected, creating included.
    TestSupport::runTask(backend->disconnect({}));
    EXPECT_EQ(backendFailure(backend->deletePlaylist(mine(), {})), MusicBackendError::notConnected());
    EXPECT_EQ(backendFailure(backend->createPlaylist(u"A"_s, {})), MusicBackendError::notConnected());
}
