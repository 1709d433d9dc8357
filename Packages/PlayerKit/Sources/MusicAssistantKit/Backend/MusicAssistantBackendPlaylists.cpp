// Playlist management: create, rename, delete, add, remove, move, import and export. A playlist is
// named by its server URI; the lookup ("music/playlists/get") reads it afresh before each edit, so
// the rights tested are the server's current ones, and each command then takes the URI's item id
// (rename) or the playlist's library id (the rest). Nothing is cached between calls and every
// sending step reads the held client again; edits that would change nothing send nothing.
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"

#include "MusicAssistantKit/Backend/MAMapping.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackendSteps.h"
#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/MARequest.h"
#include "MusicAssistantKit/Models/MAPlaylist.h"

#include "MusicBackendKit/MusicBackendError.h"

#include <algorithm>

namespace MusicAssistantKit {

using namespace MusicBackendKit;
using namespace MusicAssistantBackendSteps;

namespace {

QString playlistsReadOnlyText(const QString& name)
{
    // Wraps the name in curly quotes: a playlist named Mix gives “Mix” is read-only.
    return u'\u201C' + name + u'\u201D' + QStringLiteral(" is read-only.");
}

} // namespace

// These texts are shared with callers as static members, so a caller can compare an error's
// message against them.
const QString MusicAssistantBackend::playlistNeedsNameText = QStringLiteral("A playlist needs a name.");
const QString MusicAssistantBackend::playlistFileEmptyText = QStringLiteral("The playlist file is empty.");
const QString MusicAssistantBackend::unreadableAnswerText = QStringLiteral("Music Assistant's answer could not be read.");

// Matches case-insensitively on substrings: details such as "Missing SCOPE admin" or "no
// permission to write" count as a refusal, and empty details never do.
bool MusicAssistantBackend::isPermissionRefusal(const QString& details)
{
    const QString lowered = details.toLower();
    return lowered.contains(u"scope") || lowered.contains(u"permission");
}

// Sends one request through the held client and returns its reply. A server error whose code is
// not 12 and whose details read as a permission refusal becomes forbidden, carrying the server's
// details. Any other failure goes through noteUnsupported with the command name while the backend
// lives, or only through map once it is gone.
QCoro::Task<MAJSON> MusicAssistantBackend::write(MARequest request, Token token)
{
    // With no client held this throws notConnected before anything is sent, outside the try, so
    // that error is not remapped.
    auto client = requireClient(client_);
    auto weak = weak_from_this();
    // The command is copied here because the request is moved into the call and is needed
    // afterwards for noteUnsupported.
    const QString command = request.command;
    std::exception_ptr failure;
    try {
        auto calling = client->call(std::move(request), std::nullopt, token);
        co_return co_await std::move(calling);
    } catch (const MusicAssistantError& error) {
        if (error.kind() == MusicAssistantError::Kind::server && error.code() != 12
            && isPermissionRefusal(error.details()))
            throw MusicBackendError::forbidden(error.details());
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // The backend may have been destroyed while the call was pending; the weak pointer taken
    // before the wait avoids touching it then.
    auto self = weak.lock();
    if (!self)
        std::rethrow_exception(map(failure));
    std::rethrow_exception(self->noteUnsupported(failure, command));
}

// Only a raw value that parses as a playlist URI gets a request; anything else is notFound at
// once. A reply that does not decode as a playlist is also notFound. The raw reply is returned
// beside the mapped playlist so that rename can send back every key the server gave.
QCoro::Task<MusicAssistantBackend::FetchedPlaylist> MusicAssistantBackend::fetchPlaylist(MediaID id, Token token)
{
    const std::optional<MAURI> uri = MAURI::parse(id.rawValue);
    if (!uri || uri->mediaType != MAMediaKind::playlist)
        throw MusicBackendError::notFound(id);
    auto weak = weak_from_this();
    auto writing = write(MARequest::get(MAMediaKind::playlist, uri->itemID, uri->provider), token);
    MAJSON reply = co_await std::move(writing);
    ensureAlive(weak);
    std::optional<MAPlaylist> record;
    try {
        record = reply.decode<MAPlaylist>();
    } catch (const MADecodeError&) {
        throw MusicBackendError::notFound(id);
    }
    // Whether the server supports the move command is passed into the mapping along with the
    // record.
    LibraryPlaylist playlist = MAMapping::libraryPlaylist(*record, supports(MARequest::movePlaylistTrackCommand));
    co_return FetchedPlaylist{*uri, std::move(reply), std::move(playlist)};
}

// Tests the read-only case before the missing library id, so a read-only playlist without a
// library id reports forbidden, not notFound.
QCoro::Task<QString> MusicAssistantBackend::editablePlaylistID(MediaID id, Token token)
{
    auto fetching = fetchPlaylist(id, token);
    const FetchedPlaylist fetched = co_await std::move(fetching);
    if (!fetched.playlist.editing.contains(PlaylistEditing::addRemove))
        throw MusicBackendError::forbidden(playlistsReadOnlyText(fetched.playlist.name));
    if (!fetched.playlist.libraryID)
        throw MusicBackendError::notFound(id);
    co_return *fetched.playlist.libraryID;
}

// Leading and trailing whitespace is dropped: "  Road Trip " is created as "Road Trip", and a name
// of only spaces fails before any request. An undecodable reply is a backend error, not notFound,
// since no id was asked for.
QCoro::Task<LibraryPlaylist> MusicAssistantBackend::createPlaylist(QString name, Token token)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw MusicBackendError::backend(playlistNeedsNameText);
    auto weak = weak_from_this();
    auto writing = write(MARequest::createPlaylist(trimmed, std::nullopt), token);
    const MAJSON reply = co_await std::move(writing);
    ensureAlive(weak);
    std::optional<MAPlaylist> record;
    try {
        record = reply.decode<MAPlaylist>();
    } catch (const MADecodeError&) {
        throw MusicBackendError::backend(unreadableAnswerText);
    }
    co_return MAMapping::libraryPlaylist(*record, supports(MARequest::movePlaylistTrackCommand));
}

// The name is checked before the fetch, so an empty name costs no round trip. Rename addresses the
// playlist by the URI's item id, unlike the other edits.
QCoro::Task<void> MusicAssistantBackend::renamePlaylist(MediaID playlist, QString name, Token token)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw MusicBackendError::backend(playlistNeedsNameText);
    auto weak = weak_from_this();
    auto fetching = fetchPlaylist(playlist, token);
    const FetchedPlaylist fetched = co_await std::move(fetching);
    ensureAlive(weak);
    if (fetched.playlist.source.kind == PlaylistSource::Kind::builtIn)
        throw MusicBackendError::forbidden(QStringLiteral("Built-in playlists can't be renamed."));
    // Every key as the server sent it, "name" replaced (a key given twice keeps the later value).
    MAJSON::Object members = fetched.object.objectValue().value_or(MAJSON::Object());
    members.append(MAJSON::Member{QStringLiteral("name"), MAJSON(trimmed)});
    auto writing = write(MARequest::updatePlaylist(fetched.uri.itemID, MAJSON(std::move(members)), true), token);
    co_await std::move(writing);
}

// Built-in playlists are refused before the library id is needed; deleting removes the library
// item by that id.
QCoro::Task<void> MusicAssistantBackend::deletePlaylist(MediaID playlist, Token token)
{
    auto weak = weak_from_this();
    auto fetching = fetchPlaylist(playlist, token);
    const FetchedPlaylist fetched = co_await std::move(fetching);
    ensureAlive(weak);
    if (fetched.playlist.source.kind == PlaylistSource::Kind::builtIn)
        throw MusicBackendError::forbidden(QStringLiteral("Built-in playlists can't be deleted."));
    if (!fetched.playlist.libraryID)
        throw MusicBackendError::notFound(playlist);
    auto writing = write(MARequest::removeLibraryItem(MAMediaKind::playlist, *fetched.playlist.libraryID), token);
    co_await std::move(writing);
}

// Only albums and tracks are kept, and others are dropped without error: a list of a track, an
// artist and an album sends two URIs. When nothing is left, the playlist is not even fetched.
QCoro::Task<void> MusicAssistantBackend::add(QList<MediaID> items, MediaID playlist, Token token)
{
    QStringList uris;
    for (const MediaID& item : items)
        if (item.kind == MediaKind::album || item.kind == MediaKind::track)
            uris.append(item.rawValue);
    if (uris.isEmpty())
        co_return;
    auto weak = weak_from_this();
    auto checking = editablePlaylistID(std::move(playlist), token);
    const QString libraryID = co_await std::move(checking);
    ensureAlive(weak);
    auto writing = write(MARequest::addPlaylistTracks(libraryID, uris), token);
    co_await std::move(writing);
}

QCoro::Task<void> MusicAssistantBackend::remove(QList<qint64> positions, MediaID playlist, Token token)
{
    // Sorting comes first because unique drops only adjacent repeats: [2, 5, 2, 0] becomes [5, 2,
    // 2, 0], then [5, 2, 0], so the server gets each position once, highest first.
    std::sort(positions.begin(), positions.end(), std::greater<>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    if (positions.isEmpty())
        co_return;
    auto weak = weak_from_this();
    auto checking = editablePlaylistID(std::move(playlist), token);
    const QString libraryID = co_await std::move(checking);
    ensureAlive(weak);
    auto writing = write(MARequest::removePlaylistTracks(libraryID, positions), token);
    co_await std::move(writing);
}

QCoro::Task<void> MusicAssistantBackend::movePlaylistTrack(MediaID playlist, qint64 from, qint64 to, Token token)
{
    // The support check comes before the from == to test, so even a move to the same place fails
    // on a server without the command.
    if (!supports(MARequest::movePlaylistTrackCommand))
        throw MusicBackendError::unsupported(BackendCapabilities::playlistEditing);
    if (from == to)
        co_return;
    auto weak = weak_from_this();
    auto checking = editablePlaylistID(std::move(playlist), token);
    const QString libraryID = co_await std::move(checking);
    ensureAlive(weak);
    auto writing = write(MARequest::movePlaylistTrack(libraryID, from, to), token);
    co_await std::move(writing);
}

QCoro::Task<LibraryPlaylist> MusicAssistantBackend::importPlaylist(QString m3u, Token token)
{
    // Only the emptiness test trims; the text itself is sent exactly as given.
    if (m3u.trimmed().isEmpty())
        throw MusicBackendError::backend(playlistFileEmptyText);
    auto weak = weak_from_this();
    auto writing = write(MARequest::importPlaylist(m3u, true), token);
    const MAJSON reply = co_await std::move(writing);
    ensureAlive(weak);
    std::optional<MAPlaylist> record;
    try {
        record = reply.decode<MAPlaylist>();
    } catch (const MADecodeError&) {
        throw MusicBackendError::backend(unreadableAnswerText);
    }
    co_return MAMapping::libraryPlaylist(*record, supports(MARequest::movePlaylistTrackCommand));
}

// No editing right is checked, so a read-only playlist can still be exported as long as it has a
// library id. The reply must be a JSON string; any other shape is reported as unreadable.
QCoro::Task<QString> MusicAssistantBackend::exportPlaylist(MediaID playlist, Token token)
{
    auto weak = weak_from_this();
    auto fetching = fetchPlaylist(playlist, token);
    const FetchedPlaylist fetched = co_await std::move(fetching);
    ensureAlive(weak);
    if (!fetched.playlist.libraryID)
        throw MusicBackendError::notFound(playlist);
    auto writing = write(MARequest::exportPlaylist(*fetched.playlist.libraryID), token);
    const MAJSON reply = co_await std::move(writing);
    if (const QString* text = reply.stringData())
        co_return *text;
    throw MusicBackendError::backend(unreadableAnswerText);
}

} // namespace MusicAssistantKit
