// The generic list of the library window over one paged list: a centred progress indicator
// while the first page is idle or loading, the "Couldn't load" placeholder with the message and
// Retry when it failed, the owner's empty text when the loaded list has no rows, and otherwise
// the rows followed by the footer (progress while a page loads, the page's error with Retry, or
// the count of loaded items). It keeps no data: the rows come from the adapter, the selection
// from the owner's model, and rows coming into view ask the paged list for its next page.
// focusList() gives the keyboard to the rows; while they load the view holds it itself and hands
// it on when they come, unless it moved on.
//
// Main thread.
#pragma once

#include "PagedListRules.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

namespace Tavlen {

class LibraryListView;
class PagedListAdapter;
class PlaceholderView;
class ProgressView;

class PagedListView final : public QWidget {
    Q_OBJECT

public:
    // The owner's selection: the selected row's id. A user's choice of a row is rowSelected().
    struct Selection {
        std::function<std::optional<QString>()> selectedID;
    };

    // Takes the adapter over (made its child).
    PagedListView(PagedListAdapter* adapter, QString emptyText, Selection selection, QWidget* parent = nullptr);

    PagedListAdapter& adapter() const { return *adapter_; }
    LibraryListView& list() const { return *list_; }
    PagedListRules::State state() const { return state_; }
    PagedListRules::Footer footer() const { return footer_; }

    // Shows the owner's selection again; owners call it when their selected row changes.
    void refreshSelection();
    // Gives the focus to the rows, now or once they are shown.
    void focusList();

Q_SIGNALS:
    // A user chose a row that is not the footer.
    void rowSelected(int row);

private:
    void refresh();
    void refreshFooter();
    void rowsEntered(const QList<int>& rows);

    PagedListAdapter* adapter_;
    Selection selection_;
    QStackedLayout* stack_;
    ProgressView* progress_;
    PlaceholderView* failed_;
    PlaceholderView* empty_;
    LibraryListView* list_;
    QPointer<QWidget> footerWidget_;
    PagedListRules::State state_ = PagedListRules::State::progress;
    PagedListRules::Footer footer_;
    bool footerShown_ = false;
};

} // namespace Tavlen
