/*
 * Creates the SoftwareUpdater in every case, but starts and watches it only when both build
 * entries are non-empty. refresh keeps four mirrored values in step with it and emits a signal
 * only for a value that differs.
 */
#include "Updates/Updater.h"

#include "Updates/UpdateBuildEntries.h" // generated from the CMake cache
#include "Updates/UpdatesLog.h"

#include <QCoreApplication>
#include <QPointer>

namespace Tavlen {

Updater::BuildEntries Updater::BuildEntries::ofThisBuild()
{
    // Both values come from the generated header; an entry left empty in the cache makes the build
    // unconfigured.
    return BuildEntries{QStringLiteral(TAVLEN_UPDATE_FEED_URL_VALUE), QStringLiteral(TAVLEN_UPDATE_PUBLIC_KEY_VALUE)};
}

Updater::Updater(Support::Defaults& defaults, std::shared_ptr<UpdatePrompts> prompts, QObject* parent)
    : Updater(BuildEntries::ofThisBuild(), SoftwareUpdater::Environment::production(defaults, std::move(prompts)),
              parent)
{
}

Updater::Updater(BuildEntries entries, SoftwareUpdater::Environment environment, QObject* parent)
    : QObject(parent), isConfigured_(!entries.feedURL.isEmpty() && !entries.publicKey.isEmpty())
{
    // A key that is not valid base64 becomes an empty array, which verifies nothing, rather than a
    // partly decoded key.
    const auto key = QByteArray::fromBase64Encoding(entries.publicKey.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    controller_ = std::make_unique<SoftwareUpdater>(QUrl(entries.feedURL), key ? key.decoded : QByteArray(),
                                                    std::move(environment));
    // Unconfigured, the layer is created but neither started nor observed.
    if (!isConfigured_) {
        qCInfo(lcUpdates) << "updates are not configured in this build";
        return;
    }
    controller_->start();
    SoftwareUpdater* controller = controller_.get();
    // The destructor cuts these first. controller_ is destroyed before the QObject base would drop
    // them, so a signal from a dying controller would otherwise reach this half-destroyed object.
    observations_ = {
        connect(controller, &SoftwareUpdater::canCheckForUpdatesChanged, this, &Updater::scheduleRefresh),
        connect(controller, &SoftwareUpdater::automaticallyChecksForUpdatesChanged, this, &Updater::scheduleRefresh),
        connect(controller, &SoftwareUpdater::automaticallyDownloadsUpdatesChanged, this, &Updater::scheduleRefresh),
        connect(controller, &SoftwareUpdater::lastUpdateCheckDateChanged, this, &Updater::scheduleRefresh),
    };
    // Copies the started layer's values at once, so the mirrors are right before the first change
    // report.
    refresh();
}

Updater::~Updater()
{
    for (const QMetaObject::Connection& observation : std::as_const(observations_))
        disconnect(observation);
}

void Updater::checkNow()
{
    if (isConfigured_)
        controller_->checkForUpdates();
}

void Updater::setAutomaticChecks(bool on)
{
    if (!isConfigured_)
        return;
    controller_->setAutomaticallyChecksForUpdates(on);
    // Refreshing at once lets the caller read the new setting on return, without waiting for the
    // queued refresh that the controller's own report also schedules.
    refresh();
}

void Updater::setAutomaticDownloads(bool on)
{
    if (!isConfigured_)
        return;
    controller_->setAutomaticallyDownloadsUpdates(on);
    refresh();
}

void Updater::scheduleRefresh()
{
    // Queued on the application object, so the refresh runs on a later turn of the event loop and
    // never inside the controller's emitting call. The QPointer skips it if this Updater is gone
    // by then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [wrapper = QPointer<Updater>(this)] {
            if (wrapper)
                wrapper->refresh();
        },
        Qt::QueuedConnection);
}

void Updater::refresh()
{
    // Compares before assigning: after a check that changed only the date, only
    // lastUpdateCheckDateChanged is emitted.
    const auto assign = [this](auto& mirror, auto value, void (Updater::*changed)()) {
        if (mirror == value)
            return;
        mirror = std::move(value);
        Q_EMIT(this->*changed)();
    };
    assign(canCheckForUpdates_, controller_->canCheckForUpdates(), &Updater::canCheckForUpdatesChanged);
    assign(automaticallyChecksForUpdates_, controller_->automaticallyChecksForUpdates(),
           &Updater::automaticallyChecksForUpdatesChanged);
    assign(automaticallyDownloadsUpdates_, controller_->automaticallyDownloadsUpdates(),
           &Updater::automaticallyDownloadsUpdatesChanged);
    assign(lastUpdateCheckDate_, controller_->lastUpdateCheckDate(), &Updater::lastUpdateCheckDateChanged);
}

} // namespace Tavlen
