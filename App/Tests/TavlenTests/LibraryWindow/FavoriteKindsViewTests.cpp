// The favourite kinds list over a real favourites model on a fake backend: the five rows with
// their titles, symbols and identifiers, counts only for counted kinds, one kind always selected,
// and a kind change loading that kind's list; the adapter under QAbstractItemModelTester.
#include "LibraryWindow/FavoriteKindsAdapter.h"
#include "LibraryWindow/FavoriteKindsView.h"
#include "Widgets/LibraryListView.h"
#include "LibraryWindow/LibraryWindowView.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/RealLibraryObjects.h"
#include "TestSupport/RunTask.h"
#include "TavlenTestSupport/SettleViews.h"

#include <QAbstractItemModelTester>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using LibraryBrowser::FavoriteKind;
using LibraryBrowser::FavoritesModel;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKitTestSupport::FakeMusicBackend;
using Tavlen::FavoriteKindsAdapter;
using Tavlen::FavoriteKindsView;
using FavoriteKindsOp = FakeMusicBackend::Operation;

namespace {

class FavoriteKindsViewTest : public testing::Test {
protected:
    FavoriteKindsViewTest()
    {
        LibraryTrack track;
        track.id = MediaID(MediaKind::track, QStringLiteral("t1"));
        track.title = QStringLiteral("One");
        // The same track is stored three times so that the tracks kind counts 3 after loadCounts.
        fake->library.favoriteTracks = {track, track, track};
        // Artists are marked uncounted, so after loading counts the artists row (row 2) still has
        // no CountRole value while counted kinds with no favourites show 0.
        fake->library.uncountedFavoriteKinds = {MediaKind::artist};
        view.setFavorites(favorites);
        view.resize(240, 400);
        view.show();
        // The view is shown and settled before each test, so the first kind (row 0) is already
        // selected when a test starts.
        TavlenTestSupport::settleViews();
    }
    ~FavoriteKindsViewTest() override
    {
        // The view drops its favourites model and the events settle inside the destructor body,
        // while the model and the fake backend are still alive; the view is declared last and is
        // destroyed first.
        view.setFavorites(nullptr);
        TavlenTestSupport::settleViews();
    }
    QModelIndex row(int index) const { return view.adapter()->index(index, 0); }
    QPoint centre(int index) const { return view.list()->visualRect(row(index)).center(); }
    // Returns -1 unless exactly one row is selected, so both no selection and a multiple selection
    // fail the row checks.
    int selectedRow() const
    {
        const auto rows = view.list()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }

    std::shared_ptr<FakeMusicBackend> fake =
        std::make_shared<FakeMusicBackend>("fake", "Fake", BackendCapabilities::favorites);
    std::shared_ptr<FavoritesModel> favorites = std::make_shared<FavoritesModel>(fake, 100);
    FavoriteKindsView view;
};

} // namespace

TEST_F(FavoriteKindsViewTest, FiveRowsWithTitlesSymbolsAndIdentifiers)
{
    struct FavoriteKindsRowCase {
        QString title, symbol, identifier;
    };
    const QList<FavoriteKindsRowCase> expected = {
        {"Tracks", "music.note", "library.favorites.tracks"},
        {"Albums", "square.stack", "library.favorites.albums"},
        {"Artists", "music.mic", "library.favorites.artists"},
        {"Playlists", "music.note.list", "library.favorites.playlists"},
        {"Radio", "antenna.radiowaves.left.and.right", "library.favorites.radios"},
    };
    EXPECT_EQ(view.list()->objectName(), QStringLiteral("library.favorites"));
    // Asserted rather than expected, so the loop below never reads past the adapter's rows.
    ASSERT_EQ(view.adapter()->rowCount(), expected.size());
    for (int index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(row(index).data(Qt::DisplayRole).toString(), expected[index].title);
        EXPECT_EQ(row(index).data(FavoriteKindsAdapter::SymbolRole).toString(), expected[index].symbol);
        EXPECT_EQ(row(index).data(FavoriteKindsAdapter::IdentifierRole).toString(), expected[index].identifier);
        // Each kind row also carries a non-null icon alongside its symbol name.
        EXPECT_FALSE(row(index).data(Qt::DecorationRole).value<QIcon>().isNull());
    }
}

TEST_F(FavoriteKindsViewTest, CountsOnlyForCountedKindsAndZeroIsShown)
{
    // The fatal tester checks the adapter's signals and data for consistency while the counts
    // arrive.
    QAbstractItemModelTester tester(view.adapter(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Before any count load, no row has a count, not even the counted kinds.
    for (int index = 0; index < 5; ++index)
        EXPECT_FALSE(row(index).data(FavoriteKindsAdapter::CountRole).isValid()) << index;
    // runTask drives the count load to completion, and the settle lets the adapter pick up the new
    // counts before the rows are read.
    TestSupport::runTask(favorites->loadCounts());
    TavlenTestSupport::settleViews();
    ASSERT_EQ(favorites->counts().value(FavoriteKind::tracks), 3);
    EXPECT_EQ(row(0).data(FavoriteKindsAdapter::CountRole).toLongLong(), 3);
    EXPECT_EQ(row(0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("3"));
    // Albums are counted but the fake holds no favourite albums, so the row shows 0 rather than no
    // count.
    EXPECT_EQ(row(1).data(FavoriteKindsAdapter::CountRole).toLongLong(), 0);
    EXPECT_EQ(row(1).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("0"));
    EXPECT_FALSE(row(2).data(FavoriteKindsAdapter::CountRole).isValid());
    // A negative count from a server prints as it is.
    FavoriteKindsAdapter adapter;
    // A standalone adapter with counts set directly; row 4 is the radios kind.
    adapter.setCounts({{FavoriteKind::radios, -2}});
    EXPECT_EQ(adapter.index(4, 0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("-2"));
}

TEST_F(FavoriteKindsViewTest, OneKindIsAlwaysSelectedAndChoosingOneLoadsItsList)
{
    EXPECT_EQ(selectedRow(), 0);
    // Clicking row 1 selects albums in the model and starts exactly one favourite albums load.
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, centre(1));
    TavlenTestSupport::settleViews();
    EXPECT_EQ(favorites->selectedKind(), FavoriteKind::albums);
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(fake->callCount(FavoriteKindsOp::favoriteAlbums), 1);

    // A click below the rows and a Ctrl-click on the selected row keep the kind.
    const QPoint below(10, view.list()->viewport()->height() - 2);
    ASSERT_FALSE(view.list()->indexAt(below).isValid());
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, below);
    // A Ctrl-click on the selected row would clear it in an ordinary multi-select list; here the
    // kind must stay selected.
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(1));
    TavlenTestSupport::settleViews();
    EXPECT_EQ(favorites->selectedKind(), FavoriteKind::albums);
    EXPECT_EQ(selectedRow(), 1);

    // A change in the model shows.
    favorites->setSelectedKind(FavoriteKind::radios);
    TavlenTestSupport::settleViews();
    EXPECT_EQ(selectedRow(), 4);
    EXPECT_EQ(fake->callCount(FavoriteKindsOp::favoriteRadios), 1);
}

// In the window: the favourites section's content column is the kinds list of the active model.
TEST(FavoriteKindsWindowTest, TheFavoritesSectionShowsTheActiveModelsKinds)
{
    TavlenTestSupport::PlayerModelFixture f(QVariantMap(), BackendCapabilities::remoteOutputs
                                                               | BackendCapabilities::favorites
                                                               | BackendCapabilities::playlists);
    TavlenTestSupport::settleViews();
    TavlenTestSupport::RealLibraryObjects library(f);
    TavlenTestSupport::settleViews();
    QMainWindow host;
    // The host main window takes ownership of the library window through setCentralWidget.
    auto* window = new Tavlen::LibraryWindowView(*f.model, *library.fallback, library.environment());
    host.setCentralWidget(window);
    host.resize(960, 600);
    host.show();
    TavlenTestSupport::settleViews();
    window->model()->setSection(LibraryBrowser::LibrarySection::favorites);
    TavlenTestSupport::settleViews();
    auto* kinds = window->findChild<FavoriteKindsView*>();
    ASSERT_NE(kinds, nullptr);
    EXPECT_TRUE(kinds->isVisibleTo(&host));
    EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("library.favorites.content")).size(), 1);
    // Row 3 is the playlists kind; the click goes through the window's own model.
    QTest::mouseClick(kinds->list()->viewport(), Qt::LeftButton, {},
                      kinds->list()->visualRect(kinds->adapter()->index(3, 0)).center());
    EXPECT_EQ(window->model()->favorites()->selectedKind(), FavoriteKind::playlists);
    // The host is closed and the events settled before the fixture and library objects go out of
    // scope.
    host.close();
    TavlenTestSupport::settleViews();
}
