// An in-memory music source for tests. It serves the records a test puts in `library` through
// the paged operations, logs every call with its arguments, and lets a test script failures,
// hold calls at a gate, and feed the three streams.
//
//   auto fake = std::make_shared<FakeMusicBackend>("fake", "Fake", BackendCapabilities::search);
//   fake->library.artists = {...};
//   fake->fail(Op::albums, MusicBackendError::unreachable("down"), Times::once, "artist:B");
//   fake->hold(Op::albums, "artist:A");      // calls for artist A wait ...
//   fake->release(Op::albums, "artist:A");   // ... until released (or their token is cancelled)
//
// Call arguments are logged as text: ids by description() ("album:42"), pages as "offset=N" and
// "limit=N", other values as plain text. A failure rule or gate with an argument applies only to
// calls that have that argument; without one it applies to every call of the operation.
//
// Optional operations: without their capability bit the fake forwards to the contract's default
// (unsupported); with it, it logs the call and answers from `library` (a created playlist is
// listed, a favourite state is kept). The three streams are always the fake's own.
//
// Threads: the main thread, like the sources it stands for. Held calls resume queued.
#pragma once

#include "MusicBackendKit/MusicBackend.h"
#include "MusicBackendKitTestSupport/SharedCallLog.h"
#include "Support/Completion.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace MusicBackendKitTestSupport {

class FakeMusicBackend : public MusicBackendKit::MusicBackend {
public:
    enum class Operation {
        connect, disconnect, artists, albums, tracks, playlists, tracksOfPlaylist, search,
        artwork, outputs, play, transport, transfer, setGroupMembers, nowPlaying,
        recommendationRows, recommendationItems, resolve, queue, edit, saveQueueAsPlaylist,
        setFavorite, favoriteCurrentTrack, libraryChanges, favoriteCount, favoriteTracks,
        favoriteAlbums, favoriteArtists, favoritePlaylists, radios, addRadio, favoriteRadios,
        createPlaylist, renamePlaylist, deletePlaylist, add, exportPlaylist, importPlaylist,
        remove, movePlaylistTrack,
    };
    enum class Times { once, always };

    struct Call {
        Operation operation;
        QStringList arguments;
    };

    // What the fake serves. Lists are served in order; unknown keys give empty lists, except
    // tracks() and tracksOfPlaylist(), which fail with notFound, and artwork(), which gives
    // empty bytes.
    struct Library {
        QList<MusicBackendKit::LibraryArtist> artists;
        QList<MusicBackendKit::LibraryAlbum> albums;  // albums() without an artist
        QHash<MusicBackendKit::MediaID, QList<MusicBackendKit::LibraryAlbum>> artistAlbums;
        QHash<MusicBackendKit::MediaID, QList<MusicBackendKit::LibraryTrack>> albumTracks;
        QList<MusicBackendKit::LibraryPlaylist> playlists;
        QHash<MusicBackendKit::MediaID, QList<MusicBackendKit::LibraryTrack>> playlistTracks;
        QList<MusicBackendKit::LibraryRadio> radios;
        QList<MusicBackendKit::OutputDevice> outputs;
        QHash<QString, MusicBackendKit::SearchResults> searchResults;  // by query
        QHash<MusicBackendKit::ArtworkRef, QByteArray> artwork;
        QList<MusicBackendKit::RecommendationRow> recommendationRows;
        QHash<QString, QList<MusicBackendKit::RecommendationItem>> recommendationItems;  // by row id
        QHash<QString, MusicBackendKit::RecommendationItem> resolved;  // by item id
        QList<MusicBackendKit::LibraryTrack> favoriteTracks;
        QList<MusicBackendKit::LibraryAlbum> favoriteAlbums;
        QList<MusicBackendKit::LibraryArtist> favoriteArtists;
        QList<MusicBackendKit::LibraryPlaylist> favoritePlaylists;
        QList<MusicBackendKit::LibraryRadio> favoriteRadios;
        QHash<MusicBackendKit::MediaID, bool> favoriteStates;  // set by setFavorite()
        // Library browser sub-models: kinds whose favoriteCount() answers no count.
        QSet<MusicBackendKit::MediaKind> uncountedFavoriteKinds;
    };

    FakeMusicBackend(QString sourceID, QString displayName,
                     MusicBackendKit::BackendCapabilities capabilities);
    ~FakeMusicBackend() override;

    Library library;
    // Pages carry the list's length as their total; off, pages are made without one.
    bool reportsTotal = true;
    // Serve at most this many items per page, still pointing at the rest with nextOffset.
    std::optional<qint64> maxPageItems;

    // Scripted failures: the next (once) or every (always) matching call throws `error` after
    // it has been logged and has passed its gate.
    template <typename Error>
    void fail(Operation operation, const Error& error, Times times = Times::once,
              const QString& argument = {})
    {
        failWith(operation, std::make_exception_ptr(error), times, argument);
    }
    void failWith(Operation operation, std::exception_ptr error, Times times,
                  const QString& argument = {});

    // Gates: matching calls wait until released. A call whose token is cancelled meanwhile ends
    // with CancelledError, unless the gate was made with endsOnCancel false (a source that
    // finishes its current step before it looks at the token).
    void hold(Operation operation, const QString& argument = {}, bool endsOnCancel = true);
    // Lets the waiting matching calls go on and removes the gate.
    void release(Operation operation, const QString& argument = {});
    // Calls of the operation waiting at a gate now.
    qsizetype waiting(Operation operation) const;
    // Calls of the operation that saw their token cancelled while held.
    qsizetype cancellations(Operation operation) const;

    // The call log.
    const QList<Call>& calls() const { return calls_; }
    // Every later call is also appended to `log`, under this fake's source id and the
    // operation's name (with the text transport arguments of the per-instance log).
    void setSharedLog(std::shared_ptr<SharedCallLog> log) { sharedLog_ = std::move(log); }
    static QString operationName(Operation operation);
    QList<Call> callsOf(Operation operation) const;
    qsizetype callCount(Operation operation) const;

    // Streams fed by the test, per output.
    void pushNowPlaying(const MusicBackendKit::OutputDevice::ID& on,
                        const MusicBackendKit::NowPlaying& value);
    void finishNowPlaying(const MusicBackendKit::OutputDevice::ID& on);
    bool hasNowPlayingConsumer(const MusicBackendKit::OutputDevice::ID& on) const;
    void pushQueue(const MusicBackendKit::OutputDevice::ID& on,
                   const MusicBackendKit::RemoteQueueSnapshot& value);
    void finishQueue(const MusicBackendKit::OutputDevice::ID& on);
    bool hasQueueConsumer(const MusicBackendKit::OutputDevice::ID& on) const;
    void pushLibraryChange(const MusicBackendKit::LibraryChange& value);
    void finishLibraryChanges();
    bool hasLibraryChangesConsumer() const;

    // MusicBackend
    using MusicBackend::albums;
    QString sourceID() const override { return sourceID_; }
    QString displayName() const override { return displayName_; }
    MusicBackendKit::BackendCapabilities capabilities() const override { return capabilities_; }
    QCoro::Task<void> connect(Token token) override;
    QCoro::Task<void> disconnect(Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryArtist>>
    artists(MusicBackendKit::PageRequest page, Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryAlbum>>
    albums(std::optional<MusicBackendKit::MediaID> artist, MusicBackendKit::PageRequest page,
           Token token) override;
    QCoro::Task<QList<MusicBackendKit::LibraryTrack>> tracks(MusicBackendKit::MediaID album,
                                                             Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryPlaylist>>
    playlists(MusicBackendKit::PageRequest page, Token token) override;
    QCoro::Task<QList<MusicBackendKit::LibraryTrack>>
    tracksOfPlaylist(MusicBackendKit::MediaID playlist, Token token) override;
    QCoro::Task<MusicBackendKit::SearchResults> search(QString query, qint64 limit,
                                                       Token token) override;
    QCoro::Task<QByteArray> artwork(MusicBackendKit::ArtworkRef ref, qint64 maxPixels,
                                    Token token) override;
    QCoro::Task<QList<MusicBackendKit::OutputDevice>> outputs(Token token) override;
    QCoro::Task<void> play(QList<MusicBackendKit::MediaID> items,
                           MusicBackendKit::OutputDevice::ID on, MusicBackendKit::PlayMode mode,
                           Token token) override;
    QCoro::Task<void> transport(MusicBackendKit::TransportCommand command,
                                MusicBackendKit::OutputDevice::ID on, Token token) override;
    QCoro::Task<void> transfer(MusicBackendKit::OutputDevice::ID from,
                               MusicBackendKit::OutputDevice::ID to, bool autoPlay,
                               Token token) override;
    QCoro::Task<void> setGroupMembers(MusicBackendKit::OutputDevice::ID leader,
                                      QList<MusicBackendKit::OutputDevice::ID> adding,
                                      QList<MusicBackendKit::OutputDevice::ID> removing,
                                      Token token) override;
    Support::Channel<MusicBackendKit::NowPlaying>
    nowPlaying(MusicBackendKit::OutputDevice::ID on) override;
    QCoro::Task<QList<MusicBackendKit::RecommendationRow>> recommendationRows(Token token) override;
    QCoro::Task<QList<MusicBackendKit::RecommendationItem>>
    recommendationItems(MusicBackendKit::RecommendationRow row, Token token) override;
    QCoro::Task<MusicBackendKit::RecommendationItem>
    resolve(MusicBackendKit::RecommendationItem item, Token token) override;
    Support::Channel<MusicBackendKit::RemoteQueueSnapshot>
    queue(MusicBackendKit::OutputDevice::ID on) override;
    QCoro::Task<void> edit(MusicBackendKit::QueueEdit edit, MusicBackendKit::OutputDevice::ID on,
                           Token token) override;
    QCoro::Task<void> saveQueueAsPlaylist(MusicBackendKit::OutputDevice::ID on, QString name,
                                          Token token) override;
    QCoro::Task<void> setFavorite(MusicBackendKit::MediaID item, bool isFavorite,
                                  Token token) override;
    QCoro::Task<void> favoriteCurrentTrack(MusicBackendKit::OutputDevice::ID on,
                                           Token token) override;
    Support::Channel<MusicBackendKit::LibraryChange> libraryChanges() override;
    QCoro::Task<std::optional<qint64>> favoriteCount(MusicBackendKit::MediaKind kind,
                                                     Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryTrack>>
    favoriteTracks(MusicBackendKit::PageRequest page, Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryAlbum>>
    favoriteAlbums(MusicBackendKit::PageRequest page, Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryArtist>>
    favoriteArtists(MusicBackendKit::PageRequest page, Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryPlaylist>>
    favoritePlaylists(MusicBackendKit::PageRequest page, Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryRadio>>
    radios(MusicBackendKit::PageRequest page, Token token) override;
    QCoro::Task<MusicBackendKit::LibraryRadio> addRadio(QString url, QString name,
                                                        Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryRadio>>
    favoriteRadios(MusicBackendKit::PageRequest page, Token token) override;
    QCoro::Task<MusicBackendKit::LibraryPlaylist> createPlaylist(QString name,
                                                                 Token token) override;
    QCoro::Task<void> renamePlaylist(MusicBackendKit::MediaID playlist, QString name,
                                     Token token) override;
    QCoro::Task<void> deletePlaylist(MusicBackendKit::MediaID playlist, Token token) override;
    QCoro::Task<void> add(QList<MusicBackendKit::MediaID> items, MusicBackendKit::MediaID playlist,
                          Token token) override;
    QCoro::Task<QString> exportPlaylist(MusicBackendKit::MediaID playlist, Token token) override;
    QCoro::Task<MusicBackendKit::LibraryPlaylist> importPlaylist(QString m3u,
                                                                 Token token) override;
    QCoro::Task<void> remove(QList<qint64> positions, MusicBackendKit::MediaID playlist,
                             Token token) override;
    QCoro::Task<void> movePlaylistTrack(MusicBackendKit::MediaID playlist, qint64 from, qint64 to,
                                        Token token) override;

private:
    struct FailureRule {
        Operation operation;
        QString argument;
        std::exception_ptr error;
        Times times;
    };
    struct Gate {
        Operation operation;
        QString argument;
        bool endsOnCancel;
    };
    struct HeldCall {
        qint64 serial;
        Operation operation;
        QStringList arguments;
        Support::Completion<void> release;
    };
    template <typename T>
    struct Streams {
        QHash<MusicBackendKit::OutputDevice::ID, QList<Support::ChannelSender<T>>> byOutput;
    };

    bool has(MusicBackendKit::BackendCapabilities bit) const { return capabilities_.contains(bit); }

    void forget(qint64 serial);
    // Appends to this fake's log and to the shared one.
    void record(Operation operation, QStringList arguments);
    // Logs the call, waits at a matching gate, then throws a matching scripted failure.
    QCoro::Task<void> enter(Operation operation, QStringList arguments, Token token);

    // enter(), then `produce()` for the answer.
    template <typename Produce>
    QCoro::Task<std::invoke_result_t<Produce&>> answer(Operation operation, QStringList arguments,
                                                       Token token, Produce produce)
    {
        co_await enter(operation, std::move(arguments), token);
        if constexpr (std::is_void_v<std::invoke_result_t<Produce&>>)
            produce();
        else
            co_return produce();
    }

    template <typename T>
    MusicBackendKit::Page<T> pageOf(const QList<T>& all, const MusicBackendKit::PageRequest& request) const;

    template <typename T>
    static Support::Channel<T> open(Streams<T>& streams, const MusicBackendKit::OutputDevice::ID& on);
    template <typename T>
    static void push(Streams<T>& streams, const MusicBackendKit::OutputDevice::ID& on, const T& value);
    template <typename T>
    static void finish(Streams<T>& streams, const MusicBackendKit::OutputDevice::ID& on);
    template <typename T>
    static void finishAll(Streams<T>& streams);
    template <typename T>
    static bool hasConsumer(const Streams<T>& streams, const MusicBackendKit::OutputDevice::ID& on);

    QString sourceID_;
    QString displayName_;
    MusicBackendKit::BackendCapabilities capabilities_;
    QList<Call> calls_;
    std::shared_ptr<SharedCallLog> sharedLog_;
    QList<FailureRule> failures_;
    QList<Gate> gates_;
    QList<HeldCall> held_;
    QList<Operation> cancelled_;  // one entry per held call that saw its token cancelled
    qint64 created_ = 0;
    qint64 heldSerial_ = 0;
    Streams<MusicBackendKit::NowPlaying> nowPlayingStreams_;
    Streams<MusicBackendKit::RemoteQueueSnapshot> queueStreams_;
    Streams<MusicBackendKit::LibraryChange> changeStreams_;  // under the empty output id
};

} // namespace MusicBackendKitTestSupport
