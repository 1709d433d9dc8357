/*
 * Builds the library source's page. The toolbar holds the source picker, the search field, the
 * status filter menu and the Random and Refresh actions. A content stack shows the grid, an empty
 * placeholder or the phase status view, and a status bar shows the match count and query time.
 * Toolbar input is written into the browser model, and the model's change signals feed back into
 * the widgets through updateContent, updateStatusBar, followSearchText and followFilter. Show and
 * hide events tell the model, through appeared and disappeared, when the page comes on or leaves
 * the screen.
 */
#include "SkinLibraryBody.h"

#include "Widgets/LibraryStyle.h"
#include "Widgets/PlaceholderView.h"
#include "Widgets/SymbolIcon.h"
#include "SkinBrowser/SkinBrowserFormat.h"
#include "SkinBrowser/SkinBrowserModel.h"
#include "SkinBrowserStatusView.h"
#include "SkinGridView.h"
#include "SkinsStatusBar.h"
#include "SkinsSourcePicker.h"
#include "Controllers/SkinLibraryModel.h"

#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tavlen {

using SkinBrowser::SkinBrowserModel;
using SkinBrowser::SkinBrowserPhase;
using SkinBrowser::SkinStatusFilter;

SkinLibraryBody::SkinLibraryBody(SkinBrowserModel& model, SkinLibraryModel* library, SkinsSourcePicker* picker,
                                 std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), model_(model), library_(library), toolBar_(new QToolBar(this)), search_(new QLineEdit(this)),
      filterButton_(new QToolButton(this)), filters_(new QActionGroup(this)), contentStack_(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("skins.libraryBody"));
    // Toolbar.
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The picker is reparented into the toolbar, so it is laid out and destroyed with it.
    picker->setParent(toolBar_);
    toolBar_->addWidget(picker);
    search_->setPlaceholderText(QStringLiteral("Search skins by name or readme"));
    search_->setClearButtonEnabled(true);
    // Seeded from the model, so a search text the model already holds shows when the page is
    // built.
    search_->setText(model_.searchText());
    toolBar_->addWidget(search_);
    // textEdited fires only for user edits, not for setText, so followSearchText writing the field
    // never echoes back into the model.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setSearchText(text); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { model_.searchNow(); });
    connect(&model_, &SkinBrowserModel::searchTextChanged, this, &SkinLibraryBody::followSearchText);

    auto* filterMenu = new QMenu(filterButton_);
    filterMenu->setObjectName(QStringLiteral("skins.filter.menu"));
    // In an exclusive group, checking one filter unchecks the others.
    filters_->setExclusive(true);
    for (SkinStatusFilter filter : Support::allCases<SkinStatusFilter>) {
        QAction* action = filterMenu->addAction(SkinBrowser::title(filter));
        action->setCheckable(true);
        // Each action carries its filter's raw value, which followFilter compares against the
        // model's filter to check the matching action.
        action->setData(SkinBrowser::rawValue(filter));
        filters_->addAction(action);
        connect(action, &QAction::triggered, this, [this, filter] { model_.setFilter(filter); });
    }
    filterButton_->setObjectName(QStringLiteral("skins.filter"));
    filterButton_->setText(QStringLiteral("Status"));
    filterButton_->setAccessibleName(QStringLiteral("Status"));
    filterButton_->setMenu(filterMenu);
    filterButton_->setPopupMode(QToolButton::InstantPopup);
    toolBar_->addWidget(filterButton_);
    connect(&model_, &SkinBrowserModel::filterChanged, this, &SkinLibraryBody::followFilter);
    // Checks the model's current filter before any change arrives.
    followFilter();

    random_ = toolBar_->addAction(QStringLiteral("Random"));
    random_->setObjectName(QStringLiteral("skins.random"));
    SymbolIcon::apply(*random_, QStringLiteral("dice"));
    connect(random_, &QAction::triggered, this, [this] { model_.random(); });
    refresh_ = toolBar_->addAction(QStringLiteral("Refresh"));
    refresh_->setObjectName(QStringLiteral("skins.refresh"));
    SymbolIcon::apply(*refresh_, QStringLiteral("arrow.clockwise"));
    connect(refresh_, &QAction::triggered, this, &SkinLibraryBody::refresh);
    // Random follows canNavigate, both at the start and on each change.
    random_->setEnabled(model_.canNavigate());
    connect(&model_, &SkinBrowserModel::canNavigateChanged, this,
            [this] { random_->setEnabled(model_.canNavigate()); });

    // Content.
    grid_ = new SkinGridView(model_, contentStack_);
    empty_ = new PlaceholderView(contentStack_);
    empty_->setObjectName(QStringLiteral("skins.empty"));
    status_ = new SkinBrowserStatusView(model_, std::move(openSettings), contentStack_);
    contentStack_->addWidget(grid_);
    contentStack_->addWidget(empty_);
    contentStack_->addWidget(status_);
    // Any of these four signals can change which page applies, so each one re-runs updateContent.
    for (auto signal : {&SkinBrowserModel::phaseChanged, &SkinBrowserModel::itemsChanged,
                        &SkinBrowserModel::searchTextChanged, &SkinBrowserModel::filterChanged})
        connect(&model_, signal, this, &SkinLibraryBody::updateContent);

    // Divider and status bar.
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    auto* statusBar = new SkinsStatusBar(QStringLiteral("skins.status"), library, this);
    count_ = statusBar->addLabel(QStringLiteral("count"), false);
    elapsed_ = statusBar->addLabel(QStringLiteral("elapsed"), true);
    // Each of these signals refreshes both status labels.
    for (auto signal : {&SkinBrowserModel::matchCountChanged, &SkinBrowserModel::countsChanged,
                        &SkinBrowserModel::isFilteredChanged, &SkinBrowserModel::lastQueryDurationChanged})
        connect(&model_, signal, this, &SkinLibraryBody::updateStatusBar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    // Stretch 1 gives the content stack all spare height.
    layout->addWidget(contentStack_, 1);
    layout->addWidget(divider);
    layout->addWidget(statusBar);

    // Both run once, so the page matches the model before any signal arrives.
    updateContent();
    updateStatusBar();
}

QWidget* SkinLibraryBody::content() const
{
    return contentStack_->currentWidget();
}

void SkinLibraryBody::updateContent()
{
    const SkinBrowserPhase& phase = model_.phase();
    // Every phase but loaded shows the status view, which picks its own placeholder or spinner.
    if (phase.kind != SkinBrowserPhase::Kind::loaded) {
        status_->setPhase(phase);
        contentStack_->setCurrentWidget(status_);
        return;
    }
    if (!model_.items().isEmpty()) {
        contentStack_->setCurrentWidget(grid_);
        return;
    }
    // The empty page is chosen in this order. A non-empty query text gives No results for “text”.
    // Otherwise, a filter or a search field with more than whitespace gives "No skins match".
    // Otherwise the page shows the first-use hint.
    const QString text = model_.query().text;
    if (!text.isEmpty())
        empty_->setContent(QStringLiteral("magnifyingglass"), QStringLiteral("No results for \u201C") + text
                                                                  + QStringLiteral("\u201D"));
    else if (model_.isFiltered() || !model_.searchText().trimmed().isEmpty())
        empty_->setContent(QStringLiteral("square.grid.2x2"), QStringLiteral("No skins match"));
    else
        empty_->setContent(QStringLiteral("square.grid.2x2"), QStringLiteral("No skins yet"),
                           QStringLiteral("Copy .wsz files into the skins folder; they appear here by themselves."));
    contentStack_->setCurrentWidget(empty_);
}

void SkinLibraryBody::refresh()
{
    // With a library model that has a folder, the folder is rescanned; otherwise the browser model
    // is told that the index changed.
    if (library_ && library_->folderPath())
        library_->rescan();
    else
        model_.indexDidChange();
}

void SkinLibraryBody::updateStatusBar()
{
    const auto& counts = model_.counts();
    // The total skin count is passed only when counts are known; without counts it is none.
    count_->setText(SkinBrowser::SkinBrowserFormat::countLabel(
        model_.matchCount(), counts ? std::optional<qint64>(counts->skins) : std::nullopt, model_.isFiltered()));
    const std::optional<QString> elapsed = SkinBrowser::SkinBrowserFormat::elapsedLabel(model_.lastQueryDuration());
    elapsed_->setText(elapsed.value_or(QString()));
    // The elapsed label is hidden when there is no duration text, rather than shown empty.
    elapsed_->setVisible(elapsed.has_value());
}

void SkinLibraryBody::followSearchText()
{
    // Only a differing text is written, so the model echoing the user's own edit does not reset
    // the field's cursor.
    if (search_->text() != model_.searchText())
        search_->setText(model_.searchText());
}

void SkinLibraryBody::followFilter()
{
    const QString raw = SkinBrowser::rawValue(model_.filter());
    for (QAction* action : filters_->actions())
        action->setChecked(action->data().toString() == raw);
}

void SkinLibraryBody::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // onScreen_ makes repeated shows count once until a matching hide.
    if (event->spontaneous() || onScreen_)
        return;
    onScreen_ = true;
    const QPointer<SkinLibraryBody> self(this);
    // appeared runs on a later turn of the event loop, and only if the page still exists and has
    // not been hidden in between.
    QTimer::singleShot(0, this, [self] {
        if (self && self->onScreen_)
            self->model_.appeared();
    });
}

void SkinLibraryBody::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide, such as minimizing, or a hide without a counted show does not call
    // disappeared.
    if (event->spontaneous() || !onScreen_)
        return;
    onScreen_ = false;
    model_.disappeared();
}

} // namespace Tavlen
