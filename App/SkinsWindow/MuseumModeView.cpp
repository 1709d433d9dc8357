/*
 * Builds the museum mode: a toolbar holding the source picker, the search field and Refresh, then
 * the MuseumStatusView in the stretching slot, a divider and the status bar. The search field and
 * the model's searchText are kept in step both ways: user edits go to the model, and model changes
 * are written back only when the text differs. onScreen_ follows non-spontaneous show and hide
 * events. The appear work is deferred by one turn of the event loop and dropped if the view has
 * been hidden in the meantime. While the view is on screen, changes of the NSFW defaults key are
 * applied to the model.
 */
#include "MuseumModeView.h"

#include "Controllers/SkinBrowsers.h"
#include "Widgets/LibraryStyle.h"
#include "Widgets/SymbolIcon.h"
#include "PlayerModel/PlayerModel.h"
#include "SkinBrowser/MuseumBrowserModel.h"
#include "MuseumStatusView.h"
#include "SkinsStatusBar.h"
#include "SkinsSourcePicker.h"
#include "Controllers/SkinLibraryModel.h"
#include "SkinMuseum/MuseumClient.h"
#include "Support/Defaults.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace Tavlen {

using SkinBrowser::MuseumBrowserModel;

MuseumModeView::MuseumModeView(PlayerModel& player, MuseumBrowserModel& model, SkinLibraryModel* library,
                               Support::Defaults& defaults, SkinsSourcePicker* picker, QWidget* parent)
    : QWidget(parent), model_(model), defaults_(defaults), toolBar_(new QToolBar(this)),
      search_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("skins.museum"));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Reparenting hands ownership of the picker to the toolbar.
    picker->setParent(toolBar_);
    toolBar_->addWidget(picker);
    search_->setPlaceholderText(QStringLiteral("Search the Winamp Skin Museum"));
    search_->setClearButtonEnabled(true);
    search_->setText(model_.searchText());
    toolBar_->addWidget(search_);
    // textEdited fires only for user edits, not for setText(), so the write-back below does not
    // loop into setSearchText().
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setSearchText(text); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { model_.searchNow(); });
    connect(&model_, &MuseumBrowserModel::searchTextChanged, this, [this] {
        // The comparison avoids rewriting the text the user has just typed when the model merely
        // echoes it.
        if (search_->text() != model_.searchText())
            search_->setText(model_.searchText());
    });
    QAction* refresh = toolBar_->addAction(QStringLiteral("Refresh"));
    refresh->setObjectName(QStringLiteral("skins.museum.refresh"));
    SymbolIcon::apply(*refresh, QStringLiteral("arrow.clockwise"));
    connect(refresh, &QAction::triggered, this, [this] { model_.reload(); });

    status_ = new MuseumStatusView(player, model_, library, this);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    auto* statusBar = new SkinsStatusBar(QStringLiteral("skins.museum.status"), library, this);
    source_ = statusBar->addLabel(QStringLiteral("source"), false);
    cached_ = statusBar->addLabel(QStringLiteral("cached"), true, QStringLiteral("Offline, showing cached results"));
    connect(&model_, &MuseumBrowserModel::totalChanged, this, &MuseumModeView::updateStatusBar);
    connect(&model_, &MuseumBrowserModel::usingCachedResultsChanged, this, &MuseumModeView::updateStatusBar);
    // Off screen, key changes are ignored; appear() reads the stored value on the next showing.
    connect(&defaults_, &Support::Defaults::changed, this, [this](const QString& key) {
        if (onScreen_ && key == SkinBrowsers::museumShowsNSFWKey())
            applyStoredNSFW();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    layout->addWidget(status_, 1);
    layout->addWidget(divider);
    layout->addWidget(statusBar);
    updateStatusBar();
}

QString MuseumModeView::sourceLine(const QString& host, std::optional<qint64> total)
{
    QString line = QStringLiteral("Skins from ") + host;
    if (total)
        line += QStringLiteral(" \u00B7 ") + QLocale().toString(*total) + QStringLiteral(" skins");
    return line;
}

void MuseumModeView::updateStatusBar()
{
    source_->setText(sourceLine(SkinMuseum::MuseumClient::defaultEndpoint().host(), model_.total()));
    cached_->setVisible(model_.usingCachedResults());
}

void MuseumModeView::applyStoredNSFW()
{
    // A missing key counts as false.
    const bool stored = defaults_.boolValue(SkinBrowsers::museumShowsNSFWKey()).valueOr(false);
    // The setter is called only on a real difference, so an unchanged value starts nothing in the
    // model.
    if (model_.showsNSFW() != stored)
        model_.setShowsNSFW(stored);
}

void MuseumModeView::appear()
{
    // The stored NSFW setting is applied before appeared(), so the model sees it when it starts.
    applyStoredNSFW();
    model_.appeared();
}

void MuseumModeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shows from the window system and repeated shows while already on screen are ignored.
    if (event->spontaneous() || onScreen_)
        return;
    onScreen_ = true;
    const QPointer<MuseumModeView> self(this);
    // The QPointer and the onScreen_ check drop the deferred call if the view was destroyed or
    // hidden before it ran.
    QTimer::singleShot(0, this, [self] {
        if (self && self->onScreen_)
            self->appear();
    });
}

void MuseumModeView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous() || !onScreen_)
        return;
    onScreen_ = false;
    // A hide before the deferred appear() ran still calls disappeared(), and the pending appear()
    // is then dropped.
    model_.disappeared();
}

} // namespace Tavlen
