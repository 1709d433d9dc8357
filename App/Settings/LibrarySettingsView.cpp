/*
 * Builds the Library tab's Source, Music Folder and Index sections and keeps them in step with the
 * source controller, the fallback controller, the optional selection controller, the folder model
 * and the defaults. Model signals call redrawSources or redrawFolder at once. Radio-button texts
 * go through scheduleLabels, which folds any number of signals in one event-loop turn into a
 * single refreshLabels. The folder model is told appeared() once the tab has really been shown,
 * and disappeared() when the program hides it or it is destroyed. Clearing a folder that holds an
 * index first asks in a window-modal box.
 */
#include "Settings/LibrarySettingsView.h"

#include "Widgets/DialogFit.h"
#include "Widgets/LibraryStyle.h"
#include "Widgets/PlainMarkup.h"
#include "Widgets/ProgressView.h"
#include "Settings/ChooseMusicFolder.h"
#include "Settings/PathLabel.h"
#include "Settings/SettingsRules.h"
#include "Settings/SettingsSection.h"

#include "FolderBackendKit/FolderSettingsModel.h"
#include "LibraryBrowser/FallbackText.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "Support/Defaults.h"

#include <QButtonGroup>
#include <QHideEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace Tavlen {

namespace {

// The "Choose…" task: holds the long-lived panel service and the model by QPointer, touches no
// widget.
QCoro::Task<void> libraryTabChooseFolder(PanelService& panels, QPointer<FolderBackendKit::FolderSettingsModel> model,
                                         std::optional<QString> start)
{
    // The model may be gone by the time the panel closes; the QPointer check then drops the
    // answer, and a cancel leaves the folder as it was.
    auto choosing = chooseMusicFolder(panels, std::move(start));
    const std::optional<QString> chosen = co_await std::move(choosing);
    if (chosen && model)
        model->choose(*chosen);
}

} // namespace

LibrarySettingsView::LibrarySettingsView(FolderBackendKit::FolderSettingsModel& model,
                                         LibraryBrowser::LibrarySourceController& sources,
                                         LibraryBrowser::LibraryFallbackController& fallback,
                                         MusicAssistantKit::MusicAssistantSelectionController* selection,
                                         PanelService& panels, Support::Defaults& defaults, QWidget* parent)
    : QWidget(parent), model_(model), sources_(sources), fallback_(fallback), selection_(selection), panels_(panels),
      defaults_(defaults)
{
    // The builders reach this layout through layout(), so it must exist before them; the order of
    // their calls is the order on screen.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildSourceSection();
    buildFolderSection();
    buildIndexSection();
    layout->addStretch(1);

    connect(&sources_, &LibraryBrowser::LibrarySourceController::preferredIDChanged, this, [this] {
        redrawSources();
        scheduleLabels();
    });
    connect(&fallback_, &LibraryBrowser::LibraryFallbackController::statusChanged, this, [this] {
        redrawSources();
        scheduleLabels();
    });
    // selection_ may be null; then this signal is never watched and redrawSources never shows a
    // reason line.
    if (selection_) {
        connect(selection_, &MusicAssistantKit::MusicAssistantSelectionController::statusTextChanged, this, [this] {
            redrawSources();
            scheduleLabels();
        });
    }
    connect(&model_, &FolderBackendKit::FolderSettingsModel::folderURLChanged, this, [this] {
        redrawFolder();
        scheduleLabels();
    });
    connect(&model_, &FolderBackendKit::FolderSettingsModel::statusChanged, this, [this] {
        redrawFolder();
        scheduleLabels();
    });
    // An error change only touches the Index section's error line, so it schedules no label
    // refresh.
    connect(&model_, &FolderBackendKit::FolderSettingsModel::errorMessageChanged, this, &LibrarySettingsView::redrawFolder);
    connect(&defaults_, &Support::Defaults::changed, this, &LibrarySettingsView::scheduleLabels);

    // Labels are refreshed directly here rather than scheduled, so the buttons have text before
    // the first show.
    refreshLabels();
    redrawSources();
    redrawFolder();
}

LibrarySettingsView::~LibrarySettingsView()
{
    // A view destroyed while appeared still balances appeared() with disappeared().
    leave();
}

void LibrarySettingsView::buildSourceSection()
{
    auto* section = new SettingsSection(tr("Source"), this);
    layout()->addWidget(section);

    picker_ = new QWidget;
    picker_->setObjectName(QStringLiteral("library.source"));
    picker_->setAccessibleName(tr("Library source"));
    auto* pickerLayout = new QVBoxLayout(picker_);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerGroup_ = new QButtonGroup(picker_);
    pickerGroup_->setExclusive(true);
    const QList<LibraryBrowser::LibrarySource>& list = sources_.sources();
    // Button IDs are indices into sources_.sources() as it stands at this moment; the click
    // handler and the redraws later look sources up by these indices, so they rely on the list
    // keeping its order and size.
    for (int index = 0; index < list.size(); ++index) {
        auto* button = new QRadioButton(picker_);
        button->setProperty("sourceID", list.at(index).id);
        pickerGroup_->addButton(button, index);
        pickerLayout->addWidget(button);
    }
    // A click only asks the fallback controller; the checked button then follows preferredID.
    connect(pickerGroup_, &QButtonGroup::idClicked, this, [this](int index) {
        const QList<LibraryBrowser::LibrarySource>& all = sources_.sources();
        if (index >= 0 && index < all.size())
            fallback_.userSelected(all.at(index).id);
        // redrawSources at once sets the check back to match preferredID, so a click the fallback
        // controller does not take leaves the previous source checked.
        redrawSources();
    });
    section->addRow(picker_);

    reason_ = SettingsSection::label(QString(), nullptr, true);
    reason_->setObjectName(QStringLiteral("library.maReason"));
    LibraryStyle::makeSecondaryCaption(*reason_);
    section->addRow(reason_);

    summary_ = SettingsSection::label(QString(), nullptr, true);
    summary_->setObjectName(QStringLiteral("library.sourceStatus"));
    LibraryStyle::makeSecondaryCaption(*summary_);
    auto* retry = new QPushButton(tr("Retry Now"));
    retry->setObjectName(QStringLiteral("library.sourceRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { fallback_.retryNow(); });
    summaryRow_ = SettingsSection::hbox({summary_, nullptr, retry});
    section->addRow(summaryRow_);

    section->setFooter(tr("The Library window browses this source. Playback continues when you switch."));
}

void LibrarySettingsView::buildFolderSection()
{
    auto* section = new SettingsSection(tr("Music Folder"), this);
    layout()->addWidget(section);

    folder_ = new PathLabel;
    folder_->setObjectName(QStringLiteral("library.folder"));
    folder_->setAccessibleName(tr("Folder"));
    section->addRow(SettingsSection::hbox({SettingsSection::label(tr("Folder")), folder_}));

    auto* choose = new QPushButton(tr("Choose\u2026"));
    choose->setObjectName(QStringLiteral("library.choose"));
    connect(choose, &QPushButton::clicked, this, &LibrarySettingsView::chooseFolder);
    clear_ = new QPushButton(tr("Clear"));
    clear_->setObjectName(QStringLiteral("library.clear"));
    connect(clear_, &QPushButton::clicked, this, &LibrarySettingsView::clearFolder);
    QWidget* buttons = SettingsSection::hbox({choose, clear_});
    // The trailing stretch keeps both buttons at their natural width on the left; the cast relies
    // on hbox giving the widget a QHBoxLayout.
    qobject_cast<QHBoxLayout*>(buttons->layout())->addStretch(1);
    section->addRow(buttons);

    section->setFooter(tr("Organize it as Artist/Album/Track. Singles can sit directly in the artist's folder; discs "
                          "as \"Disc 1\", \"Disc 2\" subfolders."));
}

void LibrarySettingsView::buildIndexSection()
{
    auto* section = new SettingsSection(tr("Index"), this);
    layout()->addWidget(section);

    status_ = SettingsSection::label(QString(), nullptr, true);
    status_->setObjectName(QStringLiteral("library.status"));
    indexing_ = new ProgressView(ProgressView::Size::small);
    indexing_->setObjectName(QStringLiteral("libraryIndexingIndicator"));
    QWidget* statusRow = SettingsSection::hbox({status_, indexing_});
    qobject_cast<QHBoxLayout*>(statusRow->layout())->addStretch(1);
    section->addRow(statusRow);

    reindex_ = new QPushButton(tr("Reindex"));
    reindex_->setObjectName(QStringLiteral("library.reindex"));
    connect(reindex_, &QPushButton::clicked, this, [this] { model_.reindex(); });
    QWidget* reindexRow = SettingsSection::hbox({reindex_});
    qobject_cast<QHBoxLayout*>(reindexRow->layout())->addStretch(1);
    section->addRow(reindexRow);

    error_ = SettingsSection::label(QString(), nullptr, true);
    error_->setObjectName(QStringLiteral("libraryErrorLine"));
    SettingsSection::setRed(*error_, true);
    section->addRow(error_);
}

void LibrarySettingsView::redrawSources()
{
    const QList<LibraryBrowser::LibrarySource>& list = sources_.sources();
    for (int index = 0; index < list.size(); ++index) {
        QAbstractButton* button = pickerGroup_->button(index);
        // Only buttons whose state differs are touched. For example, with two sources and
        // preferredID naming the second, the first ends unchecked and the second checked.
        const bool preferred = list.at(index).id == sources_.preferredID();
        if (button && button->isChecked() != preferred) {
            // Exclusive groups refuse to uncheck their checked button directly.
            pickerGroup_->setExclusive(false);
            button->setChecked(preferred);
            pickerGroup_->setExclusive(true);
        }
    }

    const std::optional<QString> reason = selection_ ? selection_->statusText() : std::nullopt;
    // The reason line shows only when "musicAssistant" is the preferred source and the selection
    // controller has a status text; otherwise it is emptied and hidden.
    const bool showsReason = sources_.preferredID() == QLatin1String("musicAssistant") && reason.has_value();
    SettingsSection::setText(*reason_, showsReason ? *reason : QString());
    reason_->setVisible(showsReason);

    const std::optional<QString> summary = LibraryBrowser::FallbackText::summary(fallback_.status());
    SettingsSection::setText(*summary_, summary.value_or(QString()));
    // When the fallback status has no summary, the summary and its Retry Now button hide together,
    // since they share one row.
    summaryRow_->setVisible(summary.has_value());
}

void LibrarySettingsView::redrawFolder()
{
    folder_->setPath(model_.pathText());
    // Without a folder the path is drawn in the secondary style and Clear is disabled.
    SettingsSection::setSecondary(*folder_, !model_.hasFolder());
    clear_->setEnabled(model_.hasFolder());

    SettingsSection::setText(*status_, model_.statusText());
    // A failed status is drawn red; any other status is drawn secondary.
    if (model_.isFailed())
        SettingsSection::setRed(*status_, true);
    else
        SettingsSection::setSecondary(*status_, true);
    indexing_->setVisible(model_.isIndexing());
    // Reindex needs a folder and no indexing in progress; while a folder is being indexed it stays
    // disabled and the indicator shows.
    reindex_->setEnabled(model_.hasFolder() && !model_.isIndexing());

    const std::optional<QString>& error = model_.errorMessage();
    SettingsSection::setText(*error_, error.value_or(QString()));
    error_->setVisible(error.has_value());
}

void LibrarySettingsView::scheduleLabels()
{
    // The flag makes every signal in one event-loop turn share one deferred refresh. It is cleared
    // before refreshLabels runs, so a signal raised during the refresh schedules another. With
    // `this` as the timer's context, the call is dropped if the view is destroyed first.
    if (labelsPending_)
        return;
    labelsPending_ = true;
    QTimer::singleShot(0, this, [this] {
        labelsPending_ = false;
        refreshLabels();
    });
}

void LibrarySettingsView::refreshLabels()
{
    const QList<LibraryBrowser::LibrarySource>& list = sources_.sources();
    for (int index = 0; index < list.size(); ++index) {
        const LibraryBrowser::LibrarySource& source = list.at(index);
        // A source without an isConfigured function counts as configured.
        const bool configured = source.isConfigured ? source.isConfigured() : true;
        const QString text = SettingsRules::sourceLabel(source.displayName, configured);
        QAbstractButton* button = pickerGroup_->button(index);
        if (button && button->text() != text)
            button->setText(text);
    }
}

void LibrarySettingsView::chooseFolder()
{
    // The QCoro task starts at once and is not awaited. It outlives this call, which is why it
    // holds the model by QPointer and takes the current folder as its start.
    [[maybe_unused]] QCoro::Task<void> task =
        libraryTabChooseFolder(panels_, QPointer<FolderBackendKit::FolderSettingsModel>(&model_), model_.folderURL());
}

void LibrarySettingsView::clearFolder()
{
    // While a confirmation box is up, further Clear presses are ignored.
    if (clearConfirmation_)
        return;
    // A folder without an index is cleared at once, with no box.
    if (model_.holdsIndex())
        askToClear();
    else
        model_.clear();
}

void LibrarySettingsView::askToClear()
{
    // The box belongs to this view, deletes itself on close and is window-modal. open() returns
    // without waiting, and the answer arrives through finished.
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("library.clearConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(tr("Clear the music folder?"));
    box->setTextFormat(Qt::PlainText);
    box->setText(tr("Clear the music folder?"));
    // The path goes in as it is (no format string is built from it), in its plain-text form: the
    // informative text is read as markup whenever it looks like markup. It stands whole on the
    // text's first line, cut in the middle only when no box this screen allows would hold it.
    const QString before = tr("Tavlen forgets ") + QStringLiteral("\u201C");
    const QString after = QStringLiteral("\u201D");
    const QString path =
        DialogFit::pathWithin(before, model_.pathText(), after, box->font(), DialogFit::widestLine(*box));
    box->setInformativeText(PlainMarkup::from(before + path + after
                                              + tr(" and deletes its index. The music files stay where they are.")));
    DialogFit::keepOnOneLine(*box, before + path + after);
    DialogFit::fitTitle(*box);
    auto* clear = box->addButton(tr("Clear"), QMessageBox::DestructiveRole);
    clear->setObjectName(QStringLiteral("library.clear.confirm"));
    auto* cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("library.clear.cancel"));
    // Cancel is both the default and the escape button, so neither Return nor Esc clears the
    // folder.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    clearConfirmation_ = box;
    // The folder asked about: a folder changed while the question was up is not cleared by it.
    const std::optional<QString> folder = model_.folderURL();
    connect(box, &QDialog::finished, this, [this, box, clear, folder] {
        // clearConfirmation_ is reset only while it still names this box, which lifts the guard in
        // clearFolder once the box finishes.
        if (clearConfirmation_ == box)
            clearConfirmation_ = nullptr;
        if (box->clickedButton() == clear && model_.folderURL() == folder)
            model_.clear();
    });
    box->open();
}

void LibrarySettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, such as restoring a minimized window, change nothing; only a show by the
    // program refreshes labels and marks the tab as shown.
    if (event->spontaneous())
        return;
    refreshLabels();
    shown_ = true;
    // appeared() waits one event-loop turn. It runs only if the tab is still shown and visible
    // then and has not already appeared, so a tab shown and hidden within one turn never calls it,
    // and a second show while appeared does not repeat it.
    QTimer::singleShot(0, this, [this] {
        if (shown_ && !appeared_ && isVisible()) {
            appeared_ = true;
            model_.appeared();
        }
    });
}

void LibrarySettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        leave();
}

void LibrarySettingsView::leave()
{
    // Clearing shown_ stops a pending appeared() from running; disappeared() is called only to
    // balance an earlier appeared().
    shown_ = false;
    if (appeared_) {
        appeared_ = false;
        model_.disappeared();
    }
}

} // namespace Tavlen
