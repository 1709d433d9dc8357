// The library grid: adaptive columns, paging on rows that come into view, the footer, the
// thumbnails of the rows in view, and the library cell's roles, clicks and context menu.
#include "SkinsWindowRig.h"

#include "Widgets/ProgressView.h"
#include "SkinsWindow/SkinCellDelegate.h"
#include "SkinsWindow/SkinGridModel.h"
#include "SkinsWindow/SkinGridView.h"
#include "SkinsWindow/SkinLibraryBody.h"

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>

#include <gtest/gtest.h>

using SkinBrowser::SkinBrowserPhase;
using SkinBrowserTestSupport::FakeSkinIndexReading;
using SkinLibrary::SkinStatus;

namespace {

Tavlen::SkinGridView& skinGridShown(SkinsWindowRig& rig)
{
    // The waits make sure the library body shows the grid, not another view, and that the list has
    // a visible range, so callers can read cells and rows.
    Tavlen::SkinGridView& grid = rig.open().libraryBody().grid();
    EXPECT_TRUE(SkinsWindowRig::spin([&] { return rig.view->libraryBody().content() == &grid; }));
    EXPECT_TRUE(SkinsWindowRig::spin([&] { return grid.list().visibleRange().has_value(); }));
    return grid;
}

void skinGridScrollToRow(Tavlen::SkinGridView& grid, int row)
{
    // Putting the row at the bottom brings the rows up to it into view; checkRowsInView then runs
    // the in-view handling (paging, thumbnails) for the new position before the caller checks.
    grid.list().scrollTo(grid.list().model()->index(row, 0), QAbstractItemView::PositionAtBottom);
    grid.list().checkRowsInView();
}

} // namespace

TEST(SkinGrid, ColumnsFollowTheWidth)
{
    for (int width : {640, 920, 1400, 2560}) {
        SkinsWindowRig rig;
        rig.fillLibrary(60);
        Tavlen::SkinGridView& grid = skinGridShown(rig);
        rig.host->resize(width, 640);
        // The viewport is narrower than the host by its frame and scrollbar, so it is waited for
        // to come within 40 pixels of the width.
        ASSERT_TRUE(rig.spin([&] { return grid.list().viewport()->width() >= width - 40; })) << width;
        // Pending tasks run so the column count reflects the new width.
        TestSupport::runPending();
        const int viewport = grid.list().viewport()->width();
        const int content = viewport - 2 * Tavlen::SkinsGrid::padding;
        // Each column takes at least 168 pixels plus a 12-pixel gap, with one gap fewer than
        // columns, hence the +12: content 888 gives (888 + 12) / 180 = 5 columns; a very narrow
        // view still gets one.
        const int expected = std::max(1, (content + 12) / 180);
        EXPECT_EQ(grid.currentColumns().count, expected) << width;
        EXPECT_FALSE(grid.list().horizontalScrollBar()->isVisible());
        QList<QRect> firstRow;
        for (int row = 0; row < expected; ++row)
            firstRow << grid.cellRect(row);
        // Every first-row cell is 168 to 240 wide, lies inside the viewport, shares the first
        // cell's top and sits at least 12 pixels after its neighbour.
        for (int row = 0; row < expected; ++row) {
            const QRect cell = firstRow.at(row);
            EXPECT_GE(cell.width(), 168) << width;
            EXPECT_LE(cell.width(), 240) << width;
            EXPECT_GE(cell.left(), 0);
            EXPECT_LE(cell.right(), viewport - 1);
            EXPECT_EQ(cell.top(), firstRow.first().top()) << "one row of " << expected;
            if (row > 0) {
                EXPECT_GE(cell.left() - firstRow.at(row - 1).right() - 1, 12) << width;
            }
        }
        // Item `expected` starts the second row, so its top lies at least 12 pixels below the
        // first row.
        EXPECT_GT(grid.cellRect(expected).top(), firstRow.first().bottom() + 11) << "the next row 12 below";
    }
}

TEST(SkinGrid, PagesWhenTheLastRowsComeIntoView)
{
    SkinsWindowRig rig;
    rig.fillLibrary(450);
    Tavlen::SkinGridView& grid = skinGridShown(rig);
    // Of 450 skins, only the first page of 200 is loaded.
    ASSERT_EQ(rig.browser().items().size(), 200);
    QAbstractItemModelTester tester(&grid.gridModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy inserted(&grid.gridModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&grid.gridModel(), &QAbstractItemModel::modelReset);
    // The closed gate holds the next skinsMatching page, so the loading state can be observed
    // while it waits.
    auto& gate = rig.fixture.skinReader->gate(FakeSkinIndexReading::Requirement::skinsMatching);
    gate.close();
    rig.fixture.skinReader->clearCalls();

    // Row 150 is not near enough to the end to ask for a page.
    skinGridScrollToRow(grid, 150);
    TestSupport::runPending();
    EXPECT_EQ(rig.fixture.skinReader->callCount(FakeSkinIndexReading::Requirement::skinsMatching), 0);
    // Row 185 is among the last rows, so a page is asked for; while it waits, the footer shows the
    // progress view.
    skinGridScrollToRow(grid, 185);
    ASSERT_TRUE(rig.spin([&] { return gate.waiting() == 1; }));
    EXPECT_TRUE(rig.browser().isLoadingMore());
    EXPECT_TRUE(grid.footer().isVisibleTo(&grid));
    EXPECT_TRUE(grid.footer().findChild<Tavlen::ProgressView*>()->isVisibleTo(&grid.footer()));
    // Reaching row 199 while a page is in flight asks for no second page.
    skinGridScrollToRow(grid, 199);
    TestSupport::runPending();
    EXPECT_EQ(rig.fixture.skinReader->callCount(FakeSkinIndexReading::Requirement::skinsMatching), 1);

    // The scroll value and the top cell are recorded to show that appending keeps the view where
    // it was.
    const int scroll = grid.list().verticalScrollBar()->value();
    const QModelIndex top = grid.list().indexAt(QPoint(grid.list().viewport()->width() / 2, 20));
    gate.open();
    ASSERT_TRUE(rig.spin([&] { return rig.browser().items().size() == 400; }));
    // The second page of 200 arrives as one row insert, not a model reset, so scroll and top cell
    // stay put; the footer hides once it lands.
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(grid.list().verticalScrollBar()->value(), scroll);
    EXPECT_EQ(grid.list().indexAt(QPoint(grid.list().viewport()->width() / 2, 20)), top);
    EXPECT_FALSE(grid.footer().isVisibleTo(&grid));
}

TEST(SkinGrid, FooterShowsTheFailedPageWithRetry)
{
    SkinsWindowRig rig;
    rig.fillLibrary(450);
    Tavlen::SkinGridView& grid = skinGridShown(rig);
    // Every skinsMatching page fails from here, so the page asked for at row 199 ends in a
    // load-more error.
    rig.fixture.skinReader->fail(FakeSkinIndexReading::Requirement::skinsMatching,
                                 std::make_exception_ptr(std::runtime_error("page failed")));
    skinGridScrollToRow(grid, 199);
    ASSERT_TRUE(rig.spin([&] { return rig.browser().loadMoreError().has_value(); }));
    auto* message = grid.footer().findChild<QLabel*>();
    auto* retry = grid.footer().findChild<QPushButton*>();
    EXPECT_TRUE(grid.footer().isVisibleTo(&grid));
    // The footer shows the error text, a Retry button and no progress view.
    EXPECT_EQ(message->text(), *rig.browser().loadMoreError());
    EXPECT_EQ(retry->text(), QStringLiteral("Retry"));
    EXPECT_TRUE(retry->objectName().isEmpty());
    EXPECT_FALSE(grid.footer().findChild<Tavlen::ProgressView*>()->isVisibleTo(&grid.footer()));

    // Passing nullptr stops the failures, so Retry loads the second page and the footer hides.
    rig.fixture.skinReader->fail(FakeSkinIndexReading::Requirement::skinsMatching, nullptr);
    retry->click();
    ASSERT_TRUE(rig.spin([&] { return rig.browser().items().size() == 400; }));
    EXPECT_FALSE(grid.footer().isVisibleTo(&grid));
}

TEST(SkinGrid, AsksForThumbnailsOfTheRowsInViewOnly)
{
    SkinsWindowRig rig;
    rig.fillLibrary(10000);
    QImage prepared(275, 116, QImage::Format_ARGB32_Premultiplied);
    prepared.fill(Qt::blue);
    // With a blue prepared image, thumbnail requests succeed.
    rig.fixture.skinThumbnails->image = prepared;
    Tavlen::SkinGridView& grid = skinGridShown(rig);
    const auto range = *grid.list().visibleRange();
    const int inView = range.second - range.first + 1;
    ASSERT_TRUE(rig.spin([&] { return grid.images().pixmap(range.first) != nullptr; }));
    // One request per row in view, and fewer than 40 rows fit, out of the 10000 skins.
    EXPECT_EQ(rig.fixture.skinThumbnails->requests().size(), inView);
    EXPECT_LT(inView, 40);
    // The pixmap is sized to the current cell width and the delegate's thumbnail height.
    EXPECT_EQ(grid.images().pixmap(range.first)->size(),
              QSize(grid.currentColumns().cellWidth, grid.delegate().thumbnailHeight()));

    // Rows that leave the view have their requests cancelled and their images dropped.
    skinGridScrollToRow(grid, 150);
    for (int row = range.first; row <= range.second; ++row)
        EXPECT_EQ(grid.images().pixmap(row), nullptr);
    // The first inView requests are those of the rows first shown, so their tokens must be
    // cancelled.
    for (qsizetype i = 0; i < inView; ++i)
        EXPECT_TRUE(rig.fixture.skinThumbnails->requests().at(i).token.isCancelled());
}

TEST(SkinGrid, NeverAsksForAFailedSkinsThumbnail)
{
    SkinsWindowRig rig;
    rig.fixture.skinReader->setRecords({FakeSkinIndexReading::record(1, QStringLiteral("Broken"), SkinStatus::failed),
                                        FakeSkinIndexReading::record(2, QStringLiteral("Fine"))});
    rig.fixture.skinThumbnails->image = QImage(275, 116, QImage::Format_ARGB32_Premultiplied);
    skinGridShown(rig);
    // Only the ok skin is asked for; after running pending work the count is still one, so no late
    // request comes for the failed skin.
    ASSERT_TRUE(rig.spin([&] { return rig.fixture.skinThumbnails->requests().size() == 1; }));
    TestSupport::runPending();
    EXPECT_EQ(rig.fixture.skinThumbnails->requests().size(), 1);
    EXPECT_EQ(rig.fixture.skinThumbnails->requests().first().record.name, QStringLiteral("Fine"));
}

TEST(SkinGrid, LibraryCellsShowTheirRecordAndTakeClicks)
{
    struct SkinCellCase {
        const char* id;
        SkinStatus status;
        QStringList warnings;
        qint64 fileCount;
        QString symbol;
        QString count;
        QString tooltip;
        double opacity;
        bool applies;
    };
    // Partial and failed cells show a symbol and their warnings joined by newlines; failed cells
    // are half opaque and do not load when clicked; a count shows only when there is more than one
    // file.
    const QList<SkinCellCase> cases{
        {"ok", SkinStatus::ok, {}, 1, "", "", "", 1.0, true},
        {"partial", SkinStatus::partial, {"a", "b"}, 1, "exclamationmark.triangle", "", "a\nb", 1.0, true},
        {"failed", SkinStatus::failed, {"bad"}, 1, "xmark.octagon", "", "bad", 0.5, false},
        {"three files", SkinStatus::ok, {}, 3, "", "3", "", 1.0, true},
    };
    for (const SkinCellCase& c : cases) {
        SkinsWindowRig rig;
        SkinLibrary::SkinRecord record = FakeSkinIndexReading::record(7, QStringLiteral("Cell"), c.status);
        record.warnings = c.warnings;
        record.fileCount = c.fileCount;
        rig.fixture.skinReader->setRecords({record});
        Tavlen::SkinGridView& grid = skinGridShown(rig);
        const QModelIndex index = grid.gridModel().index(0);
        EXPECT_EQ(index.data(Tavlen::SkinGridModel::StatusSymbolRole).toString(), c.symbol) << c.id;
        EXPECT_EQ(index.data(Tavlen::SkinGridModel::FileCountRole).toString(), c.count) << c.id;
        EXPECT_EQ(index.data(Tavlen::SkinGridModel::WarningsTextRole).toString(), c.tooltip) << c.id;
        EXPECT_EQ(index.data(Tavlen::SkinGridModel::OpacityRole).toDouble(), c.opacity) << c.id;
        EXPECT_EQ(index.data(Tavlen::SkinGridModel::IdentifierRole).toString(), QStringLiteral("skins.cell"));
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Cell"));
        EXPECT_FALSE(index.data(Tavlen::SkinGridModel::CurrentRole).toBool()) << "no current skin";

        // The skin's file is written only now, so the click has a file to load.
        const QString file = rig.writeSkin(QStringLiteral("Cell.wsz"));
        QTest::mouseClick(grid.list().viewport(), Qt::LeftButton, {}, grid.cellRect(0).center());
        TestSupport::runPending();
        if (c.applies) {
            ASSERT_TRUE(rig.spin([&] { return rig.lastSkin() == file; })) << c.id << ": the player model loads it";
            // After the load, the clicked cell reports itself as current.
            EXPECT_TRUE(index.data(Tavlen::SkinGridModel::CurrentRole).toBool()) << "the border follows";
        } else {
            // For a cell that does not apply, pool threads and pending tasks are let finish, so a
            // load would have shown before the check.
            QThreadPool::globalInstance()->waitForDone();
            TestSupport::runPending();
            EXPECT_EQ(rig.lastSkin(), QString()) << c.id;
        }

        // The context menu (also of a failed cell): "Move to Trash" trashes at once.
        QTest::mouseClick(grid.list().viewport(), Qt::RightButton, {}, grid.cellRect(0).center());
        ASSERT_NE(grid.contextMenu(), nullptr) << c.id;
        auto* trash = grid.contextMenu()->findChild<QAction*>(QStringLiteral("skins.cell.trash"));
        ASSERT_NE(trash, nullptr);
        EXPECT_EQ(trash->text(), QStringLiteral("Move to Trash"));
        trash->trigger();
        ASSERT_TRUE(rig.spin([&] { return rig.fixture.skinsTrashed.size() == 1; })) << c.id;
        grid.contextMenu()->close();
    }
}

TEST(SkinGrid, ShowsArchiveTextsAsPlainText)
{
    SkinsWindowRig rig;
    SkinLibrary::SkinRecord record = FakeSkinIndexReading::record(1, QStringLiteral("<b>x</b>"), SkinStatus::partial);
    record.warnings = {QStringLiteral("<img src=\"file:///etc/passwd\">")};
    rig.fixture.skinReader->setRecords({record});
    Tavlen::SkinGridView& grid = skinGridShown(rig);
    const QModelIndex index = grid.gridModel().index(0);
    // The name role keeps the raw markup, so the name is shown as text.
    EXPECT_EQ(index.data(Tavlen::SkinGridModel::NameRole).toString(), QStringLiteral("<b>x</b>"));
    const QString tooltip = index.data(Qt::ToolTipRole).toString();
    // The tooltip escapes archive text, so the warning's markup never reaches it as an image tag.
    EXPECT_FALSE(tooltip.contains(QStringLiteral("<img"))) << tooltip.toStdString();
    // Rendered as the tooltip renders it, the warning reads literally.
    QTextDocument rendered;
    rendered.setHtml(tooltip);
    // Rendering the tooltip as rich text gives back the warning's literal characters, once
    // no-break spaces are read as spaces.
    EXPECT_EQ(rendered.toPlainText().replace(QChar::Nbsp, QLatin1Char(' ')), record.warnings.first());
    // A very long name paints without trouble.
    record.name = QString(5000, QLatin1Char('w'));
    rig.fixture.skinReader->setRecords({record});
    // Reloading picks up the record with a 5000-character name, then a grab of the viewport paints
    // it.
    rig.browser().reload();
    ASSERT_TRUE(rig.spin([&] { return rig.browser().items().value(0).name.size() == 5000; }));
    grid.list().viewport()->grab();
}
