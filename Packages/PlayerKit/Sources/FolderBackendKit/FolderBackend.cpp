// The folder backend's lifecycle: validation, connect and disconnect, the status stream, the
// watcher with its debounce, and the scan queue. See FolderBackend.h for the state diagram.
#include "FolderBackendKit/FolderBackend.h"

#include "FolderBackendKit/FolderBackendLog.h"
#include "FolderBackendKit/FolderIndexCache.h"
#include "FolderBackendKit/InotifyFolderWatcher.h"
#include "FolderBackendKit/PosixFolderFileSystem.h"
#include "LocalPlayback/LocalPlayerOutput.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Support/CancelledError.h"
#include "Support/Defaults.h"
#include "Support/Logging.h"
#include "Support/ThreadHop.h"
#include "Support/UserFacingError.h"
#include "Support/ErrorSentence.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <sys/stat.h>

namespace FolderBackendKit {

TAVLEN_LOGGING_CATEGORY(lcFolderBackend, "FolderBackend")

using MusicBackendKit::MusicBackendError;
using Support::CancelledError;

namespace {

} // namespace

// A null fileSystem selects the shared POSIX implementation; the other arguments are stored as
// given.
FolderBackend::FolderBackend(Settings settings, LocalPlayback::LocalPlayerOutput* output, QString cacheDirectory,
                             FolderIndexer indexer, WatcherFactory makeWatcher, std::chrono::nanoseconds rescanDelay,
                             Support::Sleeper& sleeper, const FolderFileSystem* fileSystem)
    : settings_(std::move(settings))
    , output_(output)
    , cacheDirectory_(std::move(cacheDirectory))
    , indexer_(std::move(indexer))
    , makeWatcher_(std::move(makeWatcher))
    , rescanDelay_(rescanDelay)
    , sleeper_(sleeper)
    , fileSystem_(fileSystemOr(fileSystem))
{
}

// Stopping and cancelling here does not wait for anything. The coroutines still running notice the
// destruction through their QPointer after each await.
FolderBackend::~FolderBackend()
{
    if (watcher_)
        watcher_->stop();
    if (scanTask_)
        scanTask_->cancel.cancel();
    if (debounceTask_)
        debounceTask_->cancel.cancel();
}

std::shared_ptr<FolderBackend> FolderBackend::make(Settings settings, LocalPlayback::LocalPlayerOutput* output,
                                                   QString cacheDirectory, FolderIndexer indexer,
                                                   WatcherFactory makeWatcher, std::chrono::nanoseconds rescanDelay,
                                                   Support::Sleeper& sleeper, const FolderFileSystem* fileSystem)
{
    // The deleter defers deletion to the event loop, so dropping the last owner never deletes the
    // object inline. Queued calls that hold a QPointer then find it null.
    return std::shared_ptr<FolderBackend>(
        new FolderBackend(std::move(settings), output, std::move(cacheDirectory), std::move(indexer),
                          std::move(makeWatcher), rescanDelay, sleeper, fileSystem),
        [](FolderBackend* backend) { backend->deleteLater(); });
}

// MARK: - Statics

QString FolderBackend::folderDefaultsKey()
{
    return QStringLiteral("LibraryFolderPath");
}

std::optional<QString> FolderBackend::storedFolder(const Support::Defaults& defaults)
{
    const Support::DefaultsRead<QString> read = defaults.stringValue(folderDefaultsKey());
    if (!read.isFound())
        return std::nullopt;
    // A value that is only white space counts as no folder; QString::trimmed also removes line
    // breaks.
    const QString trimmed = read.value()->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

FolderBackend::Settings FolderBackend::settingsProvider(const Support::Defaults& defaults)
{
    // Only a pointer to defaults is captured, so that object must outlive every call of the
    // returned provider.
    const Support::Defaults* store = &defaults;
    return [store] { return storedFolder(*store); };
}

QCoro::Task<void> FolderBackend::checkReachable(const Support::Defaults& defaults, const FolderFileSystem* fileSystem)
{
    const std::optional<QString> folder = storedFolder(defaults);
    const FolderFileSystem* checks = &fileSystemOr(fileSystem);
    // The stat and readability checks run on a worker; a MusicBackendError thrown by validate
    // reaches the caller through the co_await.
    auto checking = Support::runOnWorker([folder, checks] { validate(folder, *checks); });
    co_await std::move(checking);
}

FolderBackend::WatcherFactory FolderBackend::defaultWatcherFactory()
{
    return [](const QString& path, FolderWatching::OnChange onChange) {
        return InotifyFolderWatcher::make(path, std::move(onChange));
    };
}

const FolderFileSystem& FolderBackend::fileSystemOr(const FolderFileSystem* fileSystem)
{
    return fileSystem ? *fileSystem : PosixFolderFileSystem::shared();
}

QString FolderBackend::unreadableText(const QString& name)
{
    return QStringLiteral("The music folder \u201C") + name + QStringLiteral("\u201D can't be read.");
}

QString FolderBackend::validate(const std::optional<QString>& folder, const FolderFileSystem& fileSystem)
{
    if (!folder)
        throw MusicBackendError::notConfigured(QStringLiteral("Choose a music folder under Settings \u203A Library."));
    // stat follows links, as the check wants.
    struct stat info {};
    const QByteArray path = QFile::encodeName(*folder);
    // Because stat follows links, a symbolic link to a directory is accepted as a folder.
    const bool isFolder = ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
    if (isFolder && fileSystem.isReadable(*folder))
        return *folder;
    // The message names only the last path component after cleaning, e.g. "/music/Jazz/" becomes
    // "Jazz".
    throw MusicBackendError::unreachable(unreadableText(QFileInfo(QDir::cleanPath(*folder)).fileName()));
}

FolderBackend::ValidFolder FolderBackend::validateAndResolve(const std::optional<QString>& folder,
                                                             const FolderFileSystem& fileSystem)
{
    const QString valid = validate(folder, fileSystem);
    // The third value is the root that connect compares with root_ to tell whether this folder is
    // already connected.
    return {valid, QFileInfo(QDir::cleanPath(valid)).fileName(), FolderIndexCache::resolvedRootPath(valid)};
}

// MARK: - Status

Support::Channel<FolderIndexStatus> FolderBackend::statusUpdates()
{
    // Newest-one buffering means a slow subscriber sees only the latest status, never a backlog.
    auto [channel, sender] = Support::Channel<FolderIndexStatus>::make(Support::ChannelBuffering::newest(1));
    const QUuid key = QUuid::createUuid();
    continuations_.insert(key, sender);
    sender.onTermination([self = QPointer(this), key](Support::ChannelTermination) {
        // Any thread: only the removal is posted, and it holds the backend weakly.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, key] {
                if (self)
                    self->continuations_.remove(key);
            },
            Qt::QueuedConnection);
    });
    // A new subscriber gets the current status at once, before any later change.
    sender.push(status_);
    return std::move(channel);
}

void FolderBackend::setStatus(FolderIndexStatus status)
{
    // An equal status is not sent again, so subscribers see only real changes.
    if (status == status_)
        return;
    status_ = std::move(status);
    for (const auto& sender : std::as_const(continuations_))
        sender.push(status_);
}

void FolderBackend::adopt(std::optional<Served> served)
{
    // The old index and maps are moved into a pool task, so their destruction happens off the main
    // thread. The exchange leaves the members empty before the new values are moved in.
    QThreadPool::globalInstance()->start(
        [index = std::exchange(index_, std::nullopt), lookup = std::exchange(lookup_, Lookup())]() mutable {
            index.reset();
            lookup = Lookup();
        });
    if (served) {
        index_ = std::move(served->index);
        lookup_ = std::move(served->lookup);
    }
}

FolderBackend::Lookup::Lookup(const FolderIndex& index)
{
    albumsByArtist.reserve(index.artists.size());
    tracksByAlbum.reserve(index.albums.size());
    trackIndex.reserve(index.tracks.size());
    for (const auto& artist : index.artists)
        albumsByArtist.insert(artist.id, {});
    for (qsizetype p = 0; p < index.albums.size(); ++p) {
        const auto& album = index.albums[p];
        tracksByAlbum.insert(album.id, {});
        if (album.artistID)
            albumsByArtist[*album.artistID].append(p);
    }
    for (qsizetype p = 0; p < index.tracks.size(); ++p) {
        const auto& record = index.tracks[p].library;
        // For duplicate track ids the first position wins the id lookup. Every position is still
        // appended to its album's list.
        if (!trackIndex.contains(record.id))
            trackIndex.insert(record.id, p);
        if (record.albumID)
            tracksByAlbum[*record.albumID].append(p);
    }
}

// MARK: - Connecting

MusicBackendError FolderBackend::firstScanFailure(const QString& name) const
{
    // The scan's own failure message is preferred; otherwise the generic unreadable message is
    // used.
    const QString message =
        status_.kind == FolderIndexStatus::Case::failed ? status_.message : unreadableText(name);
    qCInfo(lcFolderBackend, "connect: failed");
    return MusicBackendError::unreachable(message);
}

QCoro::Task<void> FolderBackend::connect(Token token)
{
    QPointer self(this);
    const std::optional<QString> folder = settings_();
    const FolderFileSystem* checks = &fileSystem_;
    std::optional<ValidFolder> valid;
    std::exception_ptr invalid;
    try {
        // Only MusicBackendError is caught here; any other exception from the worker leaves
        // connect unchanged.
        auto checking = Support::runOnWorker([folder, checks] { return validateAndResolve(folder, *checks); });
        valid = co_await std::move(checking);
    } catch (const MusicBackendError&) {
        invalid = std::current_exception();
    }
    if (!self)
        throw CancelledError();
    if (invalid) {
        // An unusable folder drops any current connection first, so the status reads not connected
        // before the error is rethrown.
        disconnectNow();
        qCInfo(lcFolderBackend, "connect: not available");
        std::rethrow_exception(invalid);
    }
    const QString name = valid->name;
    const QString resolved = valid->resolved;

    // The same resolved folder is not torn down, so a repeated connect joins the scan already
    // under way.
    if (root_ == resolved) {
        // This folder is connected, or a connect of it is under way.
        bool scanned = false;
        // When there is an index the connection is already serving; otherwise a scan that is still
        // running is awaited.
        if (!index_ && scanTask_) {
            auto waiting = scanTask_->done.wait(token);
            co_await std::move(waiting);
            if (!self)
                throw CancelledError();
            scanned = true;
        }
        if (root_ != resolved || index_)
            co_return; // superseded, or served
        // Connected without an index (a failed first scan): scan again rather than report a
        // connection that cannot serve anything.
        if (!scanned) {
            requestScan(false);
            if (scanTask_) {
                auto waiting = scanTask_->done.wait(token);
                co_await std::move(waiting);
                if (!self)
                    throw CancelledError();
            }
            if (root_ != resolved || index_)
                co_return;
        }
        throw firstScanFailure(name);
    }

    // Switching folders drops everything first. root_ is set before the await, so a concurrent
    // connect of the same folder takes the branch above.
    disconnectNow();
    root_ = resolved;
    const QString cacheDirectory = cacheDirectory_;
    // Loading the cache and building the maps both happen on the worker, keeping the main thread
    // free.
    auto loading = Support::runOnWorker([resolved, cacheDirectory]() -> std::optional<Served> {
        std::optional<FolderIndex> index = FolderIndexCache::load(resolved, cacheDirectory);
        if (!index)
            return std::nullopt;
        Lookup lookup(*index);
        return Served{std::move(*index), std::move(lookup)};
    });
    std::optional<Served> cached = co_await std::move(loading);
    if (!self)
        throw CancelledError();
    // A newer connect or a disconnect changed root_ during the load, and this call then leaves
    // their state alone.
    if (root_ != resolved)
        co_return; // another connect or a disconnect ran meanwhile

    // A cached index is served at once with its summary, and a background scan refreshes it;
    // connect does not wait for that scan.
    if (cached) {
        const std::optional<FolderIndexSummary> summary = cached->index.summary;
        adopt(std::move(cached));
        setStatus(FolderIndexStatus::indexing(summary));
        startWatching(resolved);
        requestScan(false);
        qCInfo(lcFolderBackend, "connect: ok, cached index for %s", qUtf8Printable(name));
        co_return;
    }

    // Without a cache there is nothing to serve, so connect waits for the first scan. Watching
    // starts after the scan is requested.
    setStatus(FolderIndexStatus::indexing(std::nullopt));
    requestScan(false);
    startWatching(resolved);
    if (scanTask_) {
        auto waiting = scanTask_->done.wait(token);
        co_await std::move(waiting);
        if (!self)
            throw CancelledError();
    }
    if (root_ != resolved)
        co_return; // superseded while the first scan ran
    if (index_) {
        qCInfo(lcFolderBackend, "connect: ok, scanned %s", qUtf8Printable(name));
        co_return;
    }
    throw firstScanFailure(name);
}

QCoro::Task<void> FolderBackend::disconnect(Token)
{
    disconnectNow();
    co_return;
}

void FolderBackend::disconnectNow()
{
    if (watcher_) {
        watcher_->stop();
        watcher_.reset();
    }
    if (scanTask_) {
        scanTask_->cancel.cancel();
        scanTask_.reset();
    }
    // A fresh token makes every running scan loop and scan stale, so none of them touches state
    // after this point.
    scanToken_ = QUuid::createUuid();
    if (debounceTask_) {
        debounceTask_->cancel.cancel();
        debounceTask_.reset();
    }
    // Bumping the generation makes a pending debounce end without starting a scan.
    ++debounceGeneration_;
    rescanRequested_ = false;
    fullRequested_ = false;
    overflowPending_ = false;
    adopt(std::nullopt);
    root_.reset();
    setStatus(FolderIndexStatus::notConnected());
}

// MARK: - Watching

void FolderBackend::startWatching(const QString& path)
{
    QPointer self(this);
    // The callback runs on the watcher's thread, so it only posts the change to the main thread.
    watcher_ = makeWatcher_(path, [self](FolderChange change) {
        // The watcher's thread: post only, holding the backend weakly.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, change] {
                if (self)
                    self->folderChanged(change);
            },
            Qt::QueuedConnection);
    });
}

void FolderBackend::folderChanged(FolderChange change)
{
    // Changes that arrive after a disconnect are ignored.
    if (!root_)
        return;
    // An overflow means events were lost, so the next scan is full. The flag survives restarts of
    // the delay.
    if (change == FolderChange::overflowed)
        overflowPending_ = true;
    if (debounceTask_)
        debounceTask_->cancel.cancel();
    // Each change restarts the delay and only the newest generation scans; three changes within
    // the delay lead to one scan.
    const qint64 generation = ++debounceGeneration_;
    debounceTask_.emplace();
    const Support::CancellationToken cancel = debounceTask_->cancel.token();
    const Support::SharedCompletion<void> done = debounceTask_->done;
    // The debounce runs detached. Callers follow it through its completion, which waitUntilIdle
    // awaits.
    debounce(generation, cancel, done);
}

QCoro::Task<void> FolderBackend::debounce(qint64 generation, Support::CancellationToken cancel,
                                          Support::SharedCompletion<void> done)
{
    QPointer self(this);
    try {
        auto sleeping = sleeper_.sleep(rescanDelay_, cancel);
        co_await std::move(sleeping);
    } catch (const CancelledError&) {
        // A cancelled sleep simply ends; the generation decides.
    }
    // A cancelled or superseded sleep still resolves done below, so anyone waiting on it wakes up.
    if (self && debounceGeneration_ == generation) {
        debounceTask_.reset();
        requestScan(std::exchange(overflowPending_, false));
    }
    done.resolve();
}

// MARK: - Scanning

void FolderBackend::requestScan(bool full)
{
    if (!root_)
        return;
    // While a scan runs, requests are merged into one further pass, and a full request stays
    // pending until that pass consumes it.
    if (scanTask_) {
        rescanRequested_ = true;
        fullRequested_ = fullRequested_ || full;
        return;
    }
    scanTask_.emplace();
    const Support::CancellationToken cancel = scanTask_->cancel.token();
    const Support::SharedCompletion<void> done = scanTask_->done;
    // The loop runs detached; scanTask_ and its completion track it.
    scanLoop(full, scanToken_, cancel, done);
}

QCoro::Task<void> FolderBackend::scanLoop(bool full, QUuid token, Support::CancellationToken cancel,
                                          Support::SharedCompletion<void> done)
{
    QPointer self(this);
    rescanRequested_ = false;
    auto first = performScan(full, token, cancel);
    co_await std::move(first);
    while (self && scanToken_ == token) {
        // A stale loop leaves the flags alone: they belong to the newer connection's loop.
        const bool nextFull = std::exchange(fullRequested_, false);
        if (!rescanRequested_ || cancel.isCancelled())
            break;
        rescanRequested_ = false;
        auto next = performScan(nextFull, token, cancel);
        co_await std::move(next);
    }
    // Only the current loop clears scanTask_, so a stale loop cannot remove a newer connection's
    // task.
    if (self && scanToken_ == token)
        scanTask_.reset();
    // done is resolved even by a stale loop, so nobody waits forever on it.
    done.resolve();
}

QCoro::Task<void> FolderBackend::performScan(bool full, QUuid token, Support::CancellationToken cancel)
{
    QPointer self(this);
    // A disconnect or reconnect since the request makes this scan do nothing.
    if (!root_ || scanToken_ != token)
        co_return;
    const QString folder = *root_;
    setStatus(FolderIndexStatus::indexing(index_ ? std::optional(index_->summary) : std::nullopt));
    // A normal scan passes the served index to the indexer; a full scan passes none and starts
    // from nothing.
    std::optional<FolderIndex> previous = full ? std::nullopt : index_;

    const FolderIndexer indexer = indexer_; // the scan must not depend on the backend living on
    std::optional<FolderIndex> built;
    std::exception_ptr failure;
    try {
        auto building = indexer.build(folder, std::move(previous), cancel);
        built = co_await std::move(building);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // Cancellation leaves the status as it was; only other failures are reported.
        try {
            std::rethrow_exception(failure);
        } catch (const CancelledError&) {
            co_return;
        } catch (...) {
        }
        // A failure of a superseded scan is dropped and does not overwrite the newer connection's
        // status.
        if (scanToken_ != token)
            co_return;
        const QString message = Support::errorSentence(failure).value_or(QStringLiteral("Unknown error."));
        qCCritical(lcFolderBackend, "scan failed: %s", qUtf8Printable(message));
        setStatus(FolderIndexStatus::failed(message));
        co_return;
    }
    // The folder is compared again because root_ may now name a different folder under the same
    // token.
    if (scanToken_ != token || root_ != folder)
        co_return;

    // The comparison with the index served and the new maps, on a worker.
    auto preparing = Support::runOnWorker([index = std::move(*built), current = index_]() mutable {
        const bool changed = !current || !index.hasSameContent(*current);
        current.reset();
        Lookup lookup(index);
        return std::pair(changed, Served{std::move(index), std::move(lookup)});
    });
    std::pair<bool, Served> prepared = co_await std::move(preparing);
    if (!self || scanToken_ != token || root_ != folder)
        co_return;
    const bool changed = prepared.first;
    // A copy of the index is kept for the status summary and for saving after the adopt.
    const FolderIndex adopted = prepared.second.index;
    adopt(std::move(prepared.second));
    const QString cacheDirectory = cacheDirectory_;
    // An unchanged index whose cache file already exists is not saved again.
    if (!changed) {
        auto checking = Support::runOnWorker([folder, cacheDirectory] { return FolderIndexCache::exists(folder, cacheDirectory); });
        const bool cacheExists = co_await std::move(checking);
        if (!self || scanToken_ != token)
            co_return;
        if (cacheExists) {
            setStatus(FolderIndexStatus::ready(adopted.summary));
            co_return;
        }
    }
    // Save errors are only logged; the status still becomes ready, because the index in memory is
    // usable.
    auto saving = Support::runOnWorker([adopted, cacheDirectory]() -> std::optional<QString> {
        try {
            FolderIndexCache::save(adopted, cacheDirectory);
            return std::nullopt;
        } catch (...) {
            return Support::errorSentence(std::current_exception()).value_or(QStringLiteral("Unknown error."));
        }
    });
    const std::optional<QString> saveError = co_await std::move(saving);
    if (saveError)
        qCCritical(lcFolderBackend, "could not save the index: %s", qUtf8Printable(*saveError));
    if (self && scanToken_ == token)
        setStatus(FolderIndexStatus::ready(adopted.summary));
}

QCoro::Task<void> FolderBackend::reindex(Token token)
{
    // Being connected is enough, even before the first index exists, so a connect still under way
    // can be reindexed.
    if (!index_ && !root_)
        throw MusicBackendError::notConnected();
    // A full scan rebuilds from nothing, not from the served index.
    requestScan(true);
    auto waiting = waitUntilIdle(token);
    co_await std::move(waiting);
}

QCoro::Task<void> FolderBackend::waitForIndexing(Token token)
{
    auto waiting = waitUntilIdle(token);
    co_await std::move(waiting);
}

// The debounce is awaited before the scan because its end may start a scan. The loop checks again
// after each wait, so a scan started that way is awaited as well. It returns at once when neither
// task is pending.
QCoro::Task<void> FolderBackend::waitUntilIdle(Token token)
{
    QPointer self(this);
    while (self) {
        std::optional<Support::SharedCompletion<void>> pending;
        if (debounceTask_)
            pending = debounceTask_->done;
        else if (scanTask_)
            pending = scanTask_->done;
        else
            break;
        auto waiting = pending->wait(token);
        co_await std::move(waiting);
    }
}

} // namespace FolderBackendKit
