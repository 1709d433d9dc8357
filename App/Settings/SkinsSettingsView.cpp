/*
 * Shows and drives the Skins tab: it builds the folder, index and Skin Museum sections once, then
 * redraw sets every text, visibility and enabled state from the skin library model and the
 * defaults. redraw runs at construction, on each listed model signal, on a change of the NSFW key,
 * and whenever the local reset confirmation flips. Buttons only call model commands or flip that
 * confirmation flag, and the view never updates its widgets directly from a click. The only value
 * the view writes itself is the NSFW preference.
 */
#include "Settings/SkinsSettingsView.h"

#include "Widgets/LibraryStyle.h"
#include "Widgets/ProgressView.h"
#include "Settings/PathLabel.h"
#include "Settings/SettingsRules.h"
#include "Settings/SettingsSection.h"
#include "Controllers/SkinBrowsers.h"
#include "Controllers/SkinLibraryModel.h"
#include "UpdatesSettingsView.h"

#include "Support/Defaults.h"

#include <QCheckBox>
#include <algorithm>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tavlen {

SkinsSettingsView::SkinsSettingsView(SkinLibraryModel& model, Support::Defaults& defaults, QWidget* parent)
    : QWidget(parent), model_(model), defaults_(defaults)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Folder
    auto* folderSection = new SettingsSection(tr("Folder"), this);
    layout->addWidget(folderSection);
    // Created without a parent; hbox's layout adopts it into the row.
    folder_ = new PathLabel;
    folder_->setObjectName(QStringLiteral("skins.folder"));
    folder_->setAccessibleName(tr("Skins folder"));
    folderSection->addRow(SettingsSection::hbox({SettingsSection::label(tr("Skins folder")), folder_}));
    auto* choose = new QPushButton(tr("Choose\u2026"));
    choose->setObjectName(QStringLiteral("skins.choose"));
    connect(choose, &QPushButton::clicked, this, [this] { model_.chooseFolder(); });
    // The trailing null becomes a stretch that keeps the button at the left.
    folderSection->addRow(SettingsSection::hbox({choose, nullptr}));

    // Index
    auto* index = new SettingsSection(tr("Index"), this);
    layout->addWidget(index);
    counts_ = SettingsSection::label(QString());
    counts_->setObjectName(QStringLiteral("skins.counts"));
    index->addRow(counts_);
    status_ = SettingsSection::label(QString());
    status_->setObjectName(QStringLiteral("skinsStatusLine"));
    LibraryStyle::makeSecondaryCaption(*status_);
    index->addRow(status_);
    lastScan_ = SettingsSection::label(QString());
    lastScan_->setObjectName(QStringLiteral("skinsLastScan"));
    // The whole row is kept, so hiding it also hides its "Last scan" caption.
    lastScanRow_ = index->addRow(SettingsSection::hbox({SettingsSection::label(tr("Last scan")), nullptr, lastScan_}));
    bar_ = new QProgressBar;
    bar_->setObjectName(QStringLiteral("skinsProgressBar"));
    // A range of 0 to 1000 gives the bar per-mille steps for the model's fraction.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    index->addRow(bar_);
    // The spinner stands in for the bar when the model reports indexing without a known fraction.
    spinner_ = new ProgressView(ProgressView::Size::small);
    spinner_->setObjectName(QStringLiteral("skinsProgressIndicator"));
    index->addRow(spinner_);
    progressText_ = SettingsSection::label(QString());
    progressText_->setObjectName(QStringLiteral("skinsProgressText"));
    LibraryStyle::makeSecondaryCaption(*progressText_);
    index->addRow(progressText_);

    scan_ = new QPushButton(tr("Scan"));
    scan_->setObjectName(QStringLiteral("skins.scan"));
    connect(scan_, &QPushButton::clicked, this, [this] { model_.scan(false); });
    rescanAll_ = new QPushButton(tr("Rescan All"));
    rescanAll_->setObjectName(QStringLiteral("skinsRescanAll"));
    connect(rescanAll_, &QPushButton::clicked, this, [this] { model_.scan(true); });
    cancel_ = new QPushButton(tr("Cancel"));
    cancel_->setObjectName(QStringLiteral("skinsCancel"));
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.cancelScan(); });
    resetIndex_ = new QPushButton(tr("Reset Index\u2026"));
    resetIndex_->setObjectName(QStringLiteral("skinsResetIndex"));
    // The first step only shows the confirmation, and the index is untouched until Reset is
    // pressed.
    connect(resetIndex_, &QPushButton::clicked, this, [this] { setConfirmingReset(true); });
    confirmText_ = SettingsSection::label(tr("Delete the index?"));
    LibraryStyle::makeSecondaryCaption(*confirmText_);
    reset_ = new QPushButton(tr("Reset"));
    reset_->setObjectName(QStringLiteral("skins.reset"));
    connect(reset_, &QPushButton::clicked, this, [this] {
        // The confirmation is closed first, so the row is back to Reset Index… whatever the model
        // call then signals.
        setConfirmingReset(false);
        model_.resetIndex();
    });
    keep_ = new QPushButton(tr("Keep"));
    keep_->setObjectName(QStringLiteral("skinsKeep"));
    connect(keep_, &QPushButton::clicked, this, [this] { setConfirmingReset(false); });
    // The scan commands sit at the left and the reset controls at the right, with a stretch
    // between them.
    index->addRow(
        SettingsSection::hbox({scan_, rescanAll_, cancel_, nullptr, resetIndex_, confirmText_, reset_, keep_}));
    // The error line wraps, because a message can be long, and is red.
    error_ = SettingsSection::label(QString(), nullptr, true);
    error_->setObjectName(QStringLiteral("skinsErrorLine"));
    SettingsSection::setRed(*error_, true);
    index->addRow(error_);
    index->setFooter(tr("Skins are indexed in the background; only new or changed files are read again."));

    // Skin Museum
    museum_ = new SettingsSection(tr("Skin Museum"), this);
    layout->addWidget(museum_);
    nsfw_ = new QCheckBox(tr("Show NSFW skins from the Skin Museum"));
    nsfw_->setObjectName(QStringLiteral("skins.museum.nsfw"));
    // clicked fires only on a user toggle, not on setChecked, so redraw's own setChecked never
    // writes the key back.
    connect(nsfw_, &QCheckBox::clicked, this, [this](bool on) {
        defaults_.set(SkinBrowsers::museumShowsNSFWKey(), on);
        redraw();
    });
    museum_->addRow(nsfw_);
    layout->addStretch(1);

    // Each of these model signals causes a full redraw rather than an update of a single widget.
    for (auto signal : {&SkinLibraryModel::folderPathChanged, &SkinLibraryModel::countsChanged,
                        &SkinLibraryModel::lastScanChanged, &SkinLibraryModel::progressChanged,
                        &SkinLibraryModel::errorMessageChanged, &SkinLibraryModel::isIndexingChanged})
        connect(&model_, signal, this, &SkinsSettingsView::redraw);
    // Covers the key being changed elsewhere, so the checkbox follows the stored value.
    connect(&defaults_, &Support::Defaults::changed, this, [this](const QString& key) {
        if (key == SkinBrowsers::museumShowsNSFWKey())
            redraw();
    });
    // Fills every widget from the model before the view is first shown.
    redraw();
}

void SkinsSettingsView::setConfirmingReset(bool confirming)
{
    confirmingReset_ = confirming;
    redraw();
}

void SkinsSettingsView::redraw()
{
    const std::optional<QString>& folder = model_.folderPath();
    // With no folder, a placeholder is shown in the secondary colour. With a folder, the palette
    // is reset to the default.
    folder_->setPath(folder.value_or(tr("No folder chosen")));
    SettingsSection::setSecondary(*folder_, !folder.has_value());

    SettingsSection::setText(*counts_, model_.countsText());
    const std::optional<QString> status = model_.statusText();
    SettingsSection::setText(*status_, status.value_or(QString()));
    status_->setVisible(status.has_value());
    const std::optional<QDateTime>& lastScan = model_.lastScan();
    // The last scan is formatted with the Updates tab's formatter, in local time.
    SettingsSection::setText(*lastScan_, lastScan ? UpdatesSettingsView::lastCheckedText(lastScan->toLocalTime()) : QString());
    lastScanRow_->setVisible(lastScan.has_value());

    const bool indexing = model_.isIndexing();
    const std::optional<double> fraction = model_.progressFraction();
    // During indexing, either the bar (fraction known) or the spinner (no fraction) shows, never
    // both. When idle, neither shows.
    bar_->setVisible(indexing && fraction.has_value());
    if (fraction)
        bar_->setValue(int(std::clamp(*fraction, 0.0, 1.0) * 1000.0 + 0.5));
    spinner_->setVisible(indexing && !fraction.has_value());
    const std::optional<QString> progress = model_.progressText();
    SettingsSection::setText(*progressText_, progress.value_or(QString()));
    progressText_->setVisible(indexing && progress.has_value());

    // While indexing, Cancel replaces Scan and Rescan All. Without a folder, the two scan buttons
    // stay visible but disabled.
    scan_->setVisible(!indexing);
    rescanAll_->setVisible(!indexing);
    scan_->setEnabled(folder.has_value());
    rescanAll_->setEnabled(folder.has_value());
    cancel_->setVisible(indexing);
    resetIndex_->setVisible(!confirmingReset_);
    // While indexing, Reset Index… stays visible but cannot be pressed.
    resetIndex_->setEnabled(!indexing);
    confirmText_->setVisible(confirmingReset_);
    reset_->setVisible(confirmingReset_);
    keep_->setVisible(confirmingReset_);

    const std::optional<QString>& error = model_.errorMessage();
    SettingsSection::setText(*error_, error.value_or(QString()));
    error_->setVisible(error.has_value());

    // The museum footer depends on whether a folder is set.
    museum_->setFooter(SettingsRules::museumFooter(folder));
    // An absent or non-boolean value reads as off.
    const bool shows = defaults_.boolValue(SkinBrowsers::museumShowsNSFWKey()).valueOr(false);
    // Only touched when it differs, so a redraw does not toggle the box needlessly.
    if (nsfw_->isChecked() != shows)
        nsfw_->setChecked(shows);
}

} // namespace Tavlen
