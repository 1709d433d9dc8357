// The outputs the picker lists: This Mac first, then the server's single speakers, then its
// groups, each sorted by name in the file browser's order; with a hint while the list cannot be
// had. Only the latest refresh may change the list: refreshes overlap while they wait.
//
// Main thread: every member; refresh() suspends there.
#pragma once

#include "MusicBackendKit/MusicBackend.h"
#include "MusicBackendKit/OutputDevice.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace LibraryBrowser {

class OutputPickerModel final : public QObject {
    Q_OBJECT

public:
    OutputPickerModel(std::shared_ptr<MusicBackendKit::MusicBackend> remote,
                      std::function<QCoro::Task<bool>()> isConnected, QObject* parent = nullptr);

    static QString notConnectedHint() { return QStringLiteral("Open the Library to connect to Music Assistant."); }
    static QString listFailedHint() { return QStringLiteral("Could not list the speakers."); }

    const QList<MusicBackendKit::OutputDevice>& devices() const { return devices_; }
    const std::optional<QString>& hint() const { return hint_; }
    // Entries other than This Mac that are not groups, in order.
    QList<MusicBackendKit::OutputDevice> speakers() const;
    // Entries other than This Mac that are groups, in order.
    QList<MusicBackendKit::OutputDevice> groups() const;
    qint64 generation() const { return generation_; }

    // Lists the remote outputs again. A failure empties the list to This Mac with the error's
    // sentence as the hint; a cancellation changes nothing.
    QCoro::Task<void> refresh();
    // `selected` when the list holds it, else This Mac.
    MusicBackendKit::OutputDevice::ID reconcile(const MusicBackendKit::OutputDevice::ID& selected) const;

Q_SIGNALS:
    void devicesChanged();
    void hintChanged();

private:
    void setDevices(QList<MusicBackendKit::OutputDevice> devices);
    void setHint(std::optional<QString> hint);
    static QList<MusicBackendKit::OutputDevice> arranged(const QList<MusicBackendKit::OutputDevice>& listed);

    std::shared_ptr<MusicBackendKit::MusicBackend> remote_;
    std::function<QCoro::Task<bool>()> isConnected_;
    QList<MusicBackendKit::OutputDevice> devices_;
    std::optional<QString> hint_;
    qint64 generation_ = 0;
};

} // namespace LibraryBrowser
