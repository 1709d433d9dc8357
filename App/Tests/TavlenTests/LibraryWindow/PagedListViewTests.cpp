// The paged list view over a real PagedList of albums loaded from a FakeMusicBackend: its four
// states, the footer, Retry in both places, the owner's selection, the keys, and the prefetch as
// rows scroll into view. The adapter runs under QAbstractItemModelTester throughout.
#include "Widgets/LibraryListView.h"
#include "LibraryWindow/PagedListAdapter.h"
#include "LibraryWindow/PagedListView.h"
#include "Widgets/PlaceholderView.h"
#include "Widgets/ProgressView.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "TestSupport/RunTask.h"
#include "TavlenTestSupport/SettleViews.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using LibraryBrowser::PagedList;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKitTestSupport::FakeMusicBackend;
using Tavlen::PagedListAdapter;
using Tavlen::PagedListView;
using Tavlen::PagedListRules::Footer;
using Tavlen::PagedListRules::State;
using Op = FakeMusicBackend::Operation;

namespace {

// Builds `count` albums with IDs "0" to "count-1" and titles "Album i", leaving every other field
// empty. The tests later read these IDs back from the adapter as "album:i".
QList<LibraryAlbum> pagedListAlbums(int count)
{
    QList<LibraryAlbum> albums;
    for (int i = 0; i < count; ++i)
        albums.append(LibraryAlbum(MediaID(MediaKind::album, QString::number(i)), QStringLiteral("Album %1").arg(i),
                                   std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    return albums;
}

// A list of albums in a shown window, loading from the fake in pages of 100.
struct PagedListHarness {
    // The list loads 100 rows per page and asks the fake for albums through the loader for each
    // page request. The loader holds only a weak reference, so the list does not keep the fake
    // alive.
    explicit PagedListHarness(int albums, std::optional<QString> selected = std::nullopt)
        : backend(std::make_shared<FakeMusicBackend>(QStringLiteral("fake"), QStringLiteral("Fake"),
                                                     MusicBackendKit::BackendCapabilities())),
          list(std::make_shared<PagedList<LibraryAlbum>>(
              100, 10,
              [weak = std::weak_ptr<FakeMusicBackend>(backend)](MusicBackendKit::PageRequest page,
                                                                 Support::CancellationToken token) {
                  return weak.lock()->albums(std::nullopt, page, std::move(token));
              })),
          selectedID(std::move(selected))
    {
        // The albums are stored after the list is built. Nothing is fetched until a test calls
        // `reload`, which is why the first test finds the view in its progress state right after
        // construction.
        backend->library.albums = pagedListAlbums(albums);
        auto* adapter = PagedListAdapter::overItems<LibraryAlbum>(list, [](const LibraryAlbum& a) { return a.title; });
        // Created before the view and kept for the harness's lifetime, so every insert, remove and
        // reset the tests cause is checked. With Fatal reporting, any breach of the model contract
        // stops the run.
        tester = std::make_unique<QAbstractItemModelTester>(adapter, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The selection callback reads `selectedID` on every call. A test can therefore change
        // that member and call `refreshSelection` to move the shown selection.
        view = new PagedListView(adapter, QStringLiteral("No Albums"),
                                 PagedListView::Selection{
                                     .selectedID = [this] { return selectedID; },
                                 });
        // Records every row the view reports as chosen, in order, including repeats.
        QObject::connect(view, &PagedListView::rowSelected, [this](int row) { chosen.append(row); });
        window.setCentralWidget(view);
        window.resize(400, 300);
        window.show();
    }
    ~PagedListHarness()
    {
        window.close();
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    }

    // Counts album requests whose arguments include "offset=N". The prefetch test uses this to see
    // how often the second page, at offset 100, was requested.
    int offsetCalls(qint64 offset) const
    {
        int count = 0;
        for (const auto& call : backend->callsOf(Op::albums))
            count += call.arguments.contains(QStringLiteral("offset=%1").arg(offset)) ? 1 : 0;
        return count;
    }
    // Scrolls the rows' scroll bar so that `row` is the last row in view.
    void scrollToBottomRow(int row)
    {
        auto& rows = view->list();
        // Assumes every row has row 0's height. For example, with 20-pixel rows and a 280-pixel
        // viewport, row 99 gives (99 + 1) * 20 - 280 = 1720, which puts row 99's bottom edge on
        // the viewport's bottom edge.
        const int height = rows.visualRect(rows.model()->index(0, 0)).height();
        rows.verticalScrollBar()->setValue((row + 1) * height - rows.viewport()->height());
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    }
    // The owner takes every row chosen, the rows opened are kept, and the keys are on the rows;
    // the rows opened.
    const QList<int>& workFromTheKeys()
    {
        auto& rows = view->list();
        // Turns each chosen row into the owner's selection "album:row" and pushes it back with
        // refreshSelection, so the shown selection follows the keys. The view is the connection's
        // context, so the connection ends with the view.
        QObject::connect(view, &PagedListView::rowSelected, view, [this](int row) {
            selectedID = QStringLiteral("album:%1").arg(row);
            view->refreshSelection();
        });
        QObject::connect(&rows, &Tavlen::LibraryListView::opened, &rows, [this](int row) { opened << row; });
        // The window is activated and the rows get focus so that the later key clicks reach the
        // list. The returned reference keeps growing as later keys open rows.
        QApplication::setActiveWindow(&window);
        rows.setFocus(Qt::TabFocusReason);
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
        return opened;
    }
    QString footerText(const char* name) const
    {
        auto* label = view->findChild<QLabel*>(QString::fromUtf8(name));
        // A label that is missing or hidden within the view reads as an empty string, so a hidden
        // footer compares as empty.
        return label && label->isVisibleTo(view) ? label->text() : QString();
    }

    std::shared_ptr<FakeMusicBackend> backend;
    std::shared_ptr<PagedList<LibraryAlbum>> list;
    std::optional<QString> selectedID;
    QList<int> chosen;
    QList<int> opened;
    QMainWindow window;
    PagedListView* view = nullptr;
    // Declared last, so the tester is destroyed first, before the window and the list it watches.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

// With 523 albums, the first page of 100 gives 101 rows: the albums plus a footer row, which
// cannot be selected and reads "100 of 523". Before any load and while the held fetch is pending,
// the view shows the same progress state.
TEST(PagedListViewTest, IdleAndLoadingShowTheSameSpinnerThenTheRowsAndTheCount)
{
    PagedListHarness h(523);
    EXPECT_EQ(h.view->state(), State::progress);
    h.backend->hold(Op::albums);
    h.list->reload();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.view->state(), State::progress);
    h.backend->release(Op::albums);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.view->state(), State::list);
    EXPECT_EQ(h.view->adapter().rowCount(), 101);
    EXPECT_EQ(h.footerText("library.list.footer.count"), QStringLiteral("100 of 523"));
    EXPECT_FALSE(h.view->adapter().flags(h.view->adapter().index(100, 0)) & Qt::ItemIsSelectable);
}

TEST(PagedListViewTest, FailedFirstPageShowsTheMessageVerbatimAndRetryReloads)
{
    PagedListHarness h(5);
    // The message contains "%d" to show that the text reaches the placeholder unchanged. The
    // description must equal the list's phase message and still contain the literal text.
    h.backend->fail(Op::albums, MusicBackendError::unreachable(QStringLiteral("50%d done")));
    h.list->reload();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    ASSERT_EQ(h.view->state(), State::failed);
    auto* failed = h.view->findChild<Tavlen::PlaceholderView*>(QStringLiteral("library.list.failed"));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->title(), QStringLiteral("Couldn't load"));
    EXPECT_EQ(failed->symbol(), QStringLiteral("exclamationmark.triangle"));
    EXPECT_EQ(failed->description(), h.list->phase().message);
    EXPECT_TRUE(failed->description().contains(QStringLiteral("50%d done")));
    // Holding the fetch keeps the retried load pending, so the progress state can be seen. The
    // second request confirms that Retry reloaded.
    h.backend->hold(Op::albums);
    auto* retry = failed->findChild<QPushButton*>(QStringLiteral("library.list.retry"));
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.view->state(), State::progress);
    EXPECT_EQ(h.backend->callCount(Op::albums), 2);
    h.backend->release(Op::albums);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.view->state(), State::list);
}

TEST(PagedListViewTest, EmptyLoadedListShowsTheEmptyText)
{
    // Zero albums gives the empty state, with the title passed to the view and the "music.note"
    // symbol.
    PagedListHarness h(0);
    h.list->reload();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    ASSERT_EQ(h.view->state(), State::empty);
    auto* empty = h.view->findChild<Tavlen::PlaceholderView*>(QStringLiteral("library.list.empty"));
    EXPECT_EQ(empty->title(), QStringLiteral("No Albums"));
    EXPECT_EQ(empty->symbol(), QStringLiteral("music.note"));
}

TEST(PagedListViewTest, NoFooterWithoutATotalAndAllLoadedStillCounts)
{
    // When the backend reports no total, the footer shows nothing. When it does report one, the
    // footer still counts after all 30 rows have loaded.
    PagedListHarness h(30);
    h.backend->reportsTotal = false;
    h.list->reload();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.view->footer().kind, Footer::Kind::nothing);
    h.backend->reportsTotal = true;
    h.list->reload();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.footerText("library.list.footer.count"), QStringLiteral("30 of 30"));
}

TEST(PagedListViewTest, PrefetchAsksOnceForTheNextPageAndAgainAfterAFailure)
{
    // With 1000 albums only the first 100 are loaded. Row 80 at the bottom asks for nothing, but
    // reaching row 99, the last loaded row, asks once for offset 100.
    PagedListHarness h(1000);
    h.list->reload();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    ASSERT_EQ(h.view->state(), State::list);
    EXPECT_EQ(h.offsetCalls(100), 0);
    h.scrollToBottomRow(80);
    EXPECT_EQ(h.offsetCalls(100), 0);

    h.backend->hold(Op::albums);
    h.scrollToBottomRow(99);
    EXPECT_EQ(h.offsetCalls(100), 1);
    EXPECT_EQ(h.view->footer().kind, Footer::Kind::progress);
    // While that request is held, scrolling away and back or re-checking the rows in view does not
    // ask again.
    h.scrollToBottomRow(98);
    h.scrollToBottomRow(99);
    EXPECT_EQ(h.offsetCalls(100), 1);
    h.view->list().checkRowsInView();
    EXPECT_EQ(h.offsetCalls(100), 1);

    // The failed page leaves the 100 rows in place under an error footer. A re-check alone does
    // not retry, but scrolling away to row 60 and back to row 99 asks again, and that request
    // succeeds with 200 rows.
    h.backend->fail(Op::albums, MusicBackendError::unreachable(QStringLiteral("gone")));
    h.backend->release(Op::albums);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    ASSERT_EQ(h.view->footer().kind, Footer::Kind::error);
    EXPECT_EQ(h.view->adapter().rowsShown(), 100);
    h.view->list().checkRowsInView();
    EXPECT_EQ(h.offsetCalls(100), 1);
    h.scrollToBottomRow(60);
    h.scrollToBottomRow(99);
    EXPECT_EQ(h.offsetCalls(100), 2);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.view->adapter().rowsShown(), 200);
}

TEST(PagedListViewTest, FooterRetryKeepsTheRows)
{
    // 150 albums: the first page loads 100 rows and loadMore fails for the remaining 50. Retrying
    // from the footer keeps the 100 rows while the held request is pending. After release the list
    // reaches 150 rows and a count footer.
    PagedListHarness h(150);
    h.list->reload();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    h.backend->fail(Op::albums, MusicBackendError::unreachable(QStringLiteral("later")));
    h.list->loadMore();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    ASSERT_EQ(h.view->footer().kind, Footer::Kind::error);
    auto* retry = h.view->findChild<QPushButton*>(QStringLiteral("library.list.footer.retry"));
    ASSERT_NE(retry, nullptr);
    h.backend->hold(Op::albums);
    QTest::mouseClick(retry, Qt::LeftButton);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.view->footer().kind, Footer::Kind::progress);
    EXPECT_EQ(h.view->adapter().rowsShown(), 100);
    h.backend->release(Op::albums);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.view->adapter().rowsShown(), 150);
    EXPECT_EQ(h.view->footer(), (Footer{Footer::Kind::count, QStringLiteral("150 of 150")}));
}

// The footer is no stop for the keys; Return and Space act on the focused row, which the owner
// takes as its selection, and open it where no primary action is listened to.
TEST(PagedListViewTest, TheKeysStepOverTheFooterAndReturnAndSpaceOpenTheFocusedRow)
{
    // With three albums, the footer row sits at row 3. Focusing the list puts the focus on row 0
    // without choosing it.
    PagedListHarness h(3);
    h.list->reload();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    ASSERT_EQ(h.footerText("library.list.footer.count"), QStringLiteral("3 of 3"));
    auto& rows = h.view->list();
    const QList<int>& opened = h.workFromTheKeys();
    ASSERT_TRUE(rows.hasFocus());
    EXPECT_EQ(rows.currentIndex().row(), 0) << "the focus lands on the first row";
    EXPECT_TRUE(h.chosen.isEmpty());

    // Each step gives a key, the row expected to hold the focus after it, and the cumulative lists
    // of chosen and opened rows. End, Down and Page Down at row 2 choose nothing new, and Space
    // opens row 1 without choosing it again.
    const struct {
        const char* id;
        Qt::Key key;
        int focused;
        QList<int> chosen;
        QList<int> opened;
    } steps[] = {
        {"Return opens the focused row", Qt::Key_Return, 0, {0}, {0}},
        {"End stops on the last row, not the footer", Qt::Key_End, 2, {0, 2}, {0}},
        {"Down stays on the last row", Qt::Key_Down, 2, {0, 2}, {0}},
        {"Page Down stays on the last row", Qt::Key_PageDown, 2, {0, 2}, {0}},
        {"Up moves the focus and the selection", Qt::Key_Up, 1, {0, 2, 1}, {0}},
        {"Space opens the focused row", Qt::Key_Space, 1, {0, 2, 1}, {0, 1}},
    };
    for (const auto& step : steps) {
        QTest::keyClick(&rows, step.key);
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
        EXPECT_EQ(rows.currentIndex().row(), step.focused) << step.id;
        EXPECT_EQ(h.chosen, step.chosen) << step.id;
        EXPECT_EQ(opened, step.opened) << step.id;
        // Because the owner takes every chosen row back as its selection, exactly one row is
        // selected after each step, and it is the focused row.
        ASSERT_EQ(rows.selectionModel()->selectedRows().size(), 1) << step.id;
        EXPECT_EQ(rows.selectionModel()->selectedRows().first().row(), step.focused) << step.id;
    }
}

// The only row goes and comes back (a live change of the library) while the list holds the
// focus. Qt moves the focus row to the row after the one removed: the footer, which stays the
// focus row as the album comes back before it. The focus never rests where the selection cannot
// follow: with the keys back on the list, the album is the focus row, and Down and Return open it.
TEST(PagedListViewTest, TheFocusRowNeverRestsOnTheFooterWhenTheRowsBeforeItGoAndCome)
{
    // One album and its footer. The focus starts on the album before the album is removed and
    // inserted back at row 0.
    PagedListHarness h(1);
    h.list->reload();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    auto& rows = h.view->list();
    const QList<int>& opened = h.workFromTheKeys();
    ASSERT_EQ(rows.currentIndex().row(), 0);

    // Copied before removal because `remove` drops the album from the list.
    const LibraryAlbum album = h.list->items().first();
    h.list->remove(album.id);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    h.list->insert(album, 0);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    ASSERT_EQ(rows.model()->rowCount(), 2) << "the album and the footer";
    rows.setFocus(Qt::TabFocusReason);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    ASSERT_TRUE(rows.hasFocus());
    // The focus must be on the album again, not on the footer that Qt moved it to when the album
    // was removed.
    EXPECT_EQ(rows.currentIndex().row(), 0) << "the focus row is row " << rows.currentIndex().row();

    // Down has no album row to move to and must stay on row 0, so Return opens the album.
    QTest::keyClick(&rows, Qt::Key_Down);
    QTest::keyClick(&rows, Qt::Key_Return);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(opened, QList<int>{0}) << "Down and Return did not open the album";
}

// The focus row is removed (a live change of the library) while the list holds the focus: the
// focus goes to the nearest row that stays and can be chosen, the one after first, never to the
// row going, a group header or the footer; with none left there is no focus row. The same for a
// list that keeps its own selection and one that shows its owner's, and the move chooses nothing.
TEST(PagedListViewTest, TheFocusRowGoesToTheNearestChoosableRowThatStaysWhenItIsRemoved)
{
    // Each case gives the album count, the rows made unselectable as headers, the focused row to
    // remove, and the ID expected to hold the focus afterwards. For example, with 4 albums and a
    // header at row 2, removing row 3 leaves only the footer after it, so the focus skips back
    // past the header to "album:1".
    const struct {
        const char* id;
        int albums;
        QList<int> headers;
        int focused;
        std::optional<std::string> focusAfter;
    } cases[] = {
        {"a header just before it: the row after", 5, {2}, 3, "album:4"},
        {"a row on each side: the row after", 3, {}, 1, "album:2"},
        {"the last row before the footer: the nearest before, past the header", 4, {2}, 3, "album:1"},
        {"only a header stays: no focus row", 2, {0}, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        // A fresh harness is built for each mode, so no state carries over between runs.
        for (const bool ownSelection : {true, false}) {
            const std::string id = std::string(c.id) + (ownSelection ? " (own selection)" : " (owner's selection)");
            PagedListHarness h(c.albums);
            h.view->adapter().setSelectable([headers = c.headers](int row) { return !headers.contains(row); });
            h.list->reload();
            TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
            auto& rows = h.view->list();
            rows.setOwnSelection(ownSelection);
            QApplication::setActiveWindow(&h.window);
            rows.setFocus(Qt::TabFocusReason);
            TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
            // NoUpdate moves the focus without selecting, so nothing is chosen before the removal.
            rows.selectionModel()->setCurrentIndex(rows.model()->index(c.focused, 0), QItemSelectionModel::NoUpdate);
            ASSERT_TRUE(rows.hasFocus()) << id;
            ASSERT_EQ(rows.currentIndex().row(), c.focused) << id;

            ASSERT_TRUE(h.list->remove(h.list->items().at(c.focused).id).has_value()) << id;
            TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
            // One album fewer plus the footer row, so the row count equals the original album
            // count.
            ASSERT_EQ(rows.model()->rowCount(), c.albums) << id;
            const QModelIndex current = rows.currentIndex();
            const std::optional<std::string> focusAfter =
                current.isValid() ? std::optional(h.view->adapter().idOf(current.row()).toStdString()) : std::nullopt;
            EXPECT_EQ(focusAfter, c.focusAfter) << id << ": the focus row is row " << current.row();
            EXPECT_EQ(h.chosen, QList<int>{}) << id << ": the removal chose a row";
        }
    }
}

TEST(PagedListViewTest, SelectionFollowsTheOwnerAndIgnoresDeselection)
{
    // "album:120" lies beyond the first page, so nothing is selected until loadMore brings row 120
    // in, and then that row is selected.
    PagedListHarness h(150, QStringLiteral("album:120"));
    h.list->reload();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    auto& rows = h.view->list();
    EXPECT_TRUE(rows.selectionModel()->selectedRows().isEmpty());
    h.list->loadMore();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    ASSERT_EQ(rows.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(rows.selectionModel()->selectedRows().first().row(), 120);

    // The owner moves its selection to row 1. A Ctrl-click on that selected row would deselect it
    // in a plain list, but here it chooses nothing and row 1 stays selected.
    h.selectedID = QStringLiteral("album:1");
    h.view->refreshSelection();
    rows.scrollToTop();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::ControlModifier, rows.visualRect(rows.model()->index(1, 0)).center());
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_TRUE(h.chosen.isEmpty());
    ASSERT_EQ(rows.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(rows.selectionModel()->selectedRows().first().row(), 1);

    // A plain click reports row 3 as chosen, but the owner's `selectedID` is unchanged, so the
    // shown selection stays on row 1.
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.visualRect(rows.model()->index(3, 0)).center());
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.chosen, QList<int>{3});
    EXPECT_EQ(rows.selectionModel()->selectedRows().first().row(), 1);
}
