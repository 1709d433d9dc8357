/*
 * Keeps the folder settings' state in step with the stored folder, the index cache and the
 * backend. Each action updates the stored path, the cache file and the error at once on the main
 * thread, then starts a backend call as a detached task that registers a completion in pending_;
 * waitForPending drains those in start order. A separate task, tied to the subscription's token,
 * copies each status the backend publishes into the model until the token is cancelled, the stream
 * ends or the model is gone.
 */
#include "FolderBackendKit/FolderSettingsModel.h"

#include "FolderBackendKit/FolderBackend.h"
#include "FolderBackendKit/FolderIndexCache.h"
#include "Support/CancelledError.h"
#include "Support/Defaults.h"
#include "Support/UserFacingError.h"

#include <QDir>
#include <QPointer>

namespace FolderBackendKit {

using Support::CancellationToken;
using Support::CancelledError;
using Support::SharedCompletion;

namespace {

QCoro::Task<void> settingsFollowStatus(std::shared_ptr<FolderBackend> backend, QPointer<FolderSettingsModel> model,
                                       CancellationToken token,
                                       std::function<void(FolderSettingsModel&, const FolderIndexStatus&)> apply)
{
    // The channel is taken once per subscription; each loop waits for the next status until the
    // token is cancelled.
    Support::Channel<FolderIndexStatus> statuses = backend->statusUpdates();
    for (;;) {
        std::optional<FolderIndexStatus> next;
        try {
            auto taking = statuses.next(token);
            next = co_await std::move(taking);
        } catch (const CancelledError&) {
            co_return;
        }
        // The stream has ended or the model was destroyed while waiting: the task stops instead of
        // touching a dead model.
        if (!next || !model)
            co_return;
        apply(*model, *next);
    }
}

QCoro::Task<void> settingsRunBackendCall(std::shared_ptr<FolderBackend> backend, QPointer<FolderSettingsModel> model,
                                         std::function<QCoro::Task<void>(FolderBackend&)> call,
                                         std::function<void(FolderSettingsModel&, const std::exception_ptr&)> fail,
                                         SharedCompletion<void> done)
{
    // Any exception, not only std::exception, is captured here, so the detached task itself never
    // throws.
    std::exception_ptr failure;
    try {
        auto running = call(*backend);
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && model)
        fail(*model, failure);
    // The completion is resolved on success and failure alike, so waitForPending never waits
    // forever on a finished call.
    done.resolve();
}

} // namespace

FolderSettingsModel::FolderSettingsModel(std::shared_ptr<FolderBackend> backend, Support::Defaults& defaults,
                                         QString cacheDirectory, QObject* parent)
    : QObject(parent)
    , backend_(std::move(backend))
    , defaults_(defaults)
    , cacheDirectory_(std::move(cacheDirectory))
    , folderURL_(FolderBackend::storedFolder(defaults))
{
}

FolderSettingsModel::~FolderSettingsModel()
{
    // The subscription holds the backend: let it go now, not at the next status.
    if (subscription_)
        subscription_->cancel();
}

QString FolderSettingsModel::pathText() const
{
    return folderURL_ ? *folderURL_ : QStringLiteral("No folder chosen");
}

QString FolderSettingsModel::statusText() const
{
    switch (status_.kind) {
    case FolderIndexStatus::Case::notConnected:
        return QStringLiteral("Not indexed");
    case FolderIndexStatus::Case::failed:
        return status_.message;
    case FolderIndexStatus::Case::ready:
        return status_.summary ? status_.summary->text() : QString();
    case FolderIndexStatus::Case::indexing:
        if (status_.summary)
            return QStringLiteral("Updating\u2026 (") + status_.summary->text() + u')';
        return QStringLiteral("Indexing\u2026");
    }
    return {};
}

bool FolderSettingsModel::holdsIndex() const
{
    if (!folderURL_)
        return false;
    if (status_.summary)
        return true;
    // With no summary from the backend, only the cache file on disk shows whether an index exists.
    return FolderIndexCache::exists(*folderURL_, cacheDirectory_);
}

void FolderSettingsModel::appeared()
{
    // A second appeared() without disappeared() cancels the running subscription first, so only
    // one task applies statuses.
    if (subscription_)
        subscription_->cancel();
    subscription_.emplace();
    // The task is started and not awaited; it keeps running until its token is cancelled.
    settingsFollowStatus(backend_, QPointer(this), subscription_->token(),
                         [](FolderSettingsModel& model, const FolderIndexStatus& status) { model.setStatus(status); });
    if (hasFolder())
        connectBackend(false);
}

void FolderSettingsModel::disappeared()
{
    if (subscription_)
        subscription_->cancel();
    subscription_.reset();
}

void FolderSettingsModel::choose(const QString& path)
{
    // Paths are compared after QDir::cleanPath, so "/Music/" and "/Music" count as one folder and
    // its cache file is kept.
    if (folderURL_ && QDir::cleanPath(*folderURL_) != QDir::cleanPath(path))
        FolderIndexCache::remove(*folderURL_, cacheDirectory_);
    defaults_.set(FolderBackend::folderDefaultsKey(), path);
    setFolderURL(path);
    setErrorMessage(std::nullopt);
    // After a choice the backend is always disconnected before connecting; appeared() connects
    // without disconnecting.
    connectBackend(true);
}

void FolderSettingsModel::clear()
{
    if (folderURL_)
        FolderIndexCache::remove(*folderURL_, cacheDirectory_);
    defaults_.remove(FolderBackend::folderDefaultsKey());
    setFolderURL(std::nullopt);
    setErrorMessage(std::nullopt);
    // A failed disconnect is ignored: the folder is already forgotten in the model and the
    // defaults, so there is no message to show.
    settingsRunBackendCall(
        backend_, QPointer(this), [](FolderBackend& backend) { return backend.disconnect({}); },
        [](FolderSettingsModel&, const std::exception_ptr&) {}, startPending());
}

void FolderSettingsModel::reindex()
{
    settingsRunBackendCall(
        backend_, QPointer(this), [](FolderBackend& backend) { return backend.reindex({}); },
        [](FolderSettingsModel& model, const std::exception_ptr& error) { model.show(error); }, startPending());
}

void FolderSettingsModel::connectBackend(bool disconnectFirst)
{
    settingsRunBackendCall(
        backend_, QPointer(this),
        [disconnectFirst](FolderBackend& backend) -> QCoro::Task<void> {
            if (disconnectFirst) {
                auto disconnecting = backend.disconnect({});
                co_await std::move(disconnecting);
            }
            auto connecting = backend.connect({});
            co_await std::move(connecting);
        },
        [](FolderSettingsModel& model, const std::exception_ptr& error) { model.show(error); }, startPending());
}

SharedCompletion<void> FolderSettingsModel::startPending()
{
    // The completion is registered before the task starts, so a waitForPending already running
    // will see it.
    SharedCompletion<void> done;
    pending_.push_back(done);
    return done;
}

QCoro::Task<void> FolderSettingsModel::waitForPending()
{
    QPointer self(this);
    // Each completion is popped before it is awaited and the deque is read again afterwards, so
    // tasks started during the wait are awaited too; the QPointer stops the loop if the model is
    // destroyed meanwhile.
    while (self && !pending_.empty()) {
        const SharedCompletion<void> first = pending_.front();
        pending_.pop_front();
        auto waiting = first.wait();
        co_await std::move(waiting);
    }
}

void FolderSettingsModel::show(const std::exception_ptr& error)
{
    // A cancellation, or any exception not derived from std::exception, leaves the current message
    // unchanged.
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError&) {
    } catch (const Support::UserFacingError& e) {
        setErrorMessage(e.description());
    } catch (const std::exception& e) {
        setErrorMessage(QString::fromUtf8(e.what()));
    } catch (...) {
    }
}

void FolderSettingsModel::setFolderURL(std::optional<QString> folder)
{
    if (folder == folderURL_)
        return;
    folderURL_ = std::move(folder);
    Q_EMIT folderURLChanged();
}

void FolderSettingsModel::setStatus(const FolderIndexStatus& status)
{
    if (status == status_)
        return;
    status_ = status;
    Q_EMIT statusChanged();
}

void FolderSettingsModel::setErrorMessage(std::optional<QString> message)
{
    if (message == errorMessage_)
        return;
    errorMessage_ = std::move(message);
    Q_EMIT errorMessageChanged();
}

} // namespace FolderBackendKit
