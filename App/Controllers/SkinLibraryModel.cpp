// The skin library controller: folder choice, the shared index, passes, downloads, the reset and
// the texts. The tasks are member coroutines that re-check a QPointer after every co_await and
// touch nothing of the controller once it is gone.
#include "SkinLibraryModel.h"

#include "System/PanelService.h"

#include "FolderBackendKit/InotifyFolderWatcher.h"
#include "SkinBrowser/DefaultSkinsFolder.h"
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibrary/SkinIndexer.h"
#include "SkinLibrary/SkinIngester.h"
#include "SkinLibrary/SkinLibraryError.h"
#include "SkinLibrary/SkinLibraryLogging.h"

#include "Support/Defaults.h"
#include "Support/ErrorSentence.h"
#include "Support/SystemClock.h"
#include "Support/ThreadHop.h"
#include "Support/UserFacingError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <exception>

namespace Tavlen {

namespace {

using SkinLibrary::SkinIndexCounts;
using SkinLibrary::SkinIndexProgress;
using SkinLibrary::SkinIndexStore;
using SkinLibrary::SkinIndexSummary;
using SkinLibrary::SkinIndexer;
using SkinLibrary::SkinLibraryError;

// The stored folder: a non-empty absolute path of the right type, else none. Anything else would
// index the process's working folder; the stored value stays until the user chooses a folder.
std::optional<QString> skinLibraryStoredFolder(const Support::Defaults& defaults)
{
    const std::optional<QString> stored = defaults.stringValue(SkinLibraryModel::folderKey()).value();
    // For example, "Skins" and "" give none, and "/a/Skins/" gives "/a/Skins".
    if (!stored || stored->isEmpty() || !QDir::isAbsolutePath(*stored))
        return std::nullopt;
    return QDir::cleanPath(*stored);
}

QString skinLibrarySentence(const std::exception_ptr& error)
{
    return Support::errorSentenceOrUnknown(error);
}

// Whether the error is a skin library error that `matches`.
bool skinLibraryErrorIs(const std::exception_ptr& error, bool (*matches)(const SkinLibraryError&))
{
    // Rethrowing is how the exception's type is inspected. Any type other than SkinLibraryError
    // counts as no match.
    try {
        std::rethrow_exception(error);
    } catch (const SkinLibraryError& failure) {
        return matches(failure);
    } catch (...) {
        return false;
    }
}

// passAlreadyRunning, told apart by kind.
bool skinLibraryIsBusy(const std::exception_ptr& error)
{
    return skinLibraryErrorIs(error, [](const SkinLibraryError& failure) {
        return failure.kind == SkinLibraryError::Kind::passAlreadyRunning;
    });
}

// A newer index, or a file SQLite calls damaged or not a database.
bool skinLibraryIsUnusable(const std::exception_ptr& error)
{
    return skinLibraryErrorIs(error, [](const SkinLibraryError& failure) { return failure.isUnusableIndex(); });
}

// What the launch sets aside: an index SQLite calls damaged or not a database, or a folder in
// the index file's place (which SQLite cannot open at all).
bool skinLibraryIsDamaged(const std::exception_ptr& error, const QString& path)
{
    // The directory test looks at the disk, not at the error, so it holds whatever the opener
    // threw for a folder at that path.
    return QFileInfo(path).isDir()
           || skinLibraryErrorIs(error, [](const SkinLibraryError& failure) { return failure.isDamagedIndex(); });
}

// The production opener, used when the environment supplies none. Open failures propagate to
// openAndKeep, which decides whether to set the file aside.
QCoro::Task<std::shared_ptr<SkinIndexStore>> skinLibraryDefaultOpen(QString path)
{
    auto opening = SkinIndexStore::open(std::move(path));
    std::shared_ptr<SkinIndexStore> store = co_await std::move(opening);
    co_return store;
}

std::unique_ptr<FolderBackendKit::FolderWatching> skinLibraryDefaultWatcher(
    const QString& folder, FolderBackendKit::FolderWatching::OnChange onChange)
{
    // Used when the environment gives no watcher factory; a test can inject one that reports
    // changes on demand.
    return FolderBackendKit::InotifyFolderWatcher::make(folder, std::move(onChange));
}

} // namespace

// Each environment hook falls back to its production form when unset, so tests can replace any
// subset of them.
SkinLibraryModel::SkinLibraryModel(Support::Defaults& defaults, QString databasePath,
                                   std::chrono::milliseconds startupDelay, Environment environment, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
    , databasePath_(std::move(databasePath))
    , sleeper_(environment.sleeper ? *environment.sleeper : Support::SystemClock::shared())
    , panels_(std::move(environment.panels))
    , home_(environment.home.value_or(QDir::homePath()))
    , makeIndexer_(environment.makeIndexer ? std::move(environment.makeIndexer) : IndexerFactory(&standardIndexer))
    , openStore_(environment.openStore ? std::move(environment.openStore) : StoreOpener(&skinLibraryDefaultOpen))
    , makeWatcher_(environment.makeWatcher ? std::move(environment.makeWatcher)
                                           : WatcherFactory(&skinLibraryDefaultWatcher))
{
    // runChooseFolder calls panels_ without a null check, so every environment must supply one.
    Q_ASSERT(panels_);
    // A stored folder schedules the first pass after startupDelay on a new scanTask_. The
    // destructor or a folder change can cancel that delay through its token. The watch is set up
    // either way and does nothing without a folder.
    folderPath_ = skinLibraryStoredFolder(defaults_);
    if (folderPath_) {
        scanTask_.emplace();
        runStartup(startupDelay, scanTask_->token());
    }
    watchFolder(folderPath_);
}

SkinLibraryModel::~SkinLibraryModel()
{
    // The watch is stopped first, so no more changes are posted. Then the pending startup wait and
    // the indexer are cancelled. Tasks still suspended find their QPointer null and return.
    watchFolder(std::nullopt);
    if (scanTask_)
        scanTask_->cancel();
    if (indexer_)
        indexer_->cancel();
}

std::shared_ptr<SkinIndexer> SkinLibraryModel::standardIndexer(const QString& folder,
                                                                std::shared_ptr<SkinIndexStore> store)
{
    // Uses one thread fewer than the ideal count, but at least one: 8 gives 7, and 1 or less gives
    // 1.
    const qint64 concurrency = std::max(1, QThread::idealThreadCount() - 1);
    return std::make_shared<SkinIndexer>(folder, std::move(store), std::make_shared<SkinLibrary::SkinIngester>(),
                                         SkinLibrary::SkinIngester::parserVersion, concurrency, 64,
                                         std::chrono::milliseconds(250), Support::SystemClock::shared());
}

// MARK: Observed state

void SkinLibraryModel::setFolderPath(std::optional<QString> value)
{
    // Every setter emits only on a real change, so bound views see no spurious updates.
    if (folderPath_ == value)
        return;
    folderPath_ = std::move(value);
    Q_EMIT folderPathChanged();
}

void SkinLibraryModel::setCounts(std::optional<SkinIndexCounts> value)
{
    if (counts_ == value)
        return;
    counts_ = std::move(value);
    Q_EMIT countsChanged();
}

void SkinLibraryModel::setLastScan(std::optional<QDateTime> value)
{
    if (lastScan_ == value)
        return;
    lastScan_ = std::move(value);
    Q_EMIT lastScanChanged();
}

void SkinLibraryModel::setProgress(std::optional<SkinIndexProgress> value)
{
    if (progress_ == value)
        return;
    progress_ = value;
    Q_EMIT progressChanged();
}

void SkinLibraryModel::setSummary(std::optional<SkinIndexSummary> value)
{
    if (summary_ == value)
        return;
    summary_ = value;
    Q_EMIT summaryChanged();
}

void SkinLibraryModel::setErrorMessage(std::optional<QString> value)
{
    if (errorMessage_ == value)
        return;
    errorMessage_ = std::move(value);
    Q_EMIT errorMessageChanged();
}

void SkinLibraryModel::setIndexing(bool value)
{
    if (isIndexing_ == value)
        return;
    isIndexing_ = value;
    Q_EMIT isIndexingChanged();
}

// MARK: Derived texts

std::optional<QUrl> SkinLibraryModel::folderURL() const
{
    if (!folderPath_)
        return std::nullopt;
    const QString path = *folderPath_;
    return QUrl::fromLocalFile(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'));
}

std::optional<QString> SkinLibraryModel::progressText() const
{
    return progressText(isIndexing_, progress_);
}

QString SkinLibraryModel::countsText() const
{
    return countsText(counts_, folderPath_.has_value());
}

std::optional<QString> SkinLibraryModel::statusText() const
{
    return statusText(counts_);
}

std::optional<double> SkinLibraryModel::progressFraction() const
{
    return progressFraction(isIndexing_, progress_);
}

// The static forms take the state as arguments, so they can be computed without an instance; the
// member forms pass in the current fields.
std::optional<QString> SkinLibraryModel::progressText(bool isIndexing, const std::optional<SkinIndexProgress>& progress)
{
    if (!isIndexing)
        return std::nullopt;
    // A pass has started but has not reported yet.
    if (!progress)
        return QStringLiteral("Scanning\u2026");
    switch (progress->phase) {
    case SkinIndexProgress::Phase::scanning:
        return QStringLiteral("Scanning the folder\u2026");
    case SkinIndexProgress::Phase::indexing:
        // For example, processed 3, changed 10 and totalFiles 250 give "Indexing 3 of 10 changed
        // files (250 in the folder)".
        return QStringLiteral("Indexing %1 of %2 changed files (%3 in the folder)")
            .arg(progress->processed)
            .arg(progress->changed)
            .arg(progress->totalFiles);
    case SkinIndexProgress::Phase::pruning:
        return QStringLiteral("Cleaning up\u2026");
    case SkinIndexProgress::Phase::hashing:
        return QStringLiteral("Checksumming %1 older skins\u2026").arg(progress->processed);
    case SkinIndexProgress::Phase::done:
        return QStringLiteral("Done");
    }
    // Reached only for a phase value outside the listed enumerators.
    return std::nullopt;
}

QString SkinLibraryModel::countsText(const std::optional<SkinIndexCounts>& counts, bool hasFolder)
{
    if (counts)
        return QStringLiteral("%1 skins in %2 files").arg(counts->skins).arg(counts->files);
    return hasFolder ? QStringLiteral("Not indexed yet") : QStringLiteral("No folder chosen");
}

std::optional<QString> SkinLibraryModel::statusText(const std::optional<SkinIndexCounts>& counts)
{
    if (!counts)
        return std::nullopt;
    // Statuses missing from byStatus count as 0, so the text always names all three: counts
    // holding only ok 5 give "5 ok, 0 partial, 0 failed".
    const auto count = [&counts](SkinLibrary::SkinStatus status) -> qint64 {
        const auto found = counts->byStatus.find(status);
        return found == counts->byStatus.end() ? 0 : found->second;
    };
    return QStringLiteral("%1 ok, %2 partial, %3 failed")
        .arg(count(SkinLibrary::SkinStatus::ok))
        .arg(count(SkinLibrary::SkinStatus::partial))
        .arg(count(SkinLibrary::SkinStatus::failed));
}

std::optional<double> SkinLibraryModel::progressFraction(bool isIndexing, const std::optional<SkinIndexProgress>& progress)
{
    // Only the indexing phase has a measurable fraction. Requiring changed of at least 1 also
    // prevents a division by zero. For example, processed 3 of changed 12 gives 0.25.
    if (!isIndexing || !progress || progress->phase != SkinIndexProgress::Phase::indexing || progress->changed < 1)
        return std::nullopt;
    return static_cast<double>(progress->processed) / static_cast<double>(progress->changed);
}

std::optional<QDateTime> SkinLibraryModel::parseLastScan(const QString& text)
{
    // Accepts only YYYY-MM-DDThh:mm:ss followed by Z or a ±hh:mm offset. Fractional seconds or a
    // missing offset fail the match.
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:(Z)|([+-])([0-9]{2}):([0-9]{2}))$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    // QDate and QTime reject fields the regex lets through, such as month 13 or hour 24.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    // Group 7 holds the Z. When it is empty, groups 8 to 10 hold the sign and the offset: "+05:30"
    // gives 5*3600+30*60 = 19800 seconds, and "-05:30" gives -19800.
    if (match.captured(7).isEmpty()) {
        const int hours = number(9);
        const int minutes = number(10);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (match.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime instant(date, time, Qt::OffsetFromUTC, offsetSeconds);
    if (!instant.isValid())
        return std::nullopt;
    // Normalised to UTC, so the same instant written with different offsets compares equal.
    return instant.toUTC();
}

// MARK: Folder

bool SkinLibraryModel::applyDefaultFolderIfNeeded()
{
    // A folder that is already set counts as success. Otherwise the default folder under home_ is
    // created if needed and chosen, which starts a pass. If creation fails, false is returned and
    // no folder is set.
    if (folderPath_)
        return true;
    QString path;
    try {
        path = SkinBrowser::DefaultSkinsFolder::ensure(SkinBrowser::DefaultSkinsFolder::url(home_));
    } catch (...) {
        qCCritical(lcSkinLibrary, "creating the default skins folder failed: %s",
                   qUtf8Printable(skinLibrarySentence(std::current_exception())));
        return false;
    }
    setFolder(path);
    return true;
}

void SkinLibraryModel::chooseFolder()
{
    // Ignores a second request while a panel is showing. The flag is cleared only once the panel
    // has answered.
    if (panelOpen_)
        return;
    panelOpen_ = true;
    runChooseFolder();
}

QCoro::Task<void> SkinLibraryModel::runChooseFolder()
{
    QPointer<SkinLibraryModel> self(this);
    PanelRequest request;
    request.message = QStringLiteral("Choose the folder of Winamp skins (.wsz) to index.");
    request.prompt = QStringLiteral("Choose");
    request.choosesFiles = false;
    request.choosesFolders = true;
    request.allowsMultiple = false;
    request.startFolder = folderPath_;
    request.applicationModal = true;
    // Copied to a local, so the service stays alive across the await even if the controller is
    // destroyed.
    std::shared_ptr<PanelService> panels = panels_;
    std::optional<QStringList> chosen;
    try {
        auto asking = panels->open(std::move(request));
        chosen = co_await std::move(asking);
    } catch (...) {
        // A panel that throws is treated like a cancelled one.
        chosen.reset();
    }
    // If the controller is gone, nothing of it is touched, not even panelOpen_.
    if (!self)
        co_return;
    panelOpen_ = false;
    // Only the first path is used. An empty list or an empty string means nothing was chosen.
    if (chosen && !chosen->isEmpty() && !chosen->first().isEmpty())
        setFolder(chosen->first());
}

void SkinLibraryModel::setFolder(std::optional<QString> path)
{
    // Cleaning first makes "/a/Skins/" and "/a/Skins" compare equal, so choosing the current
    // folder again does nothing.
    if (path)
        path = QDir::cleanPath(*path);
    if (path == folderPath_)
        return;
    // Cancels any pending startup wait and the running pass of the old folder. The cancelled pass
    // still ends through endPass.
    if (scanTask_)
        scanTask_->cancel();
    if (indexer_)
        indexer_->cancel();
    setFolderPath(path);
    if (path)
        defaults_.set(folderKey(), *path);
    else
        defaults_.remove(folderKey());
    // Dropping the indexer makes indexerFor build one for the new path. A pass still running keeps
    // its own reference from runPass.
    indexer_.reset();
    indexedPath_.reset();
    setSummary(std::nullopt);
    setErrorMessage(std::nullopt);
    watchFolder(path);
    // If a pass of the old folder is still winding down, scan returns at once because isIndexing_
    // is set. endPass then sees the changed folder and starts the pass.
    if (path)
        scan(false);
}

// MARK: Watching

void SkinLibraryModel::watchFolder(const std::optional<QString>& path)
{
    // A pending quiet-period wait is cancelled first, so a change in the old folder cannot trigger
    // a rescan of the new one.
    if (quietTask_) {
        quietTask_->cancel();
        quietTask_.reset();
    }
    if (watcher_) {
        watcher_->stop();
        watcher_.reset();
    }
    if (!path)
        return;
    QPointer<SkinLibraryModel> self(this);
    // Posting through the application object runs the call on the main thread, whichever thread
    // the watcher uses. The QPointer check there drops the call once the controller is gone.
    watcher_ = makeWatcher_(*path, [self](FolderBackendKit::FolderChange) {
        // The watcher's thread: post only, holding the controller weakly.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self)
                    self->folderChanged();
            },
            Qt::QueuedConnection);
    });
}

void SkinLibraryModel::folderChanged()
{
    if (!watcher_)
        return; // a change posted before the watch stopped
    // Each change restarts the wait, so a burst of changes yields one rescan, quietPeriod after
    // the last change.
    if (quietTask_)
        quietTask_->cancel();
    quietTask_.emplace();
    runQuietPeriod(quietTask_->token());
}

QCoro::Task<void> SkinLibraryModel::runQuietPeriod(Support::CancellationToken token)
{
    QPointer<SkinLibraryModel> self(this);
    try {
        auto sleeping = sleeper_.sleep(quietPeriod, token);
        co_await std::move(sleeping);
    } catch (...) {
        co_return; // a newer change restarted the wait, or the watch stopped
    }
    // The token check covers a cancel that arrives after the sleep has finished but before this
    // coroutine resumes.
    if (!self || token.isCancelled())
        co_return;
    quietTask_.reset();
    // rescan does not drop a request during a pass: it defers it until the pass has ended.
    rescan();
}

// MARK: Passes

QCoro::Task<void> SkinLibraryModel::runStartup(std::chrono::milliseconds delay, Support::CancellationToken token)
{
    QPointer<SkinLibraryModel> self(this);
    try {
        auto sleeping = sleeper_.sleep(delay, token);
        co_await std::move(sleeping);
    } catch (...) {
        co_return; // cancelled or interrupted: no pass
    }
    if (!self || token.isCancelled())
        co_return;
    scan(false);
}

void SkinLibraryModel::scan(bool full)
{
    // With no folder or a pass already running, this does nothing. Callers that must not lose the
    // request use rescan instead.
    if (!folderPath_ || isIndexing_)
        return;
    setIndexing(true);
    setErrorMessage(std::nullopt);
    setProgress(SkinIndexProgress{SkinIndexProgress::Phase::scanning, 0, 0, 0});
    // Replaces the task in scanTask_ without cancelling it.
    scanTask_.emplace();
    // Each pass gets a new number. applyProgress ignores reports carrying an older number, so a
    // superseded pass cannot overwrite the current progress.
    const qint64 pass = ++passCount_;
    runningPass_ = pass;
    runPass(*folderPath_, full, pass, scanTask_->token());
}

void SkinLibraryModel::rescan()
{
    if (!folderPath_)
        return;
    // The flag is consumed in endPass, which runs one more pass.
    if (isIndexing_)
        rescanAfterPass_ = true;
    else
        scan(false);
}

void SkinLibraryModel::cancelScan()
{
    // Cancels only through the indexer, so a pass still opening the store is not stopped here.
    if (indexer_)
        indexer_->cancel();
}

std::shared_ptr<SkinIndexer> SkinLibraryModel::indexerFor(const QString& path, std::shared_ptr<SkinIndexStore> store)
{
    // The indexer is reused while it was built for the same path; the given store is then ignored.
    if (indexer_ && indexedPath_ == path)
        return indexer_;
    indexer_ = makeIndexer_(path, std::move(store));
    indexedPath_ = path;
    return indexer_;
}

void SkinLibraryModel::applyProgress(qint64 pass, const SkinIndexProgress& report)
{
    if (runningPass_ != pass)
        return;
    setProgress(report);
}

QCoro::Task<void> SkinLibraryModel::runPass(QString path, bool full, qint64 pass, Support::CancellationToken token)
{
    QPointer<SkinLibraryModel> self(this);
    std::exception_ptr failure;
    bool succeeded = false;
    try {
        auto opening = openStoreIfNeeded();
        std::shared_ptr<SkinIndexStore> store = co_await std::move(opening);
        if (!self)
            co_return;
        // A null store means no folder was set when the store was asked for. The pass then ends
        // with no summary, no error and no count refresh.
        if (store) {
            std::shared_ptr<SkinIndexer> indexer = indexerFor(path, store);
            auto progress = [self, pass](const SkinIndexProgress& report) {
                if (self)
                    self->applyProgress(pass, report);
            };
            auto running = indexer->run(full, std::move(progress), token);
            const SkinIndexSummary summary = co_await std::move(running);
            if (!self)
                co_return;
            setSummary(summary);
            succeeded = true;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        const QString sentence = skinLibrarySentence(failure);
        qCCritical(lcSkinLibrary, "index pass failed: %s", qUtf8Printable(sentence));
        setErrorMessage(sentence);
    }
    // Counts are read again after a failure too, because a failed pass may have written part of
    // the index.
    if (succeeded || failure) {
        auto refreshing = refreshCounts();
        co_await std::move(refreshing);
        if (!self)
            co_return;
    }
    // Passes the folder this pass indexed, so endPass can compare it with the current one.
    endPass(path);
}

void SkinLibraryModel::endPass(const QString& path)
{
    // A handler of passFinished may destroy the controller, hence the guard checked after the
    // emit.
    QPointer<SkinLibraryModel> self(this);
    setIndexing(false);
    runningPass_.reset();
    setProgress(std::nullopt);
    Q_EMIT passFinished();
    if (!self)
        return;
    // The folder changed during the pass, so the new one is indexed. rescanAfterPass_ stays set
    // and is honoured after that pass.
    if (folderPath_ && *folderPath_ != path) {
        scan(false);
        return;
    }
    if (rescanAfterPass_) {
        rescanAfterPass_ = false;
        scan(false);
    }
}

// MARK: Store

QCoro::Task<std::shared_ptr<SkinIndexStore>> SkinLibraryModel::openStoreIfNeeded()
{
    if (!folderPath_)
        co_return std::shared_ptr<SkinIndexStore>();
    if (store_) {
        // A copy: QCoro 0.8 moves the operand of co_return, which would empty the member.
        std::shared_ptr<SkinIndexStore> kept = store_;
        co_return kept;
    }
    // Ordinary opens and the reset's recovery both run through opening_ under the same key, 0.
    auto opening = opening_.run(
        0, [self = QPointer<SkinLibraryModel>(this), opener = openStore_, path = databasePath_] {
            return openAndKeep(self, opener, path);
        });
    std::shared_ptr<SkinIndexStore> store = co_await std::move(opening);
    co_return store;
}

QCoro::Task<std::shared_ptr<SkinIndexStore>> SkinLibraryModel::openAndKeep(QPointer<SkinLibraryModel> self,
                                                                            StoreOpener opener, QString path)
{
    std::shared_ptr<SkinIndexStore> store;
    std::exception_ptr failure;
    try {
        auto opening = opener(path);
        store = co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The index is derived data: a damaged one, or a folder in its place, is set aside and a
        // fresh one opened, which the pass under way (or the next) fills again.
        if (!skinLibraryIsDamaged(failure, path))
            std::rethrow_exception(failure);
        // Setting aside runs on a worker thread. The path it returns is used only in the log line.
        auto settingAside = Support::runOnWorker([path] { return SkinIndexStore::setAside(path); });
        const QString aside = co_await std::move(settingAside);
        qCWarning(lcSkinLibrary, "the skin index could not be read (%s); it was set aside as %s and is rebuilt",
                  qUtf8Printable(skinLibrarySentence(failure)), qUtf8Printable(aside));
        if (self)
            Q_EMIT self->indexSetAside();
        auto reopening = opener(path);
        store = co_await std::move(reopening);
    }
    // The first store kept wins: if another open already stored one, that one is returned, so
    // callers share a single store. If the controller is gone, the new store is returned but not
    // kept.
    if (self && !self->store_)
        self->store_ = store;
    std::shared_ptr<SkinIndexStore> kept = self && self->store_ ? self->store_ : store;
    co_return kept;
}

QCoro::Task<std::shared_ptr<SkinIndexStore>>
SkinLibraryModel::discardAndReopen(QPointer<SkinLibraryModel> self, StoreOpener opener, QString path,
                                   QString openError)
{
    // Unlike the set-aside in openAndKeep, these files are deleted. This runs only from runReset,
    // for an index that is unusable and not held open.
    auto discarding = Support::runOnWorker([path] { SkinIndexStore::discardFiles(path); });
    co_await std::move(discarding);
    qCWarning(lcSkinLibrary, "reset removed an unreadable index: %s", qUtf8Printable(openError));
    auto opening = openAndKeep(self, std::move(opener), std::move(path));
    std::shared_ptr<SkinIndexStore> store = co_await std::move(opening);
    co_return store;
}

QCoro::Task<void> SkinLibraryModel::refreshCounts()
{
    // Copied, so the store outlives both awaits even if store_ changes meanwhile.
    std::shared_ptr<SkinIndexStore> store = store_;
    if (!store)
        co_return;
    QPointer<SkinLibraryModel> self(this);
    std::optional<SkinIndexCounts> counts;
    try {
        auto reading = store->perform([](SkinIndexStore& s) { return s.counts(); });
        counts = co_await std::move(reading);
    } catch (...) {
        // A failed read clears the counts, which countsText then shows as "Not indexed yet".
        counts.reset();
    }
    if (!self)
        co_return;
    setCounts(counts);
    std::optional<QString> lastScan;
    try {
        auto reading = store->perform([](SkinIndexStore& s) { return s.meta(QStringLiteral("last_scan")); });
        lastScan = co_await std::move(reading);
    } catch (...) {
        lastScan.reset();
    }
    // A missing or unreadable last_scan leaves the previous lastScan_ in place. An unparsable one
    // clears it, since parseLastScan returns none.
    if (!self || !lastScan)
        co_return;
    setLastScan(parseLastScan(*lastScan));
}

// MARK: Downloads

QCoro::Task<void> SkinLibraryModel::addDownloaded(QUrl url)
{
    if (!folderPath_)
        co_return;
    const QString folder = QDir::cleanPath(*folderPath_);
    const QString file = QDir::cleanPath(url.toLocalFile());
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // Folder /a/Skins and file /a/Skins/new/a.wsz give prefix /a/Skins/ and relative new/a.wsz.
    // The folder itself is rejected by the size check, and /a/SkinsOld/a.wsz by the slash in the
    // prefix.
    if (!url.isLocalFile() || !file.startsWith(prefix) || file.size() == prefix.size())
        co_return;
    const QString relative = file.mid(prefix.size());
    // During a pass, the file is left to one rescan after the pass rather than added alongside it.
    if (isIndexing_) {
        rescanAfterPass_ = true;
        co_return;
    }
    QPointer<SkinLibraryModel> self(this);
    std::exception_ptr failure;
    try {
        auto opening = openStoreIfNeeded();
        std::shared_ptr<SkinIndexStore> store = co_await std::move(opening);
        // folderPath_ is read again after the await, because the folder may have been cleared
        // meanwhile.
        if (!self || !store || !folderPath_)
            co_return;
        std::shared_ptr<SkinIndexer> indexer = indexerFor(*folderPath_, store);
        auto adding = indexer->add(QStringList{relative});
        co_await std::move(adding);
        if (!self)
            co_return;
        auto refreshing = refreshCounts();
        co_await std::move(refreshing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !failure)
        co_return;
    // The indexer reports a pass already under way: a rescan picks the file up, now or after that
    // pass.
    if (skinLibraryIsBusy(failure)) {
        if (isIndexing_)
            rescanAfterPass_ = true;
        else
            scan(false);
        co_return;
    }
    qCCritical(lcSkinLibrary, "adding a downloaded skin failed: %s", qUtf8Printable(skinLibrarySentence(failure)));
    // Any other failure falls back to a normal pass, which finds the file. scan does nothing if a
    // pass has started by then.
    scan(false);
}

// MARK: Reset

void SkinLibraryModel::resetIndex()
{
    // Refused while a pass runs. Setting isIndexing_ makes scans and other resets wait until this
    // one ends.
    if (isIndexing_)
        return;
    setIndexing(true);
    setErrorMessage(std::nullopt);
    // Replaces scanTask_ without cancelling the old task, as scan does.
    scanTask_.emplace();
    runReset();
}

QCoro::Task<void> SkinLibraryModel::runReset()
{
    QPointer<SkinLibraryModel> self(this);
    std::exception_ptr failure;
    try {
        std::shared_ptr<SkinIndexStore> store;
        std::exception_ptr openFailure;
        try {
            auto opening = openStoreIfNeeded();
            store = co_await std::move(opening);
        } catch (...) {
            openFailure = std::current_exception();
        }
        if (!self)
            co_return;
        if (openFailure) {
            // Only a reset may discard an index, and only one no store holds open.
            if (store_ || !skinLibraryIsUnusable(openFailure))
                std::rethrow_exception(openFailure);
            // discardAndReopen deletes the files, then opens and keeps a fresh store through
            // openAndKeep.
            auto recovering = opening_.run(0, [self, opener = openStore_, path = databasePath_,
                                               sentence = skinLibrarySentence(openFailure)] {
                return discardAndReopen(self, opener, path, sentence);
            });
            co_await std::move(recovering);
        } else if (store) {
            auto resetting = store->perform([](SkinIndexStore& s) { s.reset(); });
            co_await std::move(resetting);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        setErrorMessage(skinLibrarySentence(failure));
    } else {
        // Cleared only on success. After a failure the old figures stay next to the error message.
        setCounts(std::nullopt);
        setLastScan(std::nullopt);
        setSummary(std::nullopt);
    }
    // isIndexing_ is cleared first so that scan can start. A pass follows a failed reset as well
    // as a successful one.
    setIndexing(false);
    scan(false);
}

} // namespace Tavlen
