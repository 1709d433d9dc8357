// The library grid's actions on single skins: apply, the step chain (next, previous, random),
// following the skin the player loaded, the Trash and thumbnails.
//
// The step chain: each step keeps its own completion, which the next step awaits before it runs,
// so steps run in the order they were asked for and each reads currentSkinID only after the
// previous one applied its skin. Nothing cancels the chain.
#include "SkinBrowser/SkinBrowserModel.h"

#include "SkinBrowser/FailureMessage.h"
#include "SkinBrowser/SkinBrowserFormat.h"
#include "SkinBrowser/SkinBrowserLogging.h"
#include "SkinBrowser/TrashError.h"

#include "Support/ThreadHop.h"

#include <QFile>

#include <exception>
#include <utility>

#include <sys/stat.h>

namespace SkinBrowser {

using SkinLibrary::SkinNeighborDirection;
using SkinLibrary::SkinQuery;
using SkinLibrary::SkinRecord;
using SkinLibrary::SkinStatus;

namespace {

// Settles a step's completion when the step ends, however it ends.
class SkinStepDoneGuard {
public:
    explicit SkinStepDoneGuard(Support::Completion<void> done) : done_(std::move(done)) {}
    // Runs whenever runStep's frame ends, whether by co_return or by an escaping exception, so the
    // next queued step is released even when this one bails out early.
    ~SkinStepDoneGuard() { done_.resolve(); }
    // Copying is refused so that a single guard settles the completion, and it does so once.
    SkinStepDoneGuard(const SkinStepDoneGuard&) = delete;
    SkinStepDoneGuard& operator=(const SkinStepDoneGuard&) = delete;

private:
    Support::Completion<void> done_;
};

bool skinTrashPathExists(const QString& path)
{
    struct stat status {};
    // lstat does not follow links, so a dangling link still counts as present and goes on to the
    // Trash attempt rather than being reported as not found.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

} // namespace

// Apply ------------------------------------------------------------------------------------------

bool SkinBrowserModel::canApply(const SkinRecord& record)
{
    // Only failed skins are refused: ok and partial skins can be applied.
    return record.status != SkinStatus::failed;
}

void SkinBrowserModel::apply(const SkinRecord& record)
{
    if (!canApply(record))
        return;
    // Without a skins folder no file URL can be built, so the call does nothing and currentSkinID
    // keeps its value.
    const std::optional<QString> folder = folder_();
    if (!folder)
        return;
    // Bumped before the id changes so that a path look-up started earlier loses out: skinDidLoad
    // captures serial 4, this apply makes it 5, and runSkinDidLoad then drops its answer.
    ++applySerial_;
    // Set before the player confirms the load, so a step queued right after already steps from
    // this skin.
    setCurrentSkinID(record.id);
    qCInfo(lcSkinBrowser, "apply skin %lld (%s)", static_cast<long long>(record.id),
           qUtf8Printable(SkinLibrary::rawValue(record.status)));
    applySkin_(SkinBrowserFormat::fileURL(*folder, record.primaryPath));
}

// Steps ------------------------------------------------------------------------------------------

void SkinBrowserModel::next()
{
    step(SkinNeighborDirection::next);
}

void SkinBrowserModel::previous()
{
    step(SkinNeighborDirection::previous);
}

void SkinBrowserModel::random()
{
    // No direction selects the random branch of runStepOperation.
    enqueue([](QPointer<SkinBrowserModel> model, std::shared_ptr<SkinIndexReading> reader) {
        return runStepOperation(std::move(model), std::move(reader), std::nullopt);
    });
}

void SkinBrowserModel::step(SkinNeighborDirection direction)
{
    enqueue([direction](QPointer<SkinBrowserModel> model, std::shared_ptr<SkinIndexReading> reader) {
        return runStepOperation(std::move(model), std::move(reader), direction);
    });
}

void SkinBrowserModel::enqueue(Operation operation)
{
    // Whatever step was last queued becomes this one's predecessor: for next, next, random the
    // random waits on the second next, which waits on the first.
    std::optional<Support::Completion<void>> predecessor = std::move(stepTask_);
    Support::Completion<void> done;
    // stepTask_ now holds this step's completion, so the next enqueue chains behind it even before
    // this step starts waiting.
    stepTask_ = done;
    // The task is not awaited; order comes only from the completions.
    [[maybe_unused]] QCoro::Task<void> task = runStep(std::move(predecessor), std::move(done), std::move(operation));
}

QCoro::Task<void> SkinBrowserModel::runStep(std::optional<Support::Completion<void>> predecessor,
                                            Support::Completion<void> done, Operation operation)
{
    SkinStepDoneGuard guard(std::move(done));
    QPointer<SkinBrowserModel> self(this);
    // The first step in a chain has no predecessor and runs at once.
    if (predecessor) {
        try {
            auto waiting = predecessor->wait();
            co_await std::move(waiting);
        } catch (...) {
            // The previous step ended one way or another; this one runs now.
        }
        predecessor.reset();
    }
    // The model may have been destroyed while this step was waiting its turn.
    if (!self)
        co_return;
    auto resolving = resolveReader();
    std::shared_ptr<SkinIndexReading> reader = co_await std::move(resolving);
    // With no reader the step is skipped without a log; the guard still releases the next one.
    if (!self || !reader)
        co_return;
    std::exception_ptr failure;
    try {
        auto running = operation(self, std::move(reader));
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A failure with no message is logged as cancelled; step failures are only logged and
        // never reach the user.
        const QString message = failureMessage(failure).value_or(QStringLiteral("cancelled"));
        qCCritical(lcSkinBrowser, "skin step failed: %s", qUtf8Printable(message));
    }
}

// The step operation (a direction) or the random one (none).
QCoro::Task<void> SkinBrowserModel::runStepOperation(QPointer<SkinBrowserModel> model,
                                                     std::shared_ptr<SkinIndexReading> reader,
                                                     std::optional<SkinNeighborDirection> direction)
{
    if (!model)
        co_return;
    std::optional<SkinRecord> record;
    if (direction) {
        // With no current skin the id -1 is used, which the index answers with the first skin
        // (next) or the last one (previous).
        auto asking = reader->neighbor(model->currentSkinID_.value_or(-1), *direction, SkinQuery::loadable());
        record = co_await std::move(asking);
    } else {
        auto asking = reader->randomSkin(SkinQuery::loadable());
        record = co_await std::move(asking);
    }
    // The model is checked again after the await; no loadable skin means nothing is applied. apply
    // bumps applySerial_, just as a click does.
    if (model && record)
        model->apply(*record);
}

// Following the player ---------------------------------------------------------------------------

void SkinBrowserModel::skinDidLoad(const QString& path)
{
    const std::optional<QString> folder = folder_();
    const std::optional<QString> relative =
        folder ? SkinBrowserFormat::relativePath(path, *folder) : std::optional<QString>();
    // The player loaded a file outside the skins folder, or there is no folder, so no grid skin is
    // current.
    if (!relative) {
        setCurrentSkinID(std::nullopt);
        return;
    }
    // The serial is taken now, so an apply made while the look-up runs wins over its answer.
    [[maybe_unused]] QCoro::Task<void> task = runSkinDidLoad(*relative, applySerial_);
}

QCoro::Task<void> SkinBrowserModel::runSkinDidLoad(QString relativePath, qint64 serial)
{
    QPointer<SkinBrowserModel> self(this);
    auto resolving = resolveReader();
    const std::shared_ptr<SkinIndexReading> reader = co_await std::move(resolving);
    if (!self || !reader)
        co_return;
    std::optional<SkinRecord> record;
    try {
        auto looking = reader->skinAtPath(relativePath);
        record = co_await std::move(looking);
    } catch (...) {
        // The id is cleared below, just as it is for a path the index does not hold.
        record.reset(); // a failed look-up counts as not found
    }
    // An apply since skinDidLoad has already set the id; this answer is stale.
    if (!self || applySerial_ != serial)
        co_return;
    setCurrentSkinID(record ? std::optional<qint64>(record->id) : std::nullopt);
}

// Trash ------------------------------------------------------------------------------------------

void SkinBrowserModel::systemTrash(const QString& path)
{
    if (!skinTrashPathExists(path))
        throw TrashError::notFound(path);
    QFile file(path);
    if (file.moveToTrash())
        return;
    // The file may have vanished during the attempt; that is reported as notFound, which the
    // caller treats as already gone, rather than as a failure.
    if (!skinTrashPathExists(path))
        throw TrashError::notFound(path);
    throw TrashError::failed(file.errorString());
}

void SkinBrowserModel::moveToTrash(const SkinRecord& record)
{
    // The shared_ptr held by holdWhileTrashing keeps the model alive until the trash operation
    // finishes.
    [[maybe_unused]] QCoro::Task<void> task = holdWhileTrashing(shared_from_this(), record.primaryPath, record.name);
}

QCoro::Task<void> SkinBrowserModel::holdWhileTrashing(std::shared_ptr<SkinBrowserModel> model, QString path,
                                                      QString name)
{
    auto trashing = model->moveToTrash(std::move(path), std::move(name));
    co_await std::move(trashing);
}

QCoro::Task<bool> SkinBrowserModel::moveToTrash(QString path, std::optional<QString> name)
{
    QPointer<SkinBrowserModel> self(this);
    const std::shared_ptr<SkinThumbnailProviding> thumbnails = thumbnails_;
    // With no name the last path component is shown, for example "Blue.wsz" for "themes/Blue.wsz".
    const QString displayName = name ? *name : path.section(QLatin1Char('/'), -1);
    const std::optional<QString> folder = folder_();
    if (!folder)
        co_return false;
    const QString file = SkinBrowserFormat::fileURL(*folder, path);
    // A path whose file URL does not map back under the folder is refused before anything is
    // touched.
    if (!SkinBrowserFormat::relativePath(file, *folder)) {
        setTrashError(QStringLiteral("\u201C") + displayName + QStringLiteral("\u201D is not in the skins folder."));
        co_return false;
    }

    auto resolving = resolveReader();
    const std::shared_ptr<SkinIndexReading> reader = co_await std::move(resolving);
    if (!self || !reader)
        co_return false;

    // A slow mount never blocks the main thread.
    std::exception_ptr moveFailure;
    try {
        // The remover is copied into the job, so the worker never reads the model's members.
        auto removing = Support::runOnWorker([remove = removeFile_, file] { remove(file); });
        co_await std::move(removing);
    } catch (const TrashError& error) {
        // A file that is already gone counts as moved: the index row is still dropped below.
        if (error.kind == TrashError::Kind::notFound)
            qCInfo(lcSkinBrowser, "trash: file already gone, dropping it from the index");
        else
            moveFailure = std::current_exception();
    } catch (...) {
        moveFailure = std::current_exception();
    }
    if (moveFailure) {
        const std::optional<QString> message = failureMessage(moveFailure);
        // A failure without a message, or a model that is gone, leaves no error text; the answer
        // is false either way.
        if (self && message)
            setTrashError(QStringLiteral("Couldn\u2019t move \u201C") + displayName +
                          QStringLiteral("\u201D to the Trash. ") + *message);
        co_return false;
    }

    // The file is gone from the folder: from here on the answer is true.
    std::exception_ptr indexFailure;
    std::optional<QString> lostHash;
    try {
        auto dropping = reader->removeFile(path);
        lostHash = co_await std::move(dropping);
    } catch (...) {
        indexFailure = std::current_exception();
    }
    // A hash comes back only when the skin lost its last file, and only then is its thumbnail
    // dropped; a failed index update skips this step.
    if (!indexFailure && lostHash && thumbnails) {
        auto forgetting = thumbnails->remove(*lostHash);
        co_await std::move(forgetting);
    }
    // The file has left the folder, so the answer is true even when the model is gone.
    if (!self)
        co_return true;
    if (indexFailure) {
        if (const std::optional<QString> message = failureMessage(indexFailure))
            setTrashError(QStringLiteral("\u201C") + displayName +
                          QStringLiteral("\u201D was moved to the Trash, but the index could not be updated. ") +
                          *message);
    }
    // Rows are removed from the grid even when the index update failed, because the file is gone.
    removeItemsWithPath(path);
    indexDidChange();
    Q_EMIT trashed();
    co_return true;
}

// Thumbnails -------------------------------------------------------------------------------------

QCoro::Task<std::optional<QImage>> SkinBrowserModel::thumbnail(SkinRecord record, Support::CancellationToken token)
{
    const std::optional<QString> folder = folder_();
    // No folder or no provider means no thumbnail, and the provider is never asked.
    if (!folder || !thumbnails_)
        co_return std::nullopt;
    const std::shared_ptr<SkinThumbnailProviding> thumbnails = thumbnails_;
    const QString path = SkinBrowserFormat::fileURL(*folder, record.primaryPath);
    auto asking = thumbnails->thumbnail(std::move(record), path, std::move(token));
    co_return co_await std::move(asking);
}

} // namespace SkinBrowser
