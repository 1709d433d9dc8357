/*
 * Serves skin thumbnails by content hash from several sources in turn: an in-memory LRU bounded by
 * entry count and bytes, a set of hashes known to fail, and a shared job per hash. Each job waits
 * for a RenderQueue slot, then runs thumbnailProduce on a private pool, which reads a stored PNG,
 * finds a failure marker, or renders a new image and writes it back. The public class forwards
 * everything to a shared State; jobs and cancel callbacks hold only weak references to it, so once
 * the cache is destroyed their later steps do nothing and their waiters get none.
 */
#include "SkinLibrary/Thumbnails/SkinThumbnailCache.h"

#include "SkinLibrary/SkinContentHash.h"
#include "SkinLibrary/SkinLibraryLogging.h"
#include "SkinLibrary/Thumbnails/RenderQueue.h"
#include "SkinLibrary/Thumbnails/ThumbnailStore.h"

#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/Rendering/MainWindowRenderer.h"
#include "SkinKit/Rendering/MainWindowState.h"
#include "SkinKit/Rendering/PNGWriter.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinError.h"
#include "SkinKit/SkinParser.h"

#include "Support/AppPaths.h"
#include "Support/CancellationSource.h"
#include "Support/SharedCompletion.h"
#include "Support/ThreadHop.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <utility>

namespace SkinLibrary {

namespace {

// Remembered failures are forgotten all at once past this many; the markers still hold.
constexpr qsizetype thumbnailNegativeLimit = 10000;

// Kinds: disk is a stored PNG; rendered is a new image; failed means the engine rejected the skin
// and a marker was written; knownFailure means a marker already existed; missing means no archive
// or any other error. Only disk and rendered carry an image.
struct ThumbnailOutcome {
    enum class Kind { disk, rendered, failed, knownFailure, missing };
    Kind kind = Kind::missing;
    QImage image;
};

using ThumbnailResult = Support::SharedCompletion<std::optional<SkinThumbnail>>;

// Produces one thumbnail off the cache's thread.
ThumbnailOutcome thumbnailProduce(const ThumbnailStore& store, const QString& hash, const QString& path,
                                  const SkinThumbnailCache::RenderFunction& render)
{
    using Kind = ThumbnailOutcome::Kind;
    // The stored PNG is checked before the archive, so a thumbnail is still served after its file
    // is gone.
    QImage fromDisk = store.readPNG(hash);
    if (!fromDisk.isNull())
        return {Kind::disk, std::move(fromDisk)};
    if (QFileInfo::exists(store.markerURL(hash)))
        return {Kind::knownFailure, {}};
    if (!QFileInfo::exists(path))
        return {Kind::missing, {}};
    QImage image;
    try {
        image = render(path);
    } catch (const SkinKit::SkinError&) {
        store.writeFailedMarker(hash);
        return {Kind::failed, {}};
    } catch (const std::exception& error) {
        qCCritical(lcSkinThumbnails, "thumbnail render failed: %s", error.what());
        return {Kind::missing, {}};
    } catch (...) {
        qCCritical(lcSkinThumbnails, "thumbnail render failed");
        return {Kind::missing, {}};
    }
    if (image.isNull()) {
        qCCritical(lcSkinThumbnails, "thumbnail render gave no image");
        return {Kind::missing, {}};
    }
    // A PNG that fails to encode or write is only logged; the image is still returned and kept in
    // memory, and a request after eviction renders it again.
    if (const std::optional<QByteArray> png = SkinKit::PNGWriter::data(image)) {
        try {
            store.write(*png, hash);
        } catch (const std::exception& error) {
            qCCritical(lcSkinThumbnails, "thumbnail write failed: %s", error.what());
        }
    }
    qCDebug(lcSkinThumbnails, "rendered %s", qUtf8Printable(hash.left(8)));
    return {Kind::rendered, std::move(image)};
}

// Wraps a value that is already known in a task, so every path of thumbnail returns the same type.
QCoro::Task<std::optional<SkinThumbnail>> thumbnailReady(std::optional<SkinThumbnail> value)
{
    co_return value;
}

// A caller's wait for a job's result; its registration (the caller-cancelled step) lives as long.
QCoro::Task<std::optional<SkinThumbnail>> thumbnailAwaitJob(ThumbnailResult result,
                                                            Support::CancellationRegistration registration)
{
    auto waiting = result.wait();
    std::optional<SkinThumbnail> value = co_await std::move(waiting);
    // Dropping the registration once the value has come ends the caller-cancelled hook for this
    // wait.
    registration = {};
    co_return value;
}

QCoro::Task<void> thumbnailSweep(ThumbnailStore store, qint64 limitBytes)
{
    try {
        // The sweep runs on a worker with its own copy of the store; a sweep is logged only when
        // it removed something.
        auto sweeping = Support::runOnWorker([store, limitBytes] { return store.sweep(limitBytes); });
        const ThumbnailStore::SweepResult result = co_await std::move(sweeping);
        if (result.removed >= 1)
            qCInfo(lcSkinThumbnails, "sweep removed %lld thumbnails, %lld bytes left",
                   static_cast<long long>(result.removed), static_cast<long long>(result.remaining));
    } catch (const std::exception&) {
        // The pool dropped the work: nothing was swept.
    }
}

} // namespace

struct SkinThumbnailCache::State : std::enable_shared_from_this<SkinThumbnailCache::State> {
    // One shared production per hash. id tells this job apart from other jobs for the same hash;
    // waiters counts the callers still awaiting it; started turns true once it holds a slot, after
    // which a caller's cancellation no longer stops it.
    struct Job {
        quint64 id = 0;
        ThumbnailResult result;
        Support::CancellationSource cancel;
        qint64 waiters = 0;
        bool started = false;
    };

    // memoryLimitCount and the gate are raised to at least 1, and the pool is clamped to 1 to 256
    // threads. For example, maxConcurrentRenders 0 gives a gate of 1 and one thread, while 1000
    // gives a gate of 1000 but 256 threads.
    State(ThumbnailStore store, qint64 maxConcurrentRenders, qint64 memoryLimitCount, qint64 memoryLimitBytes,
          qint64 diskLimitBytes, bool sweepOnOpen, RenderFunction render)
        : store(std::move(store))
        , gate(std::make_shared<RenderQueue>(maxConcurrentRenders))
        , render(std::move(render))
        , memoryLimitCount(std::max<qint64>(1, memoryLimitCount))
        , memoryLimitBytes(memoryLimitBytes)
        , diskLimitBytes(diskLimitBytes)
        , sweepOnOpen(sweepOnOpen)
        , context(new QObject, [](QObject* object) { object->deleteLater(); })
        , pool(std::make_unique<QThreadPool>())
    {
        pool->setMaxThreadCount(static_cast<int>(std::clamp<qint64>(maxConcurrentRenders, 1, 256)));
    }

    QCoro::Task<std::optional<SkinThumbnail>> thumbnail(const QString& hash, const QString& path,
                                                        const Support::CancellationToken& token);
    void prepareIfNeeded();
    void insert(const QString& hash, const SkinThumbnail& thumbnail);
    void rememberFailure(const QString& hash);
    void markStarted(const QString& hash, quint64 id);
    void drop(const QString& hash, quint64 id);
    void callerCancelled(const QString& hash, quint64 id);
    std::optional<SkinThumbnail> finish(const QString& hash, quint64 id, ThumbnailOutcome outcome);
    void forget(const QString& hash);

    static QCoro::Task<void> job(std::weak_ptr<State> weak, QString hash, QString path, quint64 id,
                                 ThumbnailStore store, std::shared_ptr<RenderQueue> gate, RenderFunction render,
                                 Support::CancellationToken token, ThumbnailResult result);
    static QCoro::Task<std::optional<SkinThumbnail>> forFile(std::weak_ptr<State> weak, QString path);

    const ThumbnailStore store;
    const std::shared_ptr<RenderQueue> gate;
    const RenderFunction render;
    const qint64 memoryLimitCount;
    const qint64 memoryLimitBytes;
    const qint64 diskLimitBytes;
    const bool sweepOnOpen;
    bool prepared = false;
    // Source of job ids; it only grows, so the newest job has the highest id and the gate serves
    // it first.
    quint64 sequence = 0;
    QHash<QString, SkinThumbnail> entries;
    QList<QString> order; // least recently used first
    qint64 bytes = 0;
    // Hashes whose thumbnail failed, so they are answered none without starting a job.
    QSet<QString> negative;
    // At most one job per hash; an entry leaves through drop or finish, or is replaced by a new
    // request.
    QHash<QString, std::shared_ptr<Job>> inFlight;
    Statistics stats;
    // Where the caller-cancelled steps are posted; deleted through its thread's event loop, so
    // the last reference may go on the cancelling thread.
    std::shared_ptr<QObject> context;
    // Last: destroyed first, waiting for the produce steps in flight.
    std::unique_ptr<QThreadPool> pool;
};

QCoro::Task<std::optional<SkinThumbnail>> SkinThumbnailCache::State::thumbnail(const QString& hash,
                                                                               const QString& path,
                                                                               const Support::CancellationToken& token)
{
    // An invalid hash is answered none before any preparation or disk access.
    if (!SkinContentHash::isValid(hash))
        return thumbnailReady(std::nullopt);
    prepareIfNeeded();
    // A memory hit moves the hash to the end of order, the most recently used place.
    if (const auto entry = entries.constFind(hash); entry != entries.cend()) {
        order.removeOne(hash);
        order.append(hash);
        ++stats.memoryHits;
        return thumbnailReady(*entry);
    }
    if (negative.contains(hash))
        return thumbnailReady(std::nullopt);

    std::shared_ptr<Job> current = inFlight.value(hash);
    // A live job is shared. A cancelled one is replaced by a new job with a new id, so the old
    // job's drop or finish no longer matches and leaves the new entry alone.
    if (current && !current->cancel.isCancelled()) {
        ++current->waiters;
    } else {
        current = std::make_shared<Job>();
        current->id = ++sequence;
        current->waiters = 1;
        inFlight.insert(hash, current);
        auto running = job(weak_from_this(), hash, path, current->id, store, gate, render, current->cancel.token(),
                           current->result);
        Q_UNUSED(running); // runs on by itself
    }

    Support::CancellationRegistration registration;
    // The cancel callback may run on any thread, so it only posts callerCancelled to the context
    // object's thread; the weak pointers make the post do nothing once the cache is gone.
    if (token.canBeCancelled()) {
        registration = token.onCancel([context = std::weak_ptr<QObject>(context), weak = weak_from_this(), hash,
                                       id = current->id] {
            if (const auto target = context.lock()) {
                QMetaObject::invokeMethod(
                    target.get(),
                    [weak, hash, id] {
                        if (const auto state = weak.lock())
                            state->callerCancelled(hash, id);
                    },
                    Qt::QueuedConnection);
            }
        });
    }
    return thumbnailAwaitJob(current->result, std::move(registration));
}

QCoro::Task<void> SkinThumbnailCache::State::job(std::weak_ptr<State> weak, QString hash, QString path, quint64 id,
                                                 ThumbnailStore store, std::shared_ptr<RenderQueue> gate,
                                                 RenderFunction render, Support::CancellationToken token,
                                                 ThumbnailResult result)
{
    // Any exception from acquire, such as a cancellation, means no slot is held.
    bool holdsSlot = false;
    try {
        auto acquiring = gate->acquire(id, token);
        co_await std::move(acquiring);
        holdsSlot = true;
    } catch (const std::exception&) {
    }
    // Without a slot nothing was produced; the entry is dropped and every waiter gets none.
    if (!holdsSlot) {
        if (const auto state = weak.lock())
            state->drop(hash, id);
        result.resolve(std::nullopt);
        co_return;
    }

    std::optional<QCoro::Task<ThumbnailOutcome>> producing;
    // If the cache went away during the wait for the slot, nothing is produced and outcome stays
    // missing.
    if (const auto state = weak.lock()) {
        state->markStarted(hash, id);
        producing.emplace(Support::runOnWorker(
            [store, hash, path, render] { return thumbnailProduce(store, hash, path, render); }, state->pool.get()));
    }
    ThumbnailOutcome outcome;
    if (producing) {
        try {
            outcome = co_await std::move(*producing);
        } catch (const std::exception&) {
            // The pool went with the cache before the step ran.
        }
    }
    // The slot is given back on every path after the acquire, before the result is published.
    gate->release();
    std::optional<SkinThumbnail> value;
    if (const auto state = weak.lock())
        value = state->finish(hash, id, std::move(outcome));
    // Every caller of this job resumes with the same value, which is none when the cache is gone.
    result.resolve(value);
}

void SkinThumbnailCache::State::prepareIfNeeded()
{
    // Runs on the first valid request, and again after removeAll; the store reports how many old
    // directories it removed.
    if (prepared)
        return;
    prepared = true;
    const qint64 removed = store.prepare();
    if (removed >= 1)
        qCInfo(lcSkinThumbnails, "removed %lld old thumbnail directories", static_cast<long long>(removed));
    if (sweepOnOpen) {
        auto sweeping = thumbnailSweep(store, diskLimitBytes);
        Q_UNUSED(sweeping); // runs on by itself
    }
}

void SkinThumbnailCache::State::insert(const QString& hash, const SkinThumbnail& thumbnail)
{
    if (const auto old = entries.constFind(hash); old != entries.cend()) {
        bytes -= old->byteCount();
        order.removeOne(hash);
    }
    entries.insert(hash, thumbnail);
    order.append(hash);
    bytes += thumbnail.byteCount();
    // Evicts from the front of order while there are more entries than memoryLimitCount, or more
    // bytes than memoryLimitBytes with at least two entries. The new entry sits last and survives,
    // so one image larger than the byte limit stays on its own; with a count limit of 2, a third
    // insert evicts the least recently used.
    while (entries.size() > memoryLimitCount || (entries.size() >= 2 && bytes > memoryLimitBytes)) {
        const QString oldest = order.takeFirst();
        bytes -= entries.take(oldest).byteCount();
        ++stats.evictions;
    }
}

void SkinThumbnailCache::State::rememberFailure(const QString& hash)
{
    // A full set is cleared first, so the 10,001st failure leaves a set of one; disk markers still
    // answer for the rest.
    if (negative.size() >= thumbnailNegativeLimit)
        negative.clear();
    negative.insert(hash);
}

void SkinThumbnailCache::State::markStarted(const QString& hash, quint64 id)
{
    const auto it = inFlight.constFind(hash);
    // Only the job with this id is marked; a stale step for a replaced job changes nothing.
    if (it != inFlight.cend() && (*it)->id == id)
        (*it)->started = true;
}

void SkinThumbnailCache::State::drop(const QString& hash, quint64 id)
{
    const auto it = inFlight.constFind(hash);
    if (it != inFlight.cend() && (*it)->id == id) {
        inFlight.remove(hash);
        ++stats.dropped;
    }
}

void SkinThumbnailCache::State::callerCancelled(const QString& hash, quint64 id)
{
    const auto it = inFlight.constFind(hash);
    if (it == inFlight.cend() || (*it)->id != id)
        return;
    Job& current = **it;
    // The job is cancelled only when its last caller has left and it has not started; a started
    // render runs on and its result is cached for later requests.
    --current.waiters;
    if (current.waiters < 1 && !current.started)
        current.cancel.cancel(); // its gate acquisition throws; the job drops
}

std::optional<SkinThumbnail> SkinThumbnailCache::State::finish(const QString& hash, quint64 id,
                                                               ThumbnailOutcome outcome)
{
    // The entry is removed only while it still belongs to this job; a replacement job for the same
    // hash keeps its own.
    const auto it = inFlight.constFind(hash);
    if (it != inFlight.cend() && (*it)->id == id)
        inFlight.remove(hash);
    using Kind = ThumbnailOutcome::Kind;
    switch (outcome.kind) {
    case Kind::disk:
    case Kind::rendered: {
        ++(outcome.kind == Kind::disk ? stats.diskHits : stats.renders);
        const SkinThumbnail thumbnail{std::move(outcome.image)};
        insert(hash, thumbnail);
        return thumbnail;
    }
    case Kind::failed:
        ++stats.failures;
        rememberFailure(hash);
        return std::nullopt;
    // A marker found on disk is remembered in memory but not counted as a new failure.
    case Kind::knownFailure:
        rememberFailure(hash);
        return std::nullopt;
    // Missing is not remembered, so the next request tries again.
    case Kind::missing:
        return std::nullopt;
    }
    return std::nullopt;
}

void SkinThumbnailCache::State::forget(const QString& hash)
{
    // Drops the memory entry and the remembered failure; files on disk are left to the caller.
    if (const auto old = entries.constFind(hash); old != entries.cend()) {
        bytes -= old->byteCount();
        entries.remove(hash);
        order.removeOne(hash);
    }
    negative.remove(hash);
}

SkinThumbnailCache::SkinThumbnailCache(QString directory, qint64 version, qint64 maxConcurrentRenders,
                                       qint64 memoryLimitCount, qint64 memoryLimitBytes, qint64 diskLimitBytes,
                                       bool sweepOnOpen, RenderFunction render)
    : state_(std::make_shared<State>(ThumbnailStore(std::move(directory), version), maxConcurrentRenders,
                                     memoryLimitCount, memoryLimitBytes, diskLimitBytes, sweepOnOpen,
                                     std::move(render)))
{
}

SkinThumbnailCache::~SkinThumbnailCache() = default;

QString SkinThumbnailCache::defaultDirectory(std::optional<QString> bundleIdentifier)
{
    // path() drops the last component of the cache folder path; the thumbnails go under the given
    // identifier or a fixed default, then SkinThumbnails.
    const QString caches = QFileInfo(Support::AppPaths::cacheFolder()).path();
    return caches + u'/' + bundleIdentifier.value_or(QStringLiteral("co.quorbel.tavlen"))
           + QStringLiteral("/SkinThumbnails");
}

QImage SkinThumbnailCache::renderIdle(const QString& path)
{
    // The archive loads only the members the parser reads with cursors skipped, and the skin is
    // parsed the same way before the idle main window is rendered.
    const SkinKit::SkinArchive archive(path, SkinKit::SkinParser::onlyMembersRead(
                                                 SkinKit::SkinArchive::Limits::defaults(),
                                                 SkinKit::SkinParser::Cursors::skip));
    const SkinKit::Skin skin = SkinKit::SkinParser::parse(archive, SkinKit::SkinParser::Cursors::skip);
    return SkinKit::MainWindowRenderer::render(skin, SkinKit::MainWindowState::idle(), 1, true);
}

QString SkinThumbnailCache::fileURL(const QString& hash) const
{
    return state_->store.url(hash);
}

SkinThumbnailCache::Statistics SkinThumbnailCache::statistics() const
{
    // The kept counters, plus the live memory figures and the gate's queued and running counts.
    Statistics statistics = state_->stats;
    statistics.count = state_->entries.size();
    statistics.bytes = state_->bytes;
    statistics.queued = state_->gate->waitingCount();
    statistics.running = state_->gate->runningCount();
    return statistics;
}

std::optional<SkinThumbnail> SkinThumbnailCache::cached(const QString& hash) const
{
    // A plain lookup: it neither moves the entry in the LRU order nor counts a hit.
    const auto entry = state_->entries.constFind(hash);
    if (entry == state_->entries.cend())
        return std::nullopt;
    return *entry;
}

QCoro::Task<std::optional<SkinThumbnail>> SkinThumbnailCache::thumbnail(const QString& hash,
                                                                        const QString& archivePath,
                                                                        Support::CancellationToken token)
{
    return state_->thumbnail(hash, archivePath, token);
}

QCoro::Task<std::optional<SkinThumbnail>> SkinThumbnailCache::thumbnailForFile(const QString& archivePath)
{
    return State::forFile(state_, archivePath);
}

void SkinThumbnailCache::clear()
{
    // Clears memory only; files on disk, in-flight jobs and the counters stay.
    state_->entries.clear();
    state_->order.clear();
    state_->negative.clear();
    state_->bytes = 0;
}

void SkinThumbnailCache::remove(const QString& hash)
{
    if (!SkinContentHash::isValid(hash))
        return;
    // Clears the memory entry and the remembered failure, then deletes the PNG and the failure
    // marker.
    state_->forget(hash);
    QFile::remove(state_->store.url(hash));
    QFile::remove(state_->store.markerURL(hash));
}

void SkinThumbnailCache::removeAll()
{
    clear();
    // Clearing prepared makes the next request run the store's preparation, and the sweep if
    // enabled, again.
    state_->prepared = false;
    state_->store.removeAll();
}

QCoro::Task<void> SkinThumbnailCache::sweep()
{
    return thumbnailSweep(state_->store, state_->diskLimitBytes);
}

qint64 SkinThumbnailCache::waiterCount(const QString& hash) const
{
    // Counts the callers awaiting the in-flight job for the hash, or 0 when none runs.
    const std::shared_ptr<State::Job> current = state_->inFlight.value(hash);
    return current ? current->waiters : 0;
}

QCoro::Task<std::optional<SkinThumbnail>> SkinThumbnailCache::State::forFile(std::weak_ptr<State> weak, QString path)
{
    // Hashing runs on a worker; a read failure, or the worker dropping the work, gives none.
    auto hashing = Support::runOnWorker([path]() -> std::optional<QString> {
        try {
            return SkinContentHash::hex(path);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });
    std::optional<QString> hash;
    try {
        hash = co_await std::move(hashing);
    } catch (const std::exception&) {
    }
    if (!hash)
        co_return std::nullopt;
    std::optional<QCoro::Task<std::optional<SkinThumbnail>>> asking;
    // The cache may have gone during hashing, and then the answer is none; the request goes
    // through thumbnail with an empty token, so it cannot be cancelled.
    if (const auto state = weak.lock())
        asking.emplace(state->thumbnail(*hash, path, {}));
    if (!asking)
        co_return std::nullopt;
    std::optional<SkinThumbnail> value = co_await std::move(*asking);
    co_return value;
}

} // namespace SkinLibrary
