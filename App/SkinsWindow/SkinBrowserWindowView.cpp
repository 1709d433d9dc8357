/*
 * Hosts the Skins window's two bodies, the library body and the museum view, in one stacked widget
 * and switches between them by the chosen source. The source is read from Defaults at
 * construction. setSource is reached from either body's picker or from a pending source on the
 * player model; it syncs both pickers, stores a real change and flips the page. The museum view is
 * created on first demand through museum(). Separately, followTrashError mirrors the library
 * model's trash error into a single window-modal message box, which it creates, updates or closes.
 */
#include "SkinBrowserWindowView.h"

#include "Controllers/SkinBrowsers.h"
#include "PlayerModel/PlayerModel.h"
#include "MuseumModeView.h"
#include "SkinBrowser/SkinBrowserModel.h"
#include "SkinLibraryBody.h"
#include "SkinsSourcePicker.h"
#include "Support/Defaults.h"
#include "Widgets/DialogFit.h"
#include "Widgets/ReadingFocusOrder.h"

#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Tavlen {

SkinBrowserWindowView::SkinBrowserWindowView(PlayerModel& player, Environment environment, QWidget* parent)
    : QWidget(parent), player_(player), environment_(std::move(environment)),
      browser_(player.skinBrowsers().skinBrowser()), stack_(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("skins.window"));
    setMinimumSize(640, 400);
    // An absent value reads as an empty string; when that string or the stored text is not a known
    // raw source, value_or falls back to library.
    source_ = skinsSourceFromRawValue(player_.defaults().stringValue(sourceKey()).valueOr(QString()))
                  .value_or(SkinsSource::library);

    libraryPicker_ = new SkinsSourcePicker(source_, this);
    connect(libraryPicker_, &SkinsSourcePicker::sourceChosen, this, &SkinBrowserWindowView::setSource);
    library_ = new SkinLibraryBody(browser_, &player_.skinLibrary(), libraryPicker_,
                                   environment_.openSettings, stack_);
    stack_->addWidget(library_);
    // museum() builds the museum view only on this first need, so a start on the library source
    // never constructs it.
    if (source_ == SkinsSource::museum)
        stack_->setCurrentWidget(&museum());
    else
        stack_->setCurrentWidget(library_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);

    // A pending source set while the window is hidden waits for the next showEvent, which also
    // calls applyPending.
    connect(&player_, &PlayerModel::pendingSkinsSourceChanged, this, [this] {
        if (isVisible())
            applyPending();
    });
    connect(&browser_, &SkinBrowser::SkinBrowserModel::trashErrorChanged, this,
            &SkinBrowserWindowView::followTrashError);
    // Shows an error that was already set before the view existed.
    followTrashError();
}

MuseumModeView& SkinBrowserWindowView::museum()
{
    if (!museum_) {
        museumPicker_ = new SkinsSourcePicker(source_, this);
        connect(museumPicker_, &SkinsSourcePicker::sourceChosen, this, &SkinBrowserWindowView::setSource);
        museum_ = new MuseumModeView(player_, player_.skinBrowsers().museumBrowser(), &player_.skinLibrary(), player_.defaults(),
                                     museumPicker_, stack_);
        stack_->addWidget(museum_);
    }
    return *museum_;
}

QWidget* SkinBrowserWindowView::currentBody() const
{
    return stack_->currentWidget();
}

void SkinBrowserWindowView::setSource(SkinsSource source)
{
    // Both pickers are synced before the early return, so even a repeated choice leaves them
    // showing the same source.
    libraryPicker_->setSource(source);
    if (museumPicker_)
        museumPicker_->setSource(source);
    if (source == source_)
        return;
    source_ = source;
    // The raw value is written only on a real change, and it is the form the constructor parses
    // back.
    player_.defaults().set(sourceKey(), rawValue(source));
    if (source == SkinsSource::museum)
        stack_->setCurrentWidget(&museum());
    else
        stack_->setCurrentWidget(library_);
}

bool SkinBrowserWindowView::focusNextPrevChild(bool next)
{
    // The reading-order helper gets the first chance; Qt's default tab chain runs only when the
    // helper reports no move.
    return ReadingFocusOrder::move({this}, next) || QWidget::focusNextPrevChild(next);
}

void SkinBrowserWindowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example on restoring a minimized window;
    // they skip the title, the pending source and the focus.
    if (event->spontaneous())
        return;
    window()->setWindowTitle(QStringLiteral("Skins"));
    applyPending();
    // The window opens with the focus on its first field, so the keys work at once.
    ReadingFocusOrder::focusFirstIfElsewhere({this});
}

void SkinBrowserWindowView::applyPending()
{
    const std::optional<SkinsSource> pending = player_.pendingSkinsSource();
    if (!pending)
        return;
    // The pending value is cleared before it is applied, so any re-entrant applyPending finds
    // nothing pending and returns.
    player_.setPendingSkinsSource(std::nullopt);
    setSource(*pending);
}

void SkinBrowserWindowView::followTrashError()
{
    const std::optional<QString>& error = browser_.trashError();
    if (!error) {
        // Closing deletes the box through WA_DeleteOnClose, and the QPointer alert_ then reads
        // null.
        if (alert_)
            alert_->close();
        return;
    }
    // Only one box exists at a time: a new message just replaces the text.
    if (alert_) {
        alert_->setText(*error);
        return;
    }
    auto* alert = new QMessageBox(this);
    alert->setObjectName(QStringLiteral("skins.trashAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setWindowTitle(QStringLiteral("Move to Trash"));
    alert->setTextFormat(Qt::PlainText);
    alert->setIcon(QMessageBox::Warning);
    alert->setText(*error);
    // The single button has RejectRole and is both the default and the Escape button, so Enter,
    // Escape and a click all dismiss the box the same way.
    QPushButton* ok = alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    alert->setEscapeButton(ok);
    alert->setDefaultButton(ok);
    DialogFit::fitTitle(*alert);
    // The lambda holds a QPointer to the model, so a dismissal after the model is gone skips
    // clearing the error.
    const QPointer<SkinBrowser::SkinBrowserModel> browser(&browser_);
    // A dismissed box is gone at once for the next message, though its deletion comes later.
    connect(alert, &QMessageBox::finished, this, [this, alert, browser] {
        if (alert_ == alert)
            alert_ = nullptr;
        // The error is cleared only while one is still set, so a box closed because the error was
        // already cleared writes nothing.
        if (browser && browser->trashError())
            browser->setTrashError(std::nullopt);
    });
    alert_ = alert;
    // open() shows the box window-modally and returns at once, unlike exec().
    alert->open();
}

} // namespace Tavlen
