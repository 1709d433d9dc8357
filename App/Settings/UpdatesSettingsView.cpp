/*
 * Builds the Updates tab over one SoftwareUpdater and keeps no copy of its values. The constructor
 * makes the widgets and lays them out. It sends each click straight to the updater, connects four
 * updater change signals to redraw, and calls redraw once so the first paint already matches the
 * updater. redraw is the only place that writes the widgets' state, and it reads every value
 * afresh, so calling it twice in a row changes nothing.
 */
#include "UpdatesSettingsView.h"

#include "Updates/SoftwareUpdater.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tavlen {

// Members are built in their header order. settingsSection_ comes before the two check boxes, so
// it already exists when they are given it as parent. The button and the two labels get their
// parent only when a layout adds them.
UpdatesSettingsView::UpdatesSettingsView(SoftwareUpdater& updater, QWidget* parent)
    : QWidget(parent),
      updater_(updater),
      notConfigured_(new QLabel(QStringLiteral("Updates are not configured in this build."))),
      settingsSection_(new QGroupBox(this)),
      autoCheck_(new QCheckBox(QStringLiteral("Automatically check for updates"), settingsSection_)),
      autoDownload_(new QCheckBox(QStringLiteral("Automatically download and install updates"), settingsSection_)),
      checkNow_(new QPushButton(QStringLiteral("Check Now"))),
      lastChecked_(new QLabel)
{
    // Stable object names let these widgets be found by name without holding the pointers.
    autoCheck_->setObjectName(QStringLiteral("updates.autoCheck"));
    autoDownload_->setObjectName(QStringLiteral("updates.autoDownload"));
    checkNow_->setObjectName(QStringLiteral("updates.checkNow"));
    // Plain text, so the formatted date is shown as written and never read as markup.
    lastChecked_->setTextFormat(Qt::PlainText);
    notConfigured_->setObjectName(QStringLiteral("updates.notConfigured"));
    // Wrapping lets the notice break over lines instead of widening the tab.
    notConfigured_->setWordWrap(true);

    auto* settingsLayout = new QVBoxLayout(settingsSection_);
    settingsLayout->addWidget(autoCheck_);
    settingsLayout->addWidget(autoDownload_);

    auto* actionsSection = new QGroupBox(this);
    auto* actionsLayout = new QFormLayout(actionsSection);
    // A row with a single widget spans both form columns, so the button sits above the labelled
    // row.
    actionsLayout->addRow(checkNow_);
    actionsLayout->addRow(QStringLiteral("Last checked"), lastChecked_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notConfigured_);
    layout->addWidget(settingsSection_);
    layout->addWidget(actionsSection);
    // The stretch keeps the sections at the top when the tab is taller than they need.
    layout->addStretch();

    // clicked, not toggled: a redraw sets the boxes without calling back.
    connect(autoCheck_, &QCheckBox::clicked, this, [this](bool on) {
        // The redraw right after the setter brings the boxes back to the updater's value even when
        // the setter emits nothing. For example, turning automatic checks off disables the
        // download box at once.
        updater_.setAutomaticallyChecksForUpdates(on);
        redraw();
    });
    connect(autoDownload_, &QCheckBox::clicked, this, [this](bool on) {
        updater_.setAutomaticallyDownloadsUpdates(on);
        redraw();
    });
    // No redraw here: the button's enabled state comes back through canCheckForUpdatesChanged.
    connect(checkNow_, &QPushButton::clicked, this, [this] { updater_.checkForUpdates(); });

    // All four signals share the one slot, because redraw rebuilds everything regardless of which
    // value moved.
    for (auto changed : {&SoftwareUpdater::canCheckForUpdatesChanged, &SoftwareUpdater::automaticallyChecksForUpdatesChanged,
                         &SoftwareUpdater::automaticallyDownloadsUpdatesChanged,
                         &SoftwareUpdater::lastUpdateCheckDateChanged})
        connect(&updater_, changed, this, &UpdatesSettingsView::redraw);
    // The first redraw fills the widgets before any signal arrives.
    redraw();
}

QString UpdatesSettingsView::lastCheckedText(const std::optional<QDateTime>& date)
{
    // An empty optional means no check has ever run.
    if (!date)
        return QStringLiteral("Never");
    const QLocale locale = QLocale::system();
    // The stored date is converted to local time first. The date part uses a fixed day-month-year
    // pattern with the locale's month abbreviation, while the time uses the locale's short format,
    // so a 12-hour or 24-hour clock follows the system.
    const QDateTime local = date->toLocalTime();
    return QStringLiteral("%1 %2").arg(locale.toString(local.date(), QStringLiteral("d MMM yyyy")),
                                       locale.toString(local.time(), QLocale::ShortFormat));
}

void UpdatesSettingsView::redraw()
{
    notConfigured_->setVisible(!updater_.isConfigured());
    // The section is disabled, not hidden, so its boxes still show the stored values while there
    // is nothing to configure.
    settingsSection_->setEnabled(updater_.isConfigured());
    // setChecked does not emit clicked, so writing the boxes here never calls back into the
    // updater.
    autoCheck_->setChecked(updater_.automaticallyChecksForUpdates());
    autoDownload_->setChecked(updater_.automaticallyDownloadsUpdates());
    autoDownload_->setEnabled(updater_.automaticallyChecksForUpdates());
    // The updater alone decides whether a check may start, for example none while one is already
    // running.
    checkNow_->setEnabled(updater_.canCheckForUpdates());
    lastChecked_->setText(lastCheckedText(updater_.lastUpdateCheckDate()));
}

} // namespace Tavlen
