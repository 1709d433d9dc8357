/*
 * Stands in for a music backend in tests: each call is recorded with its arguments as strings, and
 * its result is served from the public library data and updated by the editing calls. Before
 * answering, a call passes through enter, where scripted gates can park it until release or
 * cancellation, and scripted failure rules can throw for it. Gates, held calls, failure rules and
 * the call log are shared state, so hold or failWith must be set before the call they target. The
 * now-playing, queue and library-change streams are unbounded channels kept per output device. The
 * test pushes values to them and finishes them, and the destructor finishes every one. Optional
 * operations defer to the base class when the capability is missing.
 */
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"

#include "MusicBackendKit/MusicBackendError.h"
#include "Support/CancelledError.h"

#include <algorithm>

using namespace MusicBackendKit;

namespace MusicBackendKitTestSupport {

namespace {

using Caps = BackendCapabilities;
using Op = FakeMusicBackend::Operation;

// Gives the two page arguments as separate strings, for example "offset=20" and "limit=10", so a
// gate or rule can name either one.
QStringList pageArguments(const PageRequest& page)
{
    return {QStringLiteral("offset=%1").arg(page.offset), QStringLiteral("limit=%1").arg(page.limit)};
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// An empty argument matches every call to the operation; otherwise one of the call's argument
// strings must equal it exactly.
bool matches(Op operation, const QString& argument, Op callOperation, const QStringList& arguments)
{
    return operation == callOperation && (argument.isEmpty() || arguments.contains(argument));
}

// Updates every record with the id, not just the first, so duplicate ids stay in step.
template <typename Record>
void setFavoriteIn(QList<Record>& records, const MediaID& id, bool isFavorite)
{
    for (Record& record : records)
        if (record.id == id)
            record.isFavorite = isFavorite;
}

// Keeps the favourite list of the record's kind in step with a new state: a known record is
// appended when it becomes a favourite, and removed when it stops being one.
template <typename Record>
void updateFavorites(QList<Record>& favorites, const QList<Record>& known, const MediaID& id,
                     bool isFavorite)
{
    // Removing first means a repeated favourite never appears twice, and a re-favourited record
    // moves to the end of the list.
    favorites.removeIf([&](const Record& record) { return record.id == id; });
    if (!isFavorite)
        return;
    // If the id is not among the known records, an earlier entry is still removed but nothing is
    // added, so the favourites list shrinks.
    for (const Record& record : known)
        if (record.id == id) {
            favorites.append(record);
            favorites.last().isFavorite = true;
            return;
        }
}

} // namespace

FakeMusicBackend::FakeMusicBackend(QString sourceID, QString displayName, BackendCapabilities capabilities)
    : sourceID_(std::move(sourceID)), displayName_(std::move(displayName)), capabilities_(capabilities)
{
}

// Finishing every sender lets consumers, such as drain, see the end of their streams instead of
// waiting forever.
FakeMusicBackend::~FakeMusicBackend()
{
    finishAll(nowPlayingStreams_);
    finishAll(queueStreams_);
    finishAll(changeStreams_);
}

// Scripting ------------------------------------------------------------------------------------

void FakeMusicBackend::failWith(Operation operation, std::exception_ptr error, Times times,
                                const QString& argument)
{
    // Rules are kept in order, and enter throws only the first one that matches a call.
    failures_.append({operation, argument, std::move(error), times});
}

void FakeMusicBackend::hold(Operation operation, const QString& argument, bool endsOnCancel)
{
    // endsOnCancel decides whether the caller's token can end the wait; otherwise only release
    // frees the call.
    gates_.append({operation, argument, endsOnCancel});
}

void FakeMusicBackend::release(Operation operation, const QString& argument)
{
    // Removes only gates whose argument is exactly the one given, so later calls are no longer
    // held by them.
    gates_.removeIf([&](const Gate& gate) {
        return gate.operation == operation && gate.argument == argument;
    });
    // Iterates over a copy because forget removes entries from held_ during the loop. Held calls
    // are chosen by matches, so an empty argument releases every held call of that operation.
    const QList<HeldCall> held = held_;
    for (const HeldCall& call : held)
        if (matches(operation, argument, call.operation, call.arguments)) {
            call.release.resolve();
            forget(call.serial);
        }
}

QString FakeMusicBackend::operationName(Operation operation)
{
    // Indexed by the Operation's integer value, so the list must keep the enum's order. An index
    // outside the list yields an empty string.
    static const QStringList names{
        "connect", "disconnect", "artists", "albums", "tracks", "playlists", "tracksOfPlaylist", "search",
        "artwork", "outputs", "play", "transport", "transfer", "setGroupMembers", "nowPlaying",
        "recommendationRows", "recommendationItems", "resolve", "queue", "edit", "saveQueueAsPlaylist",
        "setFavorite", "favoriteCurrentTrack", "libraryChanges", "favoriteCount", "favoriteTracks",
        "favoriteAlbums", "favoriteArtists", "favoritePlaylists", "radios", "addRadio", "favoriteRadios",
        "createPlaylist", "renamePlaylist", "deletePlaylist", "add", "exportPlaylist", "importPlaylist",
        "remove", "movePlaylistTrack",
    };
    return names.value(static_cast<int>(operation));
}

void FakeMusicBackend::record(Operation operation, QStringList arguments)
{
    // The shared log, when set, gets each call tagged with this backend's source ID, so tests with
    // several backends can see the order across them.
    if (sharedLog_)
        sharedLog_->append(sourceID_, operationName(operation), arguments);
    calls_.append({operation, std::move(arguments)});
}

void FakeMusicBackend::forget(qint64 serial)
{
    held_.removeIf([&](const HeldCall& call) { return call.serial == serial; });
}

qsizetype FakeMusicBackend::waiting(Operation operation) const
{
    // Counts calls parked at a gate right now; a call leaves the count as soon as it is released
    // or cancelled.
    return std::count_if(held_.begin(), held_.end(),
                         [&](const HeldCall& call) { return call.operation == operation; });
}

qsizetype FakeMusicBackend::cancellations(Operation operation) const
{
    return cancelled_.count(operation);
}

QList<FakeMusicBackend::Call> FakeMusicBackend::callsOf(Operation operation) const
{
    QList<Call> result;
    for (const Call& call : calls_)
        if (call.operation == operation)
            result.append(call);
    return result;
}

qsizetype FakeMusicBackend::callCount(Operation operation) const
{
    // Counted in place: benchmarks poll this after every command.
    return std::count_if(calls_.cbegin(), calls_.cend(),
                         [operation](const Call& call) { return call.operation == operation; });
}

// Records the call first, so even calls that are later held, cancelled or failed appear in callsOf
// and callCount.
QCoro::Task<void> FakeMusicBackend::enter(Operation operation, QStringList arguments, Token token)
{
    record(operation, arguments);

    const auto gate = std::find_if(gates_.begin(), gates_.end(), [&](const Gate& g) {
        return matches(g.operation, g.argument, operation, arguments);
    });
    if (gate != gates_.end()) {
        const bool endsOnCancel = gate->endsOnCancel;
        // The serial tells apart held calls with the same operation and arguments, so forget
        // removes only this one.
        const qint64 serial = ++heldSerial_;
        Support::Completion<void> released;
        held_.append({serial, operation, arguments, released});
        bool cancelled = false;
        // A named token: GCC 12 destroys a temporary made by ?: inside a co_await expression
        // twice, which would drop the cancellation state's reference count below zero.
        Token waitToken;
        if (endsOnCancel)
            waitToken = token;
        try {
            // Without endsOnCancel the wait gets an empty token, so a cancelled caller still waits
            // for release. It is then counted in cancelled_ but not thrown, and goes on to the
            // failure rules.
            co_await released.wait(waitToken);
        } catch (const Support::CancelledError&) {
            cancelled = true;
        }
        // Removed from held_ both after release and on cancellation, so waiting() never counts a
        // call that has already ended.
        forget(serial);
        if (cancelled || token.isCancelled())
            cancelled_.append(operation);
        if (cancelled)
            throw Support::CancelledError();
    }

    // A once rule is removed before it is rethrown, so the next matching call passes it. Any other
    // rule stays and fires on every matching call.
    for (qsizetype i = 0; i < failures_.size(); ++i) {
        const FailureRule rule = failures_[i];
        if (!matches(rule.operation, rule.argument, operation, arguments))
            continue;
        if (rule.times == Times::once)
            failures_.removeAt(i);
        std::rethrow_exception(rule.error);
    }
}

template <typename T>
Page<T> FakeMusicBackend::pageOf(const QList<T>& all, const PageRequest& request) const
{
    // Worked example with 10 items, offset 4, limit 5 and maxPageItems 2: offset stays 4, count
    // becomes min(5, 2) = 2, items 4 and 5 are served, end is 6, and since 6 < 10 nextOffset is
    // set to 6. An offset past the end is clamped to the size and serves nothing.
    const qint64 offset = std::clamp<qint64>(request.offset, 0, all.size());
    qint64 count = std::max<qint64>(request.limit, 0);
    if (maxPageItems)
        count = std::min(count, std::max<qint64>(*maxPageItems, 0));
    QList<T> items = all.mid(offset, count);
    const qint64 end = offset + items.size();
    // The total is passed only when reportsTotal is set; otherwise the total argument is nullopt.
    Page<T> page = Page<T>::make(std::move(items), request,
                                 reportsTotal ? std::optional<qint64>(all.size()) : std::nullopt);
    // A short page served on purpose still points at the rest.
    if (maxPageItems && end > offset && end < all.size())
        page.nextOffset = end;
    return page;
}

// Streams -------------------------------------------------------------------------------------

template <typename T>
Support::Channel<T> FakeMusicBackend::open(Streams<T>& streams, const OutputDevice::ID& on)
{
    // Unbounded buffering means a push never waits for the consumer, and values sent before the
    // consumer reads are kept.
    auto [channel, sender] = Support::Channel<T>::make(Support::ChannelBuffering::unbounded());
    // Every open for the same output adds another sender, so push and finish reach every consumer
    // of that output.
    streams.byOutput[on].append(sender);
    return std::move(channel);
}

template <typename T>
void FakeMusicBackend::push(Streams<T>& streams, const OutputDevice::ID& on, const T& value)
{
    // Pushing to an output with no open stream does nothing, and the value is not kept for a later
    // open.
    for (const auto& sender : streams.byOutput.value(on))
        sender.push(value);
}

template <typename T>
void FakeMusicBackend::finish(Streams<T>& streams, const OutputDevice::ID& on)
{
    for (const auto& sender : streams.byOutput.value(on))
        sender.finish();
}

template <typename T>
void FakeMusicBackend::finishAll(Streams<T>& streams)
{
    for (const auto& senders : std::as_const(streams.byOutput))
        for (const auto& sender : senders)
            sender.finish();
}

template <typename T>
bool FakeMusicBackend::hasConsumer(const Streams<T>& streams, const OutputDevice::ID& on)
{
    // A stream counts only while one of its senders is not terminated, so a finished stream makes
    // this false.
    const auto senders = streams.byOutput.value(on);
    return std::any_of(senders.begin(), senders.end(),
                       [](const auto& sender) { return !sender.isTerminated(); });
}

void FakeMusicBackend::pushNowPlaying(const OutputDevice::ID& on, const NowPlaying& value)
{
    push(nowPlayingStreams_, on, value);
}

void FakeMusicBackend::finishNowPlaying(const OutputDevice::ID& on)
{
    finish(nowPlayingStreams_, on);
}

bool FakeMusicBackend::hasNowPlayingConsumer(const OutputDevice::ID& on) const
{
    return hasConsumer(nowPlayingStreams_, on);
}

void FakeMusicBackend::pushQueue(const OutputDevice::ID& on, const RemoteQueueSnapshot& value)
{
    push(queueStreams_, on, value);
}

void FakeMusicBackend::finishQueue(const OutputDevice::ID& on)
{
    finish(queueStreams_, on);
}

bool FakeMusicBackend::hasQueueConsumer(const OutputDevice::ID& on) const
{
    return hasConsumer(queueStreams_, on);
}

void FakeMusicBackend::pushLibraryChange(const LibraryChange& value)
{
    // Library changes are not tied to an output, so they are kept under the default
    // OutputDevice::ID.
    push(changeStreams_, OutputDevice::ID(), value);
}

void FakeMusicBackend::finishLibraryChanges()
{
    finish(changeStreams_, OutputDevice::ID());
}

bool FakeMusicBackend::hasLibraryChangesConsumer() const
{
    return hasConsumer(changeStreams_, OutputDevice::ID());
}

// MusicBackend: required ----------------------------------------------------------------------

QCoro::Task<void> FakeMusicBackend::connect(Token token)
{
    return answer(Op::connect, {}, token, [] {});
}

QCoro::Task<void> FakeMusicBackend::disconnect(Token token)
{
    return answer(Op::disconnect, {}, token, [] {});
}

QCoro::Task<Page<LibraryArtist>> FakeMusicBackend::artists(PageRequest page, Token token)
{
    return answer(Op::artists, pageArguments(page), token,
                  [this, page] { return pageOf(library.artists, page); });
}

QCoro::Task<Page<LibraryAlbum>> FakeMusicBackend::albums(std::optional<MediaID> artist,
                                                          PageRequest page, Token token)
{
    // The first argument is the artist's description, or "all" when no artist is given, followed
    // by the two page arguments.
    const QStringList arguments = QStringList{artist ? artist->description() : QStringLiteral("all")}
        + pageArguments(page);
    return answer(Op::albums, arguments, token, [this, artist, page] {
        // For an artist missing from artistAlbums, value() gives an empty list, so the page is
        // empty rather than an error.
        return pageOf(artist ? library.artistAlbums.value(*artist) : library.albums, page);
    });
}

QCoro::Task<QList<LibraryTrack>> FakeMusicBackend::tracks(MediaID album, Token token)
{
    return answer(Op::tracks, {album.description()}, token, [this, album] {
        // Unlike the album lookup for an artist, an album with no entry in albumTracks throws
        // notFound; an entry with an empty list returns empty.
        if (!library.albumTracks.contains(album))
            throw MusicBackendError::notFound(album);
        return library.albumTracks.value(album);
    });
}

QCoro::Task<Page<LibraryPlaylist>> FakeMusicBackend::playlists(PageRequest page, Token token)
{
    return answer(Op::playlists, pageArguments(page), token,
                  [this, page] { return pageOf(library.playlists, page); });
}

QCoro::Task<QList<LibraryTrack>> FakeMusicBackend::tracksOfPlaylist(MediaID playlist, Token token)
{
    return answer(Op::tracksOfPlaylist, {playlist.description()}, token, [this, playlist] {
        if (!library.playlistTracks.contains(playlist))
            throw MusicBackendError::notFound(playlist);
        return library.playlistTracks.value(playlist);
    });
}

QCoro::Task<SearchResults> FakeMusicBackend::search(QString query, qint64 limit, Token token)
{
    return answer(Op::search, {query, QString::number(limit)}, token, [this, query, limit] {
        SearchResults results = library.searchResults.value(query);
        // A negative limit is treated as 0. For example, with limit 2 and five scripted tracks,
        // two tracks are returned, and each kind is capped on its own.
        const qsizetype cap = std::max<qint64>(limit, 0);
        results.artists = results.artists.mid(0, cap);
        results.albums = results.albums.mid(0, cap);
        results.tracks = results.tracks.mid(0, cap);
        return results;
    });
}

QCoro::Task<QByteArray> FakeMusicBackend::artwork(ArtworkRef ref, qint64 maxPixels, Token token)
{
    return answer(Op::artwork, {ref.rawValue, QString::number(maxPixels)}, token,
                  [this, ref] { return library.artwork.value(ref); });
}

QCoro::Task<QList<OutputDevice>> FakeMusicBackend::outputs(Token token)
{
    return answer(Op::outputs, {}, token, [this] { return library.outputs; });
}

QCoro::Task<void> FakeMusicBackend::play(QList<MediaID> items, OutputDevice::ID on, PlayMode mode,
                                         Token token)
{
    // The arguments are the output, then either "append" or "replace=<startIndex>", then one
    // description per item, in order.
    QStringList arguments{on.rawValue,
                          mode.kind == PlayMode::Kind::append
                              ? QStringLiteral("append")
                              : QStringLiteral("replace=%1").arg(mode.startIndex)};
    for (const MediaID& item : items)
        arguments.append(item.description());
    return answer(Op::play, arguments, token, [] {});
}

QCoro::Task<void> FakeMusicBackend::transport(TransportCommand command, OutputDevice::ID on,
                                              Token token)
{
    // Every field is recorded whatever the command's kind, so unused fields show their default
    // values.
    const QStringList arguments{on.rawValue,
                                QString::number(static_cast<int>(command.kind)),
                                QString::number(command.seconds()),
                                QString::number(command.level()), flag(command.isOn())};
    return answer(Op::transport, arguments, token, [] {});
}

Support::Channel<NowPlaying> FakeMusicBackend::nowPlaying(OutputDevice::ID on)
{
    // Streams are recorded but pass through no gate or failure rule, since they bypass enter.
    record(Op::nowPlaying, {on.rawValue});
    return open(nowPlayingStreams_, on);
}

// MusicBackend: optional ----------------------------------------------------------------------

QCoro::Task<void> FakeMusicBackend::transfer(OutputDevice::ID from, OutputDevice::ID to,
                                             bool autoPlay, Token token)
{
    // The capability check comes before any recording, so an unsupported call does not appear in
    // callsOf.
    if (!has(Caps::remoteOutputs))
        return MusicBackend::transfer(from, to, autoPlay, token);
    return answer(Op::transfer, {from.rawValue, to.rawValue, flag(autoPlay)}, token, [] {});
}

QCoro::Task<void> FakeMusicBackend::setGroupMembers(OutputDevice::ID leader,
                                                    QList<OutputDevice::ID> adding,
                                                    QList<OutputDevice::ID> removing, Token token)
{
    if (!has(Caps::remoteOutputs))
        return MusicBackend::setGroupMembers(leader, adding, removing, token);
    QStringList arguments{leader.rawValue};
    // Members being added are prefixed with "+" and members being removed with "-", after the
    // leader's ID.
    for (const auto& id : adding)
        arguments.append(QStringLiteral("+") + id.rawValue);
    for (const auto& id : removing)
        arguments.append(QStringLiteral("-") + id.rawValue);
    return answer(Op::setGroupMembers, arguments, token, [] {});
}

QCoro::Task<QList<RecommendationRow>> FakeMusicBackend::recommendationRows(Token token)
{
    if (!has(Caps::recommendations))
        return MusicBackend::recommendationRows(token);
    return answer(Op::recommendationRows, {}, token, [this] { return library.recommendationRows; });
}

QCoro::Task<QList<RecommendationItem>> FakeMusicBackend::recommendationItems(RecommendationRow row,
                                                                             Token token)
{
    if (!has(Caps::recommendations))
        return MusicBackend::recommendationItems(row, token);
    return answer(Op::recommendationItems, {row.id()}, token,
                  [this, id = row.id()] { return library.recommendationItems.value(id); });
}

QCoro::Task<RecommendationItem> FakeMusicBackend::resolve(RecommendationItem item, Token token)
{
    if (!has(Caps::recommendations))
        return MusicBackend::resolve(item, token);
    // An item with no entry in resolved comes back unchanged.
    return answer(Op::resolve, {item.id()}, token,
                  [this, item] { return library.resolved.value(item.id(), item); });
}

Support::Channel<RemoteQueueSnapshot> FakeMusicBackend::queue(OutputDevice::ID on)
{
    record(Op::queue, {on.rawValue});
    return open(queueStreams_, on);
}

QCoro::Task<void> FakeMusicBackend::edit(QueueEdit edit, OutputDevice::ID on, Token token)
{
    if (!has(Caps::queueEditing))
        return MusicBackend::edit(edit, on, token);
    // The kind is recorded as its integer value, followed by the fields that kind uses. A clear
    // has no further arguments.
    QStringList arguments{on.rawValue, QString::number(static_cast<int>(edit.kind))};
    switch (edit.kind) {
    case QueueEdit::Kind::play: arguments.append(QString::number(edit.index)); break;
    case QueueEdit::Kind::remove:
        for (const RemoteQueueItem& item : edit.items)
            arguments.append(item.id);
        break;
    case QueueEdit::Kind::move:
        arguments << edit.itemID << QString::number(edit.shift);
        break;
    case QueueEdit::Kind::clear: break;
    }
    return answer(Op::edit, arguments, token, [] {});
}

QCoro::Task<void> FakeMusicBackend::saveQueueAsPlaylist(OutputDevice::ID on, QString name,
                                                        Token token)
{
    if (!has(Caps::queueEditing))
        return MusicBackend::saveQueueAsPlaylist(on, name, token);
    return answer(Op::saveQueueAsPlaylist, {on.rawValue, name}, token, [] {});
}

QCoro::Task<void> FakeMusicBackend::setFavorite(MediaID item, bool isFavorite, Token token)
{
    if (!has(Caps::favorites))
        return MusicBackend::setFavorite(item, isFavorite, token);
    return answer(Op::setFavorite, {item.description(), flag(isFavorite)}, token,
                  [this, item, isFavorite] {
                      // The state map records every id, even one that no list here knows.
                      library.favoriteStates.insert(item, isFavorite);
                      setFavoriteIn(library.artists, item, isFavorite);
                      setFavoriteIn(library.albums, item, isFavorite);
                      setFavoriteIn(library.playlists, item, isFavorite);
                      setFavoriteIn(library.radios, item, isFavorite);
                      updateFavorites(library.favoriteArtists, library.artists, item, isFavorite);
                      updateFavorites(library.favoriteAlbums, library.albums, item, isFavorite);
                      updateFavorites(library.favoritePlaylists, library.playlists, item,
                                      isFavorite);
                      updateFavorites(library.favoriteRadios, library.radios, item, isFavorite);
                      // Known tracks are gathered only from albumTracks, so a track that appears
                      // only in playlistTracks is removed from favorites but never added to them.
                      QList<LibraryTrack> knownTracks;
                      for (const auto& tracks : std::as_const(library.albumTracks))
                          knownTracks += tracks;
                      updateFavorites(library.favoriteTracks, knownTracks, item, isFavorite);
                  });
}

QCoro::Task<void> FakeMusicBackend::favoriteCurrentTrack(OutputDevice::ID on, Token token)
{
    if (!has(Caps::favorites))
        return MusicBackend::favoriteCurrentTrack(on, token);
    return answer(Op::favoriteCurrentTrack, {on.rawValue}, token, [] {});
}

Support::Channel<LibraryChange> FakeMusicBackend::libraryChanges()
{
    record(Op::libraryChanges, {});
    return open(changeStreams_, OutputDevice::ID());
}

QCoro::Task<std::optional<qint64>> FakeMusicBackend::favoriteCount(MediaKind kind, Token token)
{
    if (!has(Caps::favorites))
        return MusicBackend::favoriteCount(kind, token);
    return answer(Op::favoriteCount, {kind.rawValue()}, token, [this, kind]() -> std::optional<qint64> {
        // Library browser sub-models: a kind the source cannot count.
        if (library.uncountedFavoriteKinds.contains(kind))
            return std::nullopt;
        switch (kind) {
        case MediaKind::artist: return library.favoriteArtists.size();
        case MediaKind::album: return library.favoriteAlbums.size();
        case MediaKind::track: return library.favoriteTracks.size();
        case MediaKind::playlist: return library.favoritePlaylists.size();
        case MediaKind::radio: return library.favoriteRadios.size();
        }
        // Reached only for a kind the switch does not handle.
        return std::nullopt;
    });
}

QCoro::Task<Page<LibraryTrack>> FakeMusicBackend::favoriteTracks(PageRequest page, Token token)
{
    if (!has(Caps::favorites))
        return MusicBackend::favoriteTracks(page, token);
    return answer(Op::favoriteTracks, pageArguments(page), token,
                  [this, page] { return pageOf(library.favoriteTracks, page); });
}

QCoro::Task<Page<LibraryAlbum>> FakeMusicBackend::favoriteAlbums(PageRequest page, Token token)
{
    if (!has(Caps::favorites))
        return MusicBackend::favoriteAlbums(page, token);
    return answer(Op::favoriteAlbums, pageArguments(page), token,
                  [this, page] { return pageOf(library.favoriteAlbums, page); });
}

QCoro::Task<Page<LibraryArtist>> FakeMusicBackend::favoriteArtists(PageRequest page, Token token)
{
    if (!has(Caps::favorites))
        return MusicBackend::favoriteArtists(page, token);
    return answer(Op::favoriteArtists, pageArguments(page), token,
                  [this, page] { return pageOf(library.favoriteArtists, page); });
}

QCoro::Task<Page<LibraryPlaylist>> FakeMusicBackend::favoritePlaylists(PageRequest page,
                                                                        Token token)
{
    if (!has(Caps::favorites))
        return MusicBackend::favoritePlaylists(page, token);
    return answer(Op::favoritePlaylists, pageArguments(page), token,
                  [this, page] { return pageOf(library.favoritePlaylists, page); });
}

QCoro::Task<Page<LibraryRadio>> FakeMusicBackend::radios(PageRequest page, Token token)
{
    if (!has(Caps::radio))
        return MusicBackend::radios(page, token);
    return answer(Op::radios, pageArguments(page), token,
                  [this, page] { return pageOf(library.radios, page); });
}

QCoro::Task<LibraryRadio> FakeMusicBackend::addRadio(QString url, QString name, Token token)
{
    if (!has(Caps::radio))
        return MusicBackend::addRadio(url, name, token);
    return answer(Op::addRadio, {url, name}, token, [this, name] {
        // The created_ counter is shared with playlist creation and import, so the numbers in ids
        // increase across all three and never repeat within one backend.
        const LibraryRadio radio(MediaID(MediaKind::radio, QStringLiteral("added-%1").arg(++created_)),
                                 name, std::nullopt, std::nullopt);
        library.radios.append(radio);
        return radio;
    });
}

QCoro::Task<Page<LibraryRadio>> FakeMusicBackend::favoriteRadios(PageRequest page, Token token)
{
    if (!has(Caps::favorites))
        return MusicBackend::favoriteRadios(page, token);
    return answer(Op::favoriteRadios, pageArguments(page), token,
                  [this, page] { return pageOf(library.favoriteRadios, page); });
}

QCoro::Task<LibraryPlaylist> FakeMusicBackend::createPlaylist(QString name, Token token)
{
    if (!has(Caps::playlistEditing))
        return MusicBackend::createPlaylist(name, token);
    return answer(Op::createPlaylist, {name}, token, [this, name] {
        const MediaID id(MediaKind::playlist, QStringLiteral("created-%1").arg(++created_));
        // A created playlist starts with zero tracks, full editing rights and an empty entry in
        // playlistTracks, so tracksOfPlaylist finds it instead of throwing notFound.
        const LibraryPlaylist playlist(
            id, name, 0, std::nullopt, true, false, std::nullopt, PlaylistSource::user(),
            PlaylistEditing::of({PlaylistEditing::addRemove, PlaylistEditing::reorder,
                                 PlaylistEditing::rename, PlaylistEditing::delete_}),
            std::nullopt, id.rawValue);
        library.playlists.append(playlist);
        library.playlistTracks.insert(id, {});
        return playlist;
    });
}

QCoro::Task<void> FakeMusicBackend::renamePlaylist(MediaID playlist, QString name, Token token)
{
    if (!has(Caps::playlistEditing))
        return MusicBackend::renamePlaylist(playlist, name, token);
    return answer(Op::renamePlaylist, {playlist.description(), name}, token, [this, playlist, name] {
        // An unknown playlist leaves the library unchanged and does not throw.
        for (LibraryPlaylist& p : library.playlists)
            if (p.id == playlist)
                p.name = name;
    });
}

QCoro::Task<void> FakeMusicBackend::deletePlaylist(MediaID playlist, Token token)
{
    if (!has(Caps::playlistEditing))
        return MusicBackend::deletePlaylist(playlist, token);
    return answer(Op::deletePlaylist, {playlist.description()}, token, [this, playlist] {
        // Deletes the playlist's tracks along with it, so tracksOfPlaylist then throws notFound
        // for it.
        library.playlists.removeIf([&](const LibraryPlaylist& p) { return p.id == playlist; });
        library.playlistTracks.remove(playlist);
    });
}

QCoro::Task<void> FakeMusicBackend::add(QList<MediaID> items, MediaID playlist, Token token)
{
    if (!has(Caps::playlistEditing))
        return MusicBackend::add(items, playlist, token);
    QStringList arguments{playlist.description()};
    for (const MediaID& item : items)
        arguments.append(item.description());
    // Only recorded; the playlist's tracks in the library are not changed.
    return answer(Op::add, arguments, token, [] {});
}

QCoro::Task<QString> FakeMusicBackend::exportPlaylist(MediaID playlist, Token token)
{
    if (!has(Caps::playlistEditing))
        return MusicBackend::exportPlaylist(playlist, token);
    return answer(Op::exportPlaylist, {playlist.description()}, token, [this, playlist] {
        // Header line, then one title per track; a playlist with no tracks, or an unknown one,
        // exports as the header alone.
        QString m3u = QStringLiteral("#EXTM3U\n");
        for (const LibraryTrack& track : library.playlistTracks.value(playlist))
            m3u += track.title + QLatin1Char('\n');
        return m3u;
    });
}

QCoro::Task<LibraryPlaylist> FakeMusicBackend::importPlaylist(QString m3u, Token token)
{
    if (!has(Caps::playlistEditing))
        return MusicBackend::importPlaylist(m3u, token);
    // The m3u text is only recorded; the new playlist is always named "Imported", gets no editing
    // rights and no playlistTracks entry, so tracksOfPlaylist throws notFound for it.
    return answer(Op::importPlaylist, {m3u}, token, [this] {
        const MediaID id(MediaKind::playlist, QStringLiteral("created-%1").arg(++created_));
        const LibraryPlaylist playlist(id, QStringLiteral("Imported"), 0, std::nullopt, true,
                                       false, std::nullopt, PlaylistSource::user(),
                                       PlaylistEditing(), std::nullopt, id.rawValue);
        library.playlists.append(playlist);
        return playlist;
    });
}

QCoro::Task<void> FakeMusicBackend::remove(QList<qint64> positions, MediaID playlist, Token token)
{
    if (!has(Caps::playlistEditing))
        return MusicBackend::remove(positions, playlist, token);
    QStringList arguments{playlist.description()};
    for (qint64 position : positions)
        arguments.append(QString::number(position));
    // Like add, only recorded; the library's track lists stay as they were.
    return answer(Op::remove, arguments, token, [] {});
}

QCoro::Task<void> FakeMusicBackend::movePlaylistTrack(MediaID playlist, qint64 from, qint64 to,
                                                      Token token)
{
    if (!has(Caps::playlistEditing))
        return MusicBackend::movePlaylistTrack(playlist, from, to, token);
    // From and to are recorded as positions; the library is left unchanged.
    return answer(Op::movePlaylistTrack,
                  {playlist.description(), QString::number(from), QString::number(to)}, token, [] {});
}

} // namespace MusicBackendKitTestSupport
