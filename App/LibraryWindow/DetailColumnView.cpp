/*
 * A two-page column: page_ holds the heading and the subclass's content, and tracks_ holds the
 * pushed track list, both in one stack under a title bar. Subclasses supply back(), refresh() and
 * focusPage(). Their refresh calls showPushed, which switches the page, the Back button and the
 * title, and carries keyboard focus across.
 */
#include "DetailColumnView.h"

#include "DetailTitleBar.h"
#include "TrackListView.h"
#include "Widgets/LibraryListView.h"
#include "Widgets/LibraryStyle.h"

#include <QApplication>
#include <QLabel>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tavlen {

DetailColumnView::DetailColumnView(PlayerModel& player, QLabel* heading, QWidget* parent)
    : QWidget(parent), titleBar_(new DetailTitleBar(this)), back_(titleBar_->back()), title_(titleBar_->title()),
      page_(new QWidget), heading_(heading), tracks_(new TrackListView(player))
{
    heading_->setTextFormat(Qt::PlainText);
    QFont headingFont = LibraryStyle::title2();
    headingFont.setBold(true);
    heading_->setFont(headingFont);
    heading_->setContentsMargins(12, 12, 12, 8);
    pageLayout_ = new QVBoxLayout(page_);
    pageLayout_->setContentsMargins(0, 0, 0, 0);
    pageLayout_->setSpacing(0);
    pageLayout_->addWidget(heading_);

    // The pushed track list hides its own title bar; showPushed puts its heading into this
    // column's title instead.
    tracks_->setShowsTitleBar(false);
    auto* stackHost = new QWidget;
    stack_ = new QStackedLayout(stackHost);
    stack_->addWidget(page_);
    stack_->addWidget(tracks_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar_);
    layout->addWidget(stackHost, 1);

    connect(back_, &QToolButton::clicked, this, [this] { back(); });
    // A new heading calls refresh(), which calls showPushed again and updates the title.
    connect(tracks_, &TrackListView::headingChanged, this, [this] { refresh(); });
    showPushed(false);
}

QString DetailColumnView::title() const
{
    return title_->text();
}

void DetailColumnView::showPushed(bool pushed)
{
    const bool wasPushed = pushed_;
    // Focus is read before the page switch, because the switch hides the old page.
    const QWidget* focus = QApplication::focusWidget();
    const bool focusInPage = focus && page_->isAncestorOf(focus);
    const bool focusInTracks = focus && (focus == tracks_ || tracks_->isAncestorOf(focus) || focus == back_);
    pushed_ = pushed;
    back_->setVisible(pushed);
    back_->setEnabled(pushed);
    title_->setText(pushed ? tracks_->heading() : QString());
    stack_->setCurrentWidget(pushed ? static_cast<QWidget*>(tracks_) : page_);
    // Focus moves only if it sat in the page being hidden. For example, focus in the album list
    // during a push goes to the tracks; focus elsewhere stays where it is.
    if (pushed && !wasPushed && focusInPage)
        tracks_->focusTracks();
    else if (!pushed && wasPushed && focusInTracks)
        focusPage();
}

void DetailColumnView::focusContent()
{
    if (pushed_)
        tracks_->focusTracks();
    else
        focusPage();
}

void DetailColumnView::focusPage()
{
    // The first visible list under the page takes focus; if no list is visible, focus stays put.
    for (LibraryListView* list : page_->findChildren<LibraryListView*>()) {
        if (list->isVisible()) {
            list->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

} // namespace Tavlen
