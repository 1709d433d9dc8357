/*
 * Shows a progress view, the museum grid or a placeholder notice in a stack, chosen from the
 * model's phase and items. Above the stack sit a folder prompt and a divider, which are visible
 * only while the library has no folder. updateContent runs again on phaseChanged, itemsChanged and
 * searchTextChanged, and updatePrompt runs on folderPathChanged. Both run once at construction, so
 * the first frame already matches the model. One notice widget serves every error and empty state,
 * and its content is replaced each time.
 */
#include "MuseumStatusView.h"

#include "Widgets/LibraryStyle.h"
#include "Widgets/PlaceholderView.h"
#include "Widgets/ProgressView.h"
#include "Widgets/SymbolIcon.h"
#include "SkinBrowser/MuseumBrowserModel.h"
#include "MuseumGridView.h"
#include "Controllers/SkinLibraryModel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Tavlen {

using SkinBrowser::MuseumBrowserModel;
using SkinBrowser::MuseumBrowserPhase;

// library_ is a QPointer, so a destroyed library reads as null: the prompt then shows, and its
// button does nothing.
MuseumStatusView::MuseumStatusView(PlayerModel& player, MuseumBrowserModel& model, SkinLibraryModel* library,
                                   QWidget* parent)
    : QWidget(parent), model_(model), library_(library), prompt_(new QWidget(this)), promptDivider_(new QFrame(this)),
      stack_(new QStackedWidget(this)), loading_(new ProgressView(ProgressView::Size::regular, stack_)),
      grid_(new MuseumGridView(player, model, stack_)), notice_(new PlaceholderView(stack_))
{
    setObjectName(QStringLiteral("skins.museum.statusView"));
    // Folder prompt.
    prompt_->setObjectName(QStringLiteral("skins.museum.folderPrompt"));
    prompt_->setFont(LibraryStyle::callout());
    auto* promptLayout = new QHBoxLayout(prompt_);
    promptLayout->setContentsMargins(12, 8, 12, 8);
    auto* symbol = new QLabel(prompt_);
    symbol->setPixmap(SymbolIcon::icon(QStringLiteral("folder.badge.questionmark")).pixmap(16, 16));
    SymbolIcon::tag(*symbol, QStringLiteral("folder.badge.questionmark"));
    auto* text = new QLabel(
        QStringLiteral("Choose a skins folder to download skins. Downloads go to its Museum folder."), prompt_);
    text->setTextFormat(Qt::PlainText);
    auto* choose = new QPushButton(QStringLiteral("Choose Skins Folder\u2026"), prompt_);
    choose->setObjectName(QStringLiteral("skins.museum.chooseFolder"));
    connect(choose, &QPushButton::clicked, this, [this] {
        if (library_)
            library_->chooseFolder();
    });
    promptLayout->addWidget(symbol);
    promptLayout->addWidget(text);
    promptLayout->addStretch(1);
    promptLayout->addWidget(choose);
    // promptDivider_ is declared as a QWidget but created as a QFrame, so the static_cast holds.
    static_cast<QFrame*>(promptDivider_)->setFrameShape(QFrame::HLine);
    static_cast<QFrame*>(promptDivider_)->setFrameShadow(QFrame::Sunken);

    loading_->setLabel(QStringLiteral("Loading the Skin Museum\u2026"));
    notice_->setObjectName(QStringLiteral("skins.museum.notice"));
    stack_->addWidget(loading_);
    stack_->addWidget(grid_);
    stack_->addWidget(notice_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(prompt_);
    layout->addWidget(promptDivider_);
    layout->addWidget(stack_, 1);

    // The three signals share one slot because each can change which page the stack shows.
    for (auto signal : {&MuseumBrowserModel::phaseChanged, &MuseumBrowserModel::itemsChanged,
                        &MuseumBrowserModel::searchTextChanged})
        connect(&model_, signal, this, &MuseumStatusView::updateContent);
    // Without a library there is no signal to follow, and updatePrompt keeps the prompt visible.
    if (library_)
        connect(library_, &SkinLibraryModel::folderPathChanged, this, &MuseumStatusView::updatePrompt);
    updatePrompt();
    updateContent();
}

QWidget* MuseumStatusView::content() const
{
    return stack_->currentWidget();
}

void MuseumStatusView::updatePrompt()
{
    // A null library or a folderPath() that tests false both count as needing a folder.
    const bool needsFolder = !library_ || !library_->folderPath();
    prompt_->setVisible(needsFolder);
    promptDivider_->setVisible(needsFolder);
}

void MuseumStatusView::updateContent()
{
    const MuseumBrowserPhase& phase = model_.phase();
    // The Retry handler holds the model by QPointer, so a click after the model is gone does
    // nothing.
    const auto retry = [this] {
        const QPointer<MuseumBrowserModel> model(&model_);
        notice_->addAction(QStringLiteral("Retry"), QStringLiteral("skins.museum.retry"), [model] {
            if (model)
                model->reload();
        });
    };
    switch (phase.kind) {
    case MuseumBrowserPhase::Kind::idle:
    // Idle and loading both show progress, so items kept from an earlier page stay hidden during a
    // reload.
    case MuseumBrowserPhase::Kind::loading:
        stack_->setCurrentWidget(loading_);
        return;
    case MuseumBrowserPhase::Kind::offline:
        notice_->setContent(QStringLiteral("wifi.slash"), QStringLiteral("The Skin Museum can't be reached"),
                            phase.message);
        retry();
        stack_->setCurrentWidget(notice_);
        return;
    case MuseumBrowserPhase::Kind::failed:
        notice_->setContent(QStringLiteral("exclamationmark.triangle"), QStringLiteral("The Skin Museum failed to load"),
                            phase.message);
        retry();
        stack_->setCurrentWidget(notice_);
        return;
    case MuseumBrowserPhase::Kind::loaded:
        break;
    }
    // Items are considered only in the loaded phase; offline and failed show the notice even when
    // items exist.
    if (!model_.items().isEmpty()) {
        stack_->setCurrentWidget(grid_);
        return;
    }
    // Trimming makes a whitespace-only search count as no search: "   " gives "No skins", while "
    // cat " gives "No results for “cat”".
    const QString text = model_.searchText().trimmed();
    if (text.isEmpty())
        notice_->setContent(QStringLiteral("square.grid.2x2"), QStringLiteral("No skins"));
    else
        notice_->setContent(QStringLiteral("magnifyingglass"),
                            QStringLiteral("No results for \u201C") + text + QStringLiteral("\u201D"));
    stack_->setCurrentWidget(notice_);
}

} // namespace Tavlen
