/*
 * Keeps the picker's device list and hint. refresh asks isConnected, then the remote backend's
 * outputs, and writes the result through setDevices and setHint, which emit only on real changes.
 * Overlapping refreshes are ordered by generation_: each takes a new number, and only the one
 * whose number is still current may write. arranged orders a fresh listing with This Mac first,
 * then speakers, then groups.
 */
#include "LibraryBrowser/OutputPickerModel.h"

#include "Support/ErrorSentence.h"
#include "Support/CancelledError.h"
#include "Support/NameOrder.h"

#include <QPointer>
#include <QStringList>

namespace LibraryBrowser {

using MusicBackendKit::OutputDevice;

// Shows only This Mac and the not-connected hint until a refresh succeeds.
OutputPickerModel::OutputPickerModel(std::shared_ptr<MusicBackendKit::MusicBackend> remote,
                                     std::function<QCoro::Task<bool>()> isConnected, QObject* parent)
    : QObject(parent), remote_(std::move(remote)), isConnected_(std::move(isConnected)),
      devices_{OutputDevice::thisMac()}, hint_(notConnectedHint())
{
}

QList<OutputDevice> OutputPickerModel::speakers() const
{
    QList<OutputDevice> result;
    for (const OutputDevice& device : devices_)
        if (device.id != OutputDevice::thisMacID() && !device.isGroup)
            result.append(device);
    return result;
}

QList<OutputDevice> OutputPickerModel::groups() const
{
    QList<OutputDevice> result;
    for (const OutputDevice& device : devices_)
        if (device.id != OutputDevice::thisMacID() && device.isGroup)
            result.append(device);
    return result;
}

// A selection that vanished from the list falls back to This Mac rather than staying dangling.
OutputDevice::ID OutputPickerModel::reconcile(const OutputDevice::ID& selected) const
{
    for (const OutputDevice& device : devices_)
        if (device.id == selected)
            return selected;
    return OutputDevice::thisMacID();
}

void OutputPickerModel::setDevices(QList<OutputDevice> devices)
{
    // Equal lists emit nothing, so repeated identical refreshes cause no view updates.
    if (devices == devices_)
        return;
    devices_ = std::move(devices);
    Q_EMIT devicesChanged();
}

void OutputPickerModel::setHint(std::optional<QString> hint)
{
    if (hint == hint_)
        return;
    hint_ = std::move(hint);
    Q_EMIT hintChanged();
}

// Any This Mac entry the server reports is dropped, and the local one is put first.
// NameOrder::sorted answers indices into names, which map back to the devices of the same part.
QList<OutputDevice> OutputPickerModel::arranged(const QList<OutputDevice>& listed)
{
    QList<OutputDevice> speakers;
    QList<OutputDevice> groups;
    for (const OutputDevice& device : listed) {
        if (device.id == OutputDevice::thisMacID())
            continue;
        (device.isGroup ? groups : speakers).append(device);
    }
    QList<OutputDevice> result{OutputDevice::thisMac()};
    for (const QList<OutputDevice>* part : {&speakers, &groups}) {
        QStringList names;
        for (const OutputDevice& device : *part)
            names.append(device.name);
        for (int index : Support::NameOrder::sorted(names))
            result.append((*part)[index]);
    }
    return result;
}

QCoro::Task<void> OutputPickerModel::refresh()
{
    // For example, refresh A takes 1 and refresh B takes 2. When A's listing returns later, 1 !=
    // 2, so A leaves the list alone.
    const qint64 token = ++generation_;
    const QPointer<OutputPickerModel> self(this);
    // Copied into the coroutine frame so the backend outlives the suspensions even if the model is
    // destroyed meanwhile.
    const std::shared_ptr<MusicBackendKit::MusicBackend> remote = remote_;

    bool connected = false;
    try {
        auto asking = isConnected_();
        connected = co_await std::move(asking);
    } catch (...) {
        connected = false;
    }
    // The model may have been deleted while waiting, so nothing of this is touched unless self is
    // alive.
    if (!self)
        co_return;
    if (!connected) {
        if (token == generation_) {
            setDevices({OutputDevice::thisMac()});
            setHint(notConnectedHint());
        }
        co_return;
    }

    QList<OutputDevice> listed;
    std::exception_ptr failure;
    try {
        auto listing = remote->outputs({});
        listed = co_await std::move(listing);
    } catch (...) {
        failure = std::current_exception();
    }
    // Stale or orphaned listings are discarded before any error handling.
    if (!self || token != generation_)
        co_return;
    if (failure) {
        // The failure is rethrown only to test its type. A cancellation returns and keeps the
        // current list and hint.
        try {
            std::rethrow_exception(failure);
        } catch (const Support::CancelledError&) {
            co_return;
        } catch (...) {
        }
        const std::optional<QString> own = Support::errorSentence(failure);
        setDevices({OutputDevice::thisMac()});
        // An error without its own sentence, or with an empty one, shows listFailedHint.
        setHint(own && !own->isEmpty() ? *own : listFailedHint());
        co_return;
    }
    setDevices(arranged(listed));
    setHint(std::nullopt);
}

} // namespace LibraryBrowser
