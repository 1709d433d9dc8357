/*
 * Shows one paged list through a stacked layout that switches among progress, failure, empty text
 * and the rows, as PagedListRules picks from the adapter's list and row count. The list's phase
 * and item signals rerun refresh(), which also redraws the selection and the footer; its total,
 * loading and error signals rerun only refreshFooter(). The footer is a widget placed on the
 * adapter's footer row, one past the last shown row. Rows coming into view pass to the adapter as
 * prefetch triggers, and a chosen row is passed on unless it is the footer.
 */
#include "PagedListView.h"

#include "Widgets/LibraryListView.h"
#include "Widgets/LibraryStyle.h"
#include "PagedListAdapter.h"
#include "Widgets/PlaceholderView.h"
#include "Widgets/ProgressView.h"
#include "LibraryBrowser/LibraryFormat.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

namespace Tavlen {

using LibraryBrowser::PagedListBase;

PagedListView::PagedListView(PagedListAdapter* adapter, QString emptyText, Selection selection, QWidget* parent)
    : QWidget(parent), adapter_(adapter), selection_(std::move(selection)), stack_(new QStackedLayout(this)),
      progress_(new ProgressView(ProgressView::Size::regular, this)), failed_(new PlaceholderView(this)),
      empty_(new PlaceholderView(this)), list_(new LibraryListView(this))
{
    // The view now owns the adapter, so the adapter is deleted with the view.
    adapter_->setParent(this);
    progress_->setObjectName(QStringLiteral("library.list.progress"));
    failed_->setObjectName(QStringLiteral("library.list.failed"));
    empty_->setObjectName(QStringLiteral("library.list.empty"));
    list_->setObjectName(QStringLiteral("library.list.rows"));
    empty_->setContent(QStringLiteral("music.note"), emptyText);
    stack_->addWidget(progress_);
    stack_->addWidget(failed_);
    stack_->addWidget(empty_);
    stack_->addWidget(list_);
    // The model is set before refresh() runs below, since refreshFooter() places its widget at an
    // index of this model.
    list_->setModel(adapter_);

    const PagedListBase* list = &adapter_->list();
    connect(list, &PagedListBase::phaseChanged, this, &PagedListView::refresh);
    connect(list, &PagedListBase::itemsChanged, this, &PagedListView::refresh);
    connect(list, &PagedListBase::totalChanged, this, &PagedListView::refreshFooter);
    connect(list, &PagedListBase::isLoadingMoreChanged, this, &PagedListView::refreshFooter);
    connect(list, &PagedListBase::loadMoreErrorChanged, this, &PagedListView::refreshFooter);
    // Clearing footerShown_ makes refreshFooter() place a new footer widget even when the footer's
    // value has not changed.
    connect(adapter_, &QAbstractItemModel::modelReset, this, [this] {
        footerShown_ = false;
        refresh();
    });
    connect(list_, &LibraryListView::rowsEntered, this, &PagedListView::rowsEntered);
    // Choosing the footer row emits nothing.
    connect(list_, &LibraryListView::rowChosen, this, [this](int row) {
        if (!adapter_->isFooter(row))
            Q_EMIT rowSelected(row);
    });
    // The signals report only later changes, so the state at construction is shown here.
    refresh();
    refreshSelection();
}

void PagedListView::refresh()
{
    const PagedListBase& list = adapter_->list();
    const PagedListRules::State state = PagedListRules::state(list.phase(), adapter_->rowsShown());
    // The placeholder is rebuilt only on entering the failed state or when the message changed, so
    // a refresh during the same failure leaves it as it is.
    if (state == PagedListRules::State::failed && (state_ != state || failed_->description() != list.phase().message)) {
        failed_->setContent(QStringLiteral("exclamationmark.triangle"), tr("Couldn't load"), list.phase().message);
        failed_->addAction(tr("Retry"), QStringLiteral("library.list.retry"), [this] { adapter_->reload(); });
    }
    state_ = state;
    switch (state) {
    case PagedListRules::State::progress:
        stack_->setCurrentWidget(progress_);
        break;
    case PagedListRules::State::failed:
        stack_->setCurrentWidget(failed_);
        break;
    case PagedListRules::State::empty:
        stack_->setCurrentWidget(empty_);
        break;
    case PagedListRules::State::list:
        stack_->setCurrentWidget(list_);
        // The focus this view held while the rows loaded goes on to them.
        if (QApplication::focusWidget() == this)
            list_->setFocus(Qt::OtherFocusReason);
        break;
    }
    // Selection and footer follow every refresh, because the rows and the footer row may have
    // moved.
    refreshSelection();
    refreshFooter();
}

void PagedListView::refreshFooter()
{
    const PagedListBase& list = adapter_->list();
    const PagedListRules::Footer footer =
        PagedListRules::footer(list.isLoadingMore(), list.loadMoreError(), LibraryBrowser::LibraryFormat::countLabel(list));
    // The footer row equals the shown row count: with 20 rows shown the footer sits at row 20.
    const QModelIndex at = adapter_->index(adapter_->footerRow(), 0);
    // The widget is kept only when the value is the same, a footer was placed since the last
    // reset, the widget still exists and it sits at this row; after a page append moves the footer
    // from row 20 to 40, the last test fails and a new widget is placed.
    if (footer == footer_ && footerShown_ && footerWidget_ && list_->indexWidget(at) == footerWidget_)
        return;
    footer_ = footer;
    footerShown_ = true;
    // Made without a parent; setIndexWidget() below hands it to the list view.
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("library.list.footer"));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(6, 0, 6, 0);
    switch (footer.kind) {
    case PagedListRules::Footer::Kind::progress: {
        auto* progress = new ProgressView(ProgressView::Size::small, widget);
        progress->setObjectName(QStringLiteral("library.list.footer.progress"));
        layout->addWidget(progress);
        break;
    }
    case PagedListRules::Footer::Kind::error: {
        auto* text = new QLabel(footer.text, widget);
        text->setObjectName(QStringLiteral("library.list.footer.error"));
        text->setTextFormat(Qt::PlainText);
        LibraryStyle::makeSecondaryCaption(*text);
        auto* retry = new QPushButton(tr("Retry"), widget);
        retry->setObjectName(QStringLiteral("library.list.footer.retry"));
        // Queued: the footer the click came from is replaced while the list changes.
        connect(retry, &QPushButton::clicked, this, [this] { adapter_->retryLoadMore(); }, Qt::QueuedConnection);
        layout->addWidget(text, 1);
        layout->addWidget(retry);
        break;
    }
    case PagedListRules::Footer::Kind::count: {
        auto* text = new QLabel(footer.text, widget);
        text->setObjectName(QStringLiteral("library.list.footer.count"));
        text->setAlignment(Qt::AlignCenter);
        LibraryStyle::makeSecondaryCaption(*text);
        text->setFont(LibraryStyle::monospacedDigits(LibraryStyle::caption()));
        layout->addWidget(text, 1);
        break;
    }
    // An empty widget is still placed, so a footer shown before is replaced.
    case PagedListRules::Footer::Kind::nothing:
        break;
    }
    // footerWidget_ is a QPointer, so it reads null once the list view deletes the widget.
    footerWidget_ = widget;
    list_->setIndexWidget(at, widget);
}

void PagedListView::refreshSelection()
{
    // With no selectedID callback nothing is selected; an id that rowOf() finds in no row also
    // shows no selection.
    const auto id = selection_.selectedID ? selection_.selectedID() : std::nullopt;
    list_->showSelectedRow(id ? adapter_->rowOf(*id) : std::nullopt);
}

void PagedListView::focusList()
{
    // Before the rows show, the view takes the focus itself; refresh() passes it to the rows on
    // reaching the list state if the view still holds it.
    if (state_ == PagedListRules::State::list)
        list_->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void PagedListView::rowsEntered(const QList<int>& rows)
{
    for (const int row : rows)
        adapter_->rowEntered(row);
}

} // namespace Tavlen
