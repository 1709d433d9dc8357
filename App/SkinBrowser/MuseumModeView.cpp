/*
 * Builds the museum browsing page: a toolbar with the source picker, a search field and a refresh
 * action, the MuseumStatusView as the stretching body, then a divider and a status strip. The
 * search field and the model's search text follow each other both ways. The strip shows the host
 * with the skin total, an offline note and library indexing progress, refreshed from model and
 * library signals. Visibility drives the model: a show that is not spontaneous schedules appear on
 * the next turn, which applies the stored NSFW setting and calls appeared, and a hide calls
 * disappeared, with onScreen_ keeping the two in alternation.
 */
#include "SkinBrowser/MuseumModeView.h"

#include "Browser/LibraryStyle.h"
#include "Browser/ProgressView.h"
#include "Browser/SymbolIcon.h"
#include "PlayerModel.h"
#include "SkinBrowser/MuseumBrowserModel.h"
#include "SkinBrowser/MuseumStatusView.h"
#include "SkinBrowser/SkinsSourcePicker.h"
#include "SkinLibraryModel.h"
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
    : QWidget(parent), model_(model), library_(library), defaults_(defaults), toolBar_(new QToolBar(this)),
      search_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("skins.museum"));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The picker is passed in from outside and moved under the toolbar, which then holds it as a
    // toolbar widget.
    picker->setParent(toolBar_);
    toolBar_->addWidget(picker);
    search_->setPlaceholderText(QStringLiteral("Search the Winamp Skin Museum"));
    search_->setClearButtonEnabled(true);
    // Filled before the textEdited connection; setText does not emit textEdited, so this never
    // writes back into the model.
    search_->setText(model_.searchText());
    toolBar_->addWidget(search_);
    // textEdited fires only for user typing, so the model-driven setText below does not echo back
    // into the model.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setSearchText(text); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { model_.searchNow(); });
    connect(&model_, &MuseumBrowserModel::searchTextChanged, this, [this] {
        // Only rewrites the field when the model's text differs, so the user's own edit coming
        // back from the model leaves the field untouched.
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
    auto* statusBar = new QWidget(this);
    statusBar->setObjectName(QStringLiteral("skins.museum.status"));
    statusBar->setFont(LibraryStyle::callout());
    auto* statusLayout = new QHBoxLayout(statusBar);
    statusLayout->setContentsMargins(12, 6, 12, 6);
    statusLayout->setSpacing(8);
    source_ = new QLabel(statusBar);
    source_->setObjectName(QStringLiteral("skins.museum.status.source"));
    source_->setTextFormat(Qt::PlainText);
    // Fixed text; updateStatusBar only shows or hides it.
    cached_ = new QLabel(QStringLiteral("Offline, showing cached results"), statusBar);
    cached_->setObjectName(QStringLiteral("skins.museum.status.cached"));
    cached_->setTextFormat(Qt::PlainText);
    LibraryStyle::makeSecondary(*cached_);
    indexingSpinner_ = new ProgressView(ProgressView::Size::small, statusBar);
    indexingSpinner_->setObjectName(QStringLiteral("skins.museum.status.indexing"));
    indexingText_ = new QLabel(statusBar);
    indexingText_->setObjectName(QStringLiteral("skins.museum.status.progress"));
    indexingText_->setTextFormat(Qt::PlainText);
    LibraryStyle::makeSecondary(*indexingText_);
    statusLayout->addWidget(source_);
    statusLayout->addWidget(cached_);
    statusLayout->addStretch(1);
    statusLayout->addWidget(indexingSpinner_);
    statusLayout->addWidget(indexingText_);
    connect(&model_, &MuseumBrowserModel::totalChanged, this, &MuseumModeView::updateStatusBar);
    connect(&model_, &MuseumBrowserModel::usingCachedResultsChanged, this, &MuseumModeView::updateStatusBar);
    // Without a library no indexing signals arrive and updateIndexing keeps the spinner and text
    // hidden.
    if (library_) {
        connect(library_, &SkinLibraryModel::isIndexingChanged, this, &MuseumModeView::updateIndexing);
        connect(library_, &SkinLibraryModel::progressChanged, this, &MuseumModeView::updateIndexing);
    }
    connect(&defaults_, &Support::Defaults::changed, this, [this](const QString& key) {
        // Only acted on while on screen; a change made while hidden is picked up by
        // applyStoredNSFW in the next appear.
        if (onScreen_ && key == PlayerModel::museumShowsNSFWKey())
            applyStoredNSFW();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    layout->addWidget(status_, 1);
    layout->addWidget(divider);
    layout->addWidget(statusBar);
    // Sets the strip once before any signal has arrived.
    updateStatusBar();
    updateIndexing();
}

// With host "example.org" and total 12345 this gives "Skins from example.org · 12,345 skins" in an
// English locale; with no total only "Skins from example.org".
QString MuseumModeView::sourceLine(const QString& host, std::optional<qint64> total)
{
    QString line = QStringLiteral("Skins from ") + host;
    if (total)
        line += QStringLiteral(" \u00B7 ") + QLocale().toString(*total) + QStringLiteral(" skins");
    return line;
}

void MuseumModeView::updateStatusBar()
{
    // The host comes from the client's default endpoint, not from the model.
    source_->setText(sourceLine(SkinMuseum::MuseumClient::defaultEndpoint().host(), model_.total()));
    cached_->setVisible(model_.usingCachedResults());
}

void MuseumModeView::updateIndexing()
{
    const bool indexing = library_ && library_->isIndexing();
    indexingSpinner_->setVisible(indexing);
    indexingText_->setVisible(indexing);
    // Falls back to "Indexing…" when the library offers no progress text.
    if (indexing)
        indexingText_->setText(library_->progressText().value_or(QStringLiteral("Indexing\u2026")));
}

void MuseumModeView::applyStoredNSFW()
{
    // A missing stored value counts as off.
    const bool stored = defaults_.boolValue(PlayerModel::museumShowsNSFWKey()).valueOr(false);
    // An unchanged setting makes no call into the model.
    if (model_.showsNSFW() != stored)
        model_.setShowsNSFW(stored);
}

void MuseumModeView::appear()
{
    applyStoredNSFW();
    model_.appeared();
}

void MuseumModeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system; only shows driven by the application count,
    // and onScreen_ ignores a repeated show.
    if (event->spontaneous() || onScreen_)
        return;
    onScreen_ = true;
    const QPointer<MuseumModeView> self(this);
    // Deferred to the next event-loop turn; the QPointer skips a destroyed view and onScreen_ is
    // checked again so a hide before then cancels appear.
    QTimer::singleShot(0, this, [self] {
        if (self && self->onScreen_)
            self->appear();
    });
}

void MuseumModeView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Mirrors showEvent so disappeared is called only after a counted show.
    if (event->spontaneous() || !onScreen_)
        return;
    onScreen_ = false;
    model_.disappeared();
}

} // namespace Tavlen
