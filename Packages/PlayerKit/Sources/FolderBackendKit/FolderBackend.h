// The music folder as a music source: one chosen folder, indexed by FolderIndexer, cached as a
// JSON file, followed by a watcher with a debounced rescan, and served through the backend
// contract (browsing, search, artwork, playback on This Mac).
//
// A main-thread object: every field is touched only on the main thread. Whatever may block
// (the folder checks, the cache read, exists and save, the indexer's reads, artwork, the
// existence checks of play, the search's match scan) runs on a worker and comes back as a
// value; every operation re-checks its state after each wait. So the UI never waits on the disk
// and browse calls are answered from the current index while a scan runs. What grows with the
// folder stays off the main thread too: an index comes with its browse maps made on a worker
// (and, after a scan, the comparison with the index it replaces), and an index let go is freed
// on a worker, so that a folder of 100,000 tracks costs the main thread no more than a small one.
//
// Connection states (the status stream's value in brackets):
//
//   Disconnected [notConnected] ──connect()──▶ Connecting (root set, cache being read)
//        ▲                                        │ cached index      │ none
//        │ disconnect()                           ▼                   ▼
//        └──────────────────── Indexing [indexing(previous)] ◀── requestScan()
//                                   │ scan ends        ▲ change (debounced), reindex()
//                                   ▼                  │
//                          Ready [ready] / Failed [failed(message)]
//
//   connect()           Disconnected → Connecting → Indexing (or returns for the same folder)
//   disconnect()        any state → Disconnected; scans and debounce made stale, watcher stopped
//   requestScan()       Ready/Failed → Indexing (one scan at a time, requests during it folded
//                       into one more scan, full when any asked for it)
//   performScan()       Indexing → Ready or Failed; a stale scan (its token changed) changes
//                       nothing
//   folderChanged()     restarts the debounce; rescanDelay of quiet later, requestScan()
//
// Lifetime: held by std::shared_ptr whose deleter calls deleteLater() (make()). Queued hops
// back to the main thread (watcher callbacks, status-subscriber removal, worker results) hold
// the backend by QPointer only, never its last shared_ptr. The This Mac output is held by
// QPointer too: a backend that outlives the playback stack plays nothing.
#pragma once

#include "FolderBackendKit/FolderChange.h"
#include "FolderBackendKit/FolderFileSystem.h"
#include "FolderBackendKit/FolderIndex.h"
#include "FolderBackendKit/FolderIndexStatus.h"
#include "FolderBackendKit/FolderIndexer.h"
#include "FolderBackendKit/FolderWatching.h"
#include "MusicBackendKit/MusicBackend.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Support/CancellationSource.h"
#include "Support/Channel.h"
#include "Support/SharedCompletion.h"
#include "Support/Sleeper.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Support {
class Defaults;
}
namespace LocalPlayback {
class LocalPlayerOutput;
}

namespace FolderBackendKit {

class FolderBackend final : public QObject, public MusicBackendKit::MusicBackend {
    Q_OBJECT

public:
    // Where the folder comes from: called at the start of every connect(); any thread.
    using Settings = std::function<std::optional<QString>()>;
    // Makes the watcher of a folder path; called on the main thread.
    using WatcherFactory =
        std::function<std::unique_ptr<FolderWatching>(const QString& path, FolderWatching::OnChange onChange)>;

    // `fileSystem` (the real one by default) is what the folder checks go through; it must
    // outlive the backend.
    FolderBackend(Settings settings, LocalPlayback::LocalPlayerOutput* output, QString cacheDirectory,
                  FolderIndexer indexer, WatcherFactory makeWatcher, std::chrono::nanoseconds rescanDelay,
                  Support::Sleeper& sleeper, const FolderFileSystem* fileSystem = nullptr);
    ~FolderBackend() override;

    // The backend in a shared_ptr that deletes it with deleteLater().
    static std::shared_ptr<FolderBackend> make(Settings settings, LocalPlayback::LocalPlayerOutput* output,
                                               QString cacheDirectory, FolderIndexer indexer,
                                               WatcherFactory makeWatcher, std::chrono::nanoseconds rescanDelay,
                                               Support::Sleeper& sleeper,
                                               const FolderFileSystem* fileSystem = nullptr);

    // Statics: no backend state; any thread --------------------------------------------------

    // "LibraryFolderPath": the music folder's absolute path, as text.
    static QString folderDefaultsKey();
    // The stored path trimmed; none when absent, not text, or blank.
    static std::optional<QString> storedFolder(const Support::Defaults& defaults);
    // storedFolder(defaults) at each call; `defaults` must outlive the callable.
    static Settings settingsProvider(const Support::Defaults& defaults);
    // The library source's probe: reads the stored path on the caller's thread, checks the folder
    // on a worker. Throws MusicBackendError notConfigured or unreachable, as connect() would.
    static QCoro::Task<void> checkReachable(const Support::Defaults& defaults,
                                            const FolderFileSystem* fileSystem = nullptr);
    // The factory of InotifyFolderWatcher at its default latency.
    static WatcherFactory defaultWatcherFactory();

    // State --------------------------------------------------------------------------------

    // The connected folder (cleaned, links resolved); none when disconnected.
    const std::optional<QString>& root() const { return root_; }
    const FolderIndexStatus& status() const { return status_; }
    // An index is being served.
    bool isConnected() const { return index_.has_value(); }
    // The index being served, read-only; none while not connected. Its lists are shared with a
    // running scan, a search and an index being freed, so every read of them goes through this
    // const reference: a non-const access would copy a whole list first.
    const std::optional<FolderIndex>& servedIndex() const { return index_; }
    // Live status streams; a stream whose consumer went counts until the main thread has run
    // its removal.
    qsizetype statusSubscriberCount() const { return continuations_.size(); }

    // A stream that starts with the current status and then follows every change; keeps only
    // the newest value not yet taken. The backend never ends it.
    Support::Channel<FolderIndexStatus> statusUpdates();

    // A full rescan; returns when it and any scan queued behind it (or a pending debounce) have
    // ended, whether they succeeded or not. Throws notConnected without a folder.
    QCoro::Task<void> reindex(Token token = {});
    // Returns when no debounce and no scan is pending.
    QCoro::Task<void> waitForIndexing(Token token = {});

    // MusicBackend
    QString sourceID() const override;
    QString displayName() const override;
    MusicBackendKit::BackendCapabilities capabilities() const override;
    QCoro::Task<void> connect(Token token) override;
    QCoro::Task<void> disconnect(Token token) override;
    using MusicBackend::albums;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryArtist>> artists(MusicBackendKit::PageRequest page,
                                                                             Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryAlbum>>
    albums(std::optional<MusicBackendKit::MediaID> artist, MusicBackendKit::PageRequest page, Token token) override;
    QCoro::Task<QList<MusicBackendKit::LibraryTrack>> tracks(MusicBackendKit::MediaID album, Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryPlaylist>> playlists(MusicBackendKit::PageRequest page,
                                                                                 Token token) override;
    QCoro::Task<QList<MusicBackendKit::LibraryTrack>> tracksOfPlaylist(MusicBackendKit::MediaID playlist,
                                                                       Token token) override;
    QCoro::Task<MusicBackendKit::SearchResults> search(QString query, qint64 limit, Token token) override;
    QCoro::Task<QByteArray> artwork(MusicBackendKit::ArtworkRef ref, qint64 maxPixels, Token token) override;
    QCoro::Task<QList<MusicBackendKit::OutputDevice>> outputs(Token token) override;
    QCoro::Task<void> play(QList<MusicBackendKit::MediaID> items, MusicBackendKit::OutputDevice::ID on,
                           MusicBackendKit::PlayMode mode, Token token) override;
    QCoro::Task<void> transport(MusicBackendKit::TransportCommand command, MusicBackendKit::OutputDevice::ID on,
                                Token token) override;
    Support::Channel<MusicBackendKit::NowPlaying> nowPlaying(MusicBackendKit::OutputDevice::ID on) override;

private:
    // The browse maps of one index: positions in its lists, ascending.
    struct Lookup {
        Lookup() = default;
        explicit Lookup(const FolderIndex& index);

        QHash<MusicBackendKit::MediaID, QList<qsizetype>> albumsByArtist; // -> index.albums
        QHash<MusicBackendKit::MediaID, QList<qsizetype>> tracksByAlbum; // -> index.tracks
        QHash<MusicBackendKit::MediaID, qsizetype> trackIndex; // -> index.tracks, first wins
    };

    // An index and its browse maps, made together on a worker.
    struct Served {
        FolderIndex index;
        Lookup lookup;
    };

    // A running scan loop or debounce: cancelled by disconnect (or a newer debounce), settles
    // `done` when it ends.
    struct Run {
        Support::CancellationSource cancel;
        Support::SharedCompletion<void> done;
    };

    // A validated folder: the path as given, its last component and the resolved root.
    struct ValidFolder {
        QString folder;
        QString name;
        QString resolved;
    };

    static const FolderFileSystem& fileSystemOr(const FolderFileSystem* fileSystem);
    // Blocking: the folder is set, exists, is a folder (links followed) and readable.
    static QString validate(const std::optional<QString>& folder, const FolderFileSystem& fileSystem);
    static ValidFolder validateAndResolve(const std::optional<QString>& folder, const FolderFileSystem& fileSystem);
    static QString unreadableText(const QString& name);

    void setStatus(FolderIndexStatus status);
    // Serves the index with its maps (none: nothing); the ones replaced are freed on a worker.
    void adopt(std::optional<Served> served);
    void disconnectNow();
    void startWatching(const QString& path);
    void folderChanged(FolderChange change);
    void requestScan(bool full);
    QCoro::Task<void> scanLoop(bool full, QUuid token, Support::CancellationToken cancel,
                               Support::SharedCompletion<void> done);
    QCoro::Task<void> performScan(bool full, QUuid token, Support::CancellationToken cancel);
    QCoro::Task<void> debounce(qint64 generation, Support::CancellationToken cancel,
                               Support::SharedCompletion<void> done);
    QCoro::Task<void> waitUntilIdle(Token token);
    // The failure of a connect whose first scan gave no index.
    MusicBackendKit::MusicBackendError firstScanFailure(const QString& name) const;

    template <typename T>
    static QList<T> slice(const QList<T>& list, const MusicBackendKit::PageRequest& page);

    Settings settings_;
    QPointer<LocalPlayback::LocalPlayerOutput> output_;
    QString cacheDirectory_;
    FolderIndexer indexer_;
    WatcherFactory makeWatcher_;
    std::chrono::nanoseconds rescanDelay_;
    Support::Sleeper& sleeper_;
    const FolderFileSystem& fileSystem_;

    std::optional<FolderIndex> index_;
    Lookup lookup_;
    std::optional<QString> root_;
    FolderIndexStatus status_;
    std::unique_ptr<FolderWatching> watcher_;
    std::optional<Run> scanTask_;
    QUuid scanToken_ = QUuid::createUuid();
    bool rescanRequested_ = false;
    bool fullRequested_ = false;
    std::optional<Run> debounceTask_;
    qint64 debounceGeneration_ = 0;
    bool overflowPending_ = false; // a change of the current burst was an overflow
    QHash<QUuid, Support::ChannelSender<FolderIndexStatus>> continuations_;
};

} // namespace FolderBackendKit
