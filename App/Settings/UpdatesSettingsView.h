// The Settings window's Updates tab: two untitled sections over the updater's values. While this
// build carries no update entries a line above them says so, "Updates are not configured in this
// build.", and the first section is disabled. The first section holds "Automatically check for updates" and
// "Automatically download and install updates" (the latter also disabled while automatic checks
// are off); the second holds "Check Now" (enabled while a check may start) and "Last checked"
// (the date, or "Never"). The view has no state: it redraws from the updater's change signals,
// and the toggles call the updater's actions without keeping their own value.
#pragma once

#include <QDateTime>
#include <QWidget>

#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace Tavlen {

class SoftwareUpdater;

class UpdatesSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit UpdatesSettingsView(SoftwareUpdater& updater, QWidget* parent = nullptr);

    // "13 Dec 2024 14:05" in the system locale: the date with an abbreviated month and the short
    // time; "Never" without a date.
    static QString lastCheckedText(const std::optional<QDateTime>& date);

private:
    void redraw();

    SoftwareUpdater& updater_;
    QLabel* notConfigured_;
    QGroupBox* settingsSection_;
    QCheckBox* autoCheck_;
    QCheckBox* autoDownload_;
    QPushButton* checkNow_;
    QLabel* lastChecked_;
};

} // namespace Tavlen
