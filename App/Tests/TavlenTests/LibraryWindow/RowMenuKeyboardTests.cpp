// The row menus of the library window's lists and the Skins window's grids from the keyboard and
// from accessibility: the Menu key, Shift+F10 and a screen reader's ShowMenu action on the current
// row open the very menu a right press on that row opens, at that row; and what a screen reader
// reads of the rows: names, values, roles, states and the favourite heart as a check box.
#include "LibraryWindow/AlbumArtView.h"
#include "LibraryWindow/AlbumListView.h"
#include "LibraryWindow/ArtistListView.h"
#include "Widgets/LibraryListView.h"
#include "LibraryWindow/PagedListView.h"
#include "LibraryWindow/PlaylistListView.h"
#include "LibraryWindow/RadioListView.h"
#include "LibraryWindow/TrackListView.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "MusicLibraryKit/ArtworkCache.h"
#include "SkinsWindow/MuseumGridView.h"
#include "SkinsWindow/MuseumModeView.h"
#include "SkinsWindow/MuseumStatusView.h"
#include "SkinsWindow/SkinGridView.h"
#include "SkinsWindow/SkinLibraryBody.h"
#include "SkinsWindow/SkinsWindowRig.h"
#include "TavlenTestSupport/LibraryViewHost.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/SettleViews.h"

#include <QAccessible>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using LibraryBrowser::LibrarySection;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::LibraryArtist;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::LibraryRadio;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::PlaylistEditing;
using MusicBackendKit::PlaylistSource;
using TavlenTestSupport::PlayerModelFixture;
using TavlenTestSupport::settleViews;

namespace {

// Favourites are on so track rows carry a heart; the radio case adds radio on top of this set.
BackendCapabilities rowMenuServer()
{
    return BackendCapabilities::remoteOutputs | BackendCapabilities::favorites | BackendCapabilities::playlists
           | BackendCapabilities::playlistEditing | BackendCapabilities::search;
}

// Favourite state is optional; nullopt by default, true for the first track of showTracks.
LibraryTrack rowMenuTrack(int n, std::optional<bool> favorite = std::nullopt)
{
    LibraryTrack track;
    track.id = MediaID(MediaKind::track, QStringLiteral("t%1").arg(n));
    track.title = QStringLiteral("Track %1").arg(n);
    track.artistName = QStringLiteral("ABBA");
    track.duration = 60;
    track.isFavorite = favorite;
    return track;
}

LibraryAlbum rowMenuAlbum(const QString& id, const QString& title)
{
    LibraryAlbum album;
    album.id = MediaID(MediaKind::album, id);
    album.title = title;
    return album;
}

// The library view host over this file's server.
struct RowMenuLibrary : TavlenTestSupport::LibraryViewHost {
    // The host's defaults come from this file's server unless a test passes other capabilities.
    explicit RowMenuLibrary(BackendCapabilities capabilities = rowMenuServer()) : LibraryViewHost(capabilities) {}

    // A track list of an album of three tracks, the first a favourite.
    Tavlen::LibraryListView& showTracks()
    {
        const LibraryAlbum album = rowMenuAlbum(QStringLiteral("a1"), QStringLiteral("Gold"));
        f.musicAssistant->library.albumTracks.insert(album.id, {rowMenuTrack(1, true), rowMenuTrack(2), rowMenuTrack(3)});
        connect();
        auto* view = new Tavlen::TrackListView(*f.model);
        view->setLibrary(browser);
        browser->select(album);
        show(view);
        return view->list();
    }
};

// A view on screen whose row `row` has a menu; `keep` holds whatever the view lives in.
struct RowMenuShown {
    // keep is type-erased, so a library host or a Skins rig can be held alike; the view stays
    // alive as long as this struct.
    Tavlen::LibraryListView* list = nullptr;
    int row = 0;
    // Owner of the whole set-up behind list.
    std::shared_ptr<void> keep;
};

// The titles of a menu and its submenus, disabled entries marked, as the user sees them.
QStringList rowMenuTitles(const QMenu& menu)
{
    QStringList titles;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            titles << QStringLiteral("—");
            continue;
        }
        titles << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        if (QMenu* submenu = action->menu())
            for (const QString& title : rowMenuTitles(*submenu))
                titles << QStringLiteral("  ") + title;
    }
    return titles;
}

// What opens after `gesture`: the menu's titles and its place on screen; nothing when no menu
// opened. The menu is closed again.
struct RowMenuOpened {
    QStringList titles;
    QPoint at;
};

// The first settle keeps deferred deletes so the opened popup is not deleted before it is read;
// the second, after closing, lets the next gesture start with no popup open.
std::optional<RowMenuOpened> rowMenuAfter(const std::function<void()>& gesture)
{
    gesture();
    settleViews(TavlenTestSupport::DeferredDeletes::keep);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return std::nullopt;
    // pos() is the menu's top-left in screen coordinates, so comparing it across gestures compares
    // where each menu opened.
    RowMenuOpened opened{rowMenuTitles(*menu), menu->pos()};
    menu->close();
    settleViews();
    return opened;
}

// The row's interface is the list interface's child at that index; nullptr when the list has no
// interface.
QAccessibleInterface* rowMenuAccessibleRow(Tavlen::LibraryListView& list, int row)
{
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list);
    return view ? view->child(row) : nullptr;
}

// The Skins window on its library source, with the library's records in the grid.
Tavlen::SkinGridView& rowMenuSkinGrid(SkinsWindowRig& rig)
{
    Tavlen::SkinBrowserWindowView& window = rig.open();
    Tavlen::SkinGridView& grid = window.libraryBody().grid();
    EXPECT_TRUE(SkinsWindowRig::spin([&] { return window.libraryBody().content() == &grid; }));
    EXPECT_TRUE(SkinsWindowRig::spin([&] { return grid.list().visibleRange().has_value(); }));
    return grid;
}

// The Skins window on its museum source, with the museum's first page in the grid.
Tavlen::MuseumGridView& rowMenuMuseumGrid(SkinsWindowRig& rig)
{
    Tavlen::SkinBrowserWindowView& window = rig.open();
    window.setSource(Tavlen::SkinsSource::museum);
    Tavlen::MuseumStatusView& status = window.museumView()->statusView();
    Tavlen::MuseumGridView& grid = status.grid();
    EXPECT_TRUE(SkinsWindowRig::spin([&] { return status.content() == &grid; }));
    EXPECT_TRUE(SkinsWindowRig::spin([&] { return grid.list().visibleRange().has_value(); }));
    return grid;
}

// id names the case in failure messages; show builds the view and returns it with the row to use.
struct RowMenuCase {
    const char* id;
    std::function<RowMenuShown()> show;
};

TEST(RowMenuKeyboard, TheMenuKeyShiftF10AndShowMenuOpenTheRightClickMenuOfTheCurrentRow)
{
    // Every case uses row 1, so each view needs at least two rows.
    const QList<RowMenuCase> cases{
        {"tracks",
         [] {
             auto library = std::make_shared<RowMenuLibrary>();
             Tavlen::LibraryListView& list = library->showTracks();
             return RowMenuShown{&list, 1, library};
         }},
        {"albums",
         [] {
             auto library = std::make_shared<RowMenuLibrary>();
             library->f.musicAssistant->library.albums = {rowMenuAlbum(QStringLiteral("a1"), QStringLiteral("One")),
                                                          rowMenuAlbum(QStringLiteral("a2"), QStringLiteral("Two"))};
             library->connect();
             library->browser->setSection(LibrarySection::albums);
             // The album list is built over the browser's album list, with the host's artwork
             // cache.
             auto* view = new Tavlen::AlbumListView(*library->f.model, library->browser, library->browser->allAlbums(),
                                                    true, library->artwork());
             library->show(view);
             return RowMenuShown{&view->list(), 1, library};
         }},
        {"artists",
         [] {
             auto library = std::make_shared<RowMenuLibrary>();
             library->f.musicAssistant->library.artists = {
                 LibraryArtist(MediaID(MediaKind::artist, QStringLiteral("r1")), QStringLiteral("ABBA"), std::nullopt,
                               std::nullopt),
                 LibraryArtist(MediaID(MediaKind::artist, QStringLiteral("r2")), QStringLiteral("Blondie"),
                               std::nullopt, std::nullopt)};
             library->connect();
             auto* view = new Tavlen::ArtistListView(*library->f.model, library->browser, library->artwork());
             library->show(view);
             return RowMenuShown{&view->list(), 1, library};
         }},
        {"playlists",
         [] {
             auto library = std::make_shared<RowMenuLibrary>();
             LibraryPlaylist playlist;
             playlist.id = MediaID(MediaKind::playlist, QStringLiteral("p1"));
             playlist.name = QStringLiteral("Road Trip");
             playlist.source = PlaylistSource::user();
             playlist.editing = PlaylistEditing::rename | PlaylistEditing::delete_ | PlaylistEditing::addRemove;
             playlist.isEditable = true;
             library->f.musicAssistant->library.playlists = {playlist};
             library->connect();
             // The section is set and settled before the playlist view is built, unlike the radio
             // case, which sets it after showing.
             library->browser->setSection(LibrarySection::playlists);
             settleViews();
             auto* view = new Tavlen::PlaylistListView(*library->f.model, library->browser);
             library->show(view);
             // Row 0 is the group's header.
             return RowMenuShown{&view->list(), 1, library};
         }},
        {"radio",
         [] {
             auto library = std::make_shared<RowMenuLibrary>(rowMenuServer() | BackendCapabilities::radio);
             library->f.musicAssistant->library.radios = {
                 LibraryRadio(MediaID(MediaKind::radio, QStringLiteral("s1")), QStringLiteral("One"), std::nullopt,
                              true),
                 LibraryRadio(MediaID(MediaKind::radio, QStringLiteral("s2")), QStringLiteral("Two"), std::nullopt,
                              true)};
             library->connect();
             // The radio list's rows sit in a paged list, so its inner list is the one tested.
             auto* view = new Tavlen::RadioListView(*library->f.model, library->browser, nullptr, library->artwork());
             library->show(view);
             library->browser->setSection(LibrarySection::radio);
             settleViews();
             return RowMenuShown{&view->pagedList().list(), 1, library};
         }},
        {"library skins",
         [] {
             auto rig = std::make_shared<SkinsWindowRig>();
             rig->fillLibrary(3);
             return RowMenuShown{&rowMenuSkinGrid(*rig).list(), 1, rig};
         }},
        {"museum skins",
         [] {
             auto rig = std::make_shared<SkinsWindowRig>();
             rig->fillMuseum(3);
             return RowMenuShown{&rowMenuMuseumGrid(*rig).list(), 1, rig};
         }},
    };
    for (const RowMenuCase& c : cases) {
        // The case's set-up lives until shown goes out of scope at the end of the iteration.
        const RowMenuShown shown = c.show();
        ASSERT_NE(shown.list, nullptr) << c.id;
        Tavlen::LibraryListView& list = *shown.list;
        const QModelIndex index = list.model()->index(shown.row, 0);
        // The row's centre in viewport coordinates, where the right press goes.
        const QPoint centre = list.visualRect(index).center();

        // The right press and release set the reference titles and position the other gestures
        // must match.
        const auto byMouse = rowMenuAfter([&] {
            QTest::mousePress(list.viewport(), Qt::RightButton, {}, centre);
            QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, centre);
        });
        ASSERT_TRUE(byMouse) << c.id << ": a right press opened no menu";
        EXPECT_FALSE(byMouse->titles.isEmpty()) << c.id;

        // The row is the current one, as the arrow keys leave it; the keyboard asks for its menu.
        list.setFocus();
        // The row is made current, with focus on the list, before the keyboard gestures.
        list.setCurrentIndex(index);
        const auto byMenuKey = rowMenuAfter([&] { QTest::keyClick(&list, Qt::Key_Menu); });
        const auto byShiftF10 = rowMenuAfter([&] { QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier); });
        const auto byPlatform = rowMenuAfter([&] {
            // What Qt's X11 back end sends after the Menu key.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), list.mapToGlobal(QPoint()));
            QCoreApplication::sendEvent(&list, &event);
        });
        const auto byScreenReader = rowMenuAfter([&] {
            // ASSERT inside the lambda returns from the lambda only; no popup then opens and the
            // ASSERT_TRUE below fails the case.
            QAccessibleInterface* row = rowMenuAccessibleRow(list, shown.row);
            ASSERT_NE(row, nullptr);
            ASSERT_NE(row->actionInterface(), nullptr);
            row->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        });
        // Each keyboard and accessibility gesture is checked against the right press, with the
        // gesture's name in any failure.
        for (const auto& [how, opened] : {std::pair{"Menu key", byMenuKey}, std::pair{"Shift+F10", byShiftF10},
                                          std::pair{"keyboard event", byPlatform},
                                          std::pair{"ShowMenu", byScreenReader}}) {
            ASSERT_TRUE(opened) << c.id << ": " << how << " opened no menu";
            EXPECT_EQ(opened->titles, byMouse->titles) << c.id << ": " << how;
            // Same position as the right press, so each gesture opens its menu at the row and not
            // at the list's corner.
            EXPECT_EQ(opened->at, byMouse->at) << c.id << ": " << how << " opens the menu away from the row";
        }
    }
}

TEST(RowMenuKeyboard, OtherKeysOpenNoMenu)
{
    // Plain F10, Control+F10 and Shift+Menu are each checked to open nothing.
    RowMenuLibrary library;
    Tavlen::LibraryListView& list = library.showTracks();
    list.setFocus();
    list.setCurrentIndex(list.model()->index(0, 0));
    EXPECT_FALSE(rowMenuAfter([&] { QTest::keyClick(&list, Qt::Key_F10); }));
    EXPECT_FALSE(rowMenuAfter([&] { QTest::keyClick(&list, Qt::Key_F10, Qt::ControlModifier); }));
    EXPECT_FALSE(rowMenuAfter([&] { QTest::keyClick(&list, Qt::Key_Menu, Qt::ShiftModifier); }));
}

// Accessibility ----------------------------------------------------------------------------------

TEST(RowAccessibility, RowsCarryTheirNamesAndTheHeartIsACheckBoxThatToggles)
{
    // Three tracks, the first a favourite, on a server with favourites.
    RowMenuLibrary library;
    Tavlen::LibraryListView& list = library.showTracks();
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(view, nullptr);
    // The list reads as a List, each row as a ListItem named by its title.
    EXPECT_EQ(view->role(), QAccessible::List);
    ASSERT_EQ(view->childCount(), 3);

    QAccessibleInterface* first = view->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::ListItem);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("Track 1"));
    EXPECT_EQ(first->parent(), view);
    EXPECT_EQ(view->indexOfChild(first), 0);
    // Asking for the same child again returns the same interface pointer.
    EXPECT_EQ(view->child(0), first) << "asked again, the same row";
    // The row's accessible rectangle is in global coordinates and centred on the row's visual
    // rectangle.
    EXPECT_EQ(first->rect().center(), list.viewport()->mapToGlobal(list.visualRect(list.model()->index(0, 0)).center()));

    // The current row of the focused list reads as focused; selecting it as selected.
    list.setFocus();
    // A click on row 1 makes it both current and selected.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(1, 0)).center());
    settleViews();
    QAccessibleInterface* second = view->child(1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->state().selected);
    EXPECT_TRUE(second->state().focused);
    EXPECT_FALSE(first->state().selected);
    // The focused child of the list is the current row.
    EXPECT_EQ(view->focusChild(), second);

    // The hearts: named "Favorite", checked for the favourite.
    ASSERT_EQ(first->childCount(), 1);
    // The only child of a row is its heart.
    QAccessibleInterface* favoriteHeart = first->child(0);
    ASSERT_NE(favoriteHeart, nullptr);
    EXPECT_EQ(favoriteHeart->role(), QAccessible::CheckBox);
    EXPECT_EQ(favoriteHeart->text(QAccessible::Name), QStringLiteral("Favorite"));
    EXPECT_EQ(favoriteHeart->text(QAccessible::Value), QStringLiteral("On"));
    EXPECT_TRUE(favoriteHeart->state().checkable);
    // The first track is a favourite, so its heart is checked and reads "On".
    EXPECT_TRUE(favoriteHeart->state().checked);
    EXPECT_EQ(favoriteHeart->parent(), first);
    EXPECT_EQ(first->indexOfChild(favoriteHeart), 0);
    // The second track has no favourite mark, so its heart reads "Off".
    QAccessibleInterface* otherHeart = second->child(0);
    ASSERT_NE(otherHeart, nullptr);
    EXPECT_FALSE(otherHeart->state().checked);
    EXPECT_EQ(otherHeart->text(QAccessible::Value), QStringLiteral("Off"));

    // Toggling the heart does what a click on it does.
    ASSERT_NE(otherHeart->actionInterface(), nullptr);
    // The toggle action sends the same favourite call a click would: "track:t2 true".
    otherHeart->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    settleViews();
    EXPECT_EQ(library.f.favoriteCalls(), QStringList{QStringLiteral("track:t2 true")});

    // The app's library marks the item in the browser's favourites at once; the heart reads the mark.
    auto marking = library.browser->favorites()->set(rowMenuTrack(2).id, true);
    settleViews();
    // The same heart interface now reads checked and "On".
    EXPECT_TRUE(otherHeart->state().checked);
    EXPECT_EQ(otherHeart->text(QAccessible::Value), QStringLiteral("On"));
}

TEST(RowAccessibility, WithoutFavouritesARowHasNoHeart)
{
    // No favourites capability, so rows have no heart child.
    RowMenuLibrary library(BackendCapabilities::remoteOutputs | BackendCapabilities::playlists);
    Tavlen::LibraryListView& list = library.showTracks();
    QAccessibleInterface* row = rowMenuAccessibleRow(list, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Track 1"));
    EXPECT_EQ(row->childCount(), 0);
    // With no children, asking for child 0 gives nullptr.
    EXPECT_EQ(row->child(0), nullptr);
}

TEST(RowAccessibility, ARowReadsItsNewItemAfterTheListChanges)
{
    RowMenuLibrary library;
    Tavlen::LibraryListView& list = library.showTracks();
    QAccessibleInterface* before = rowMenuAccessibleRow(list, 0);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->text(QAccessible::Name), QStringLiteral("Track 1"));

    // Another album with a single track, Track 9.
    const LibraryAlbum other = rowMenuAlbum(QStringLiteral("a2"), QStringLiteral("Silver"));
    LibraryTrack track = rowMenuTrack(9);
    library.f.musicAssistant->library.albumTracks.insert(other.id, {track});
    // Selecting it replaces the list's rows.
    library.browser->select(other);
    settleViews();
    // The list's interface is queried again after the change.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list);
    ASSERT_EQ(view->childCount(), 1);
    QAccessibleInterface* after = view->child(0);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->text(QAccessible::Name), QStringLiteral("Track 9"));
    // Asking past the single row gives nullptr.
    EXPECT_EQ(view->child(1), nullptr);
}

TEST(RowAccessibility, SkinCellsReadTheirNamesAndState)
{
    {
        // Two library skins; row 1 is the second cell.
        SkinsWindowRig rig;
        rig.fillLibrary(2);
        QAccessibleInterface* cell = rowMenuAccessibleRow(rowMenuSkinGrid(rig).list(), 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Skin 00002"));
        // A library skin cell reads as a Button with no children.
        EXPECT_EQ(cell->role(), QAccessible::Button);
        EXPECT_EQ(cell->childCount(), 0);
    }
    {
        SkinsWindowRig rig;
        // One museum skin; its cell is row 0.
        rig.fillMuseum(1);
        QAccessibleInterface* cell = rowMenuAccessibleRow(rowMenuMuseumGrid(rig).list(), 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Skin_1"));
        EXPECT_EQ(cell->text(QAccessible::Value), QString());
        // A museum cell reads as a ListItem with an empty value.
        EXPECT_EQ(cell->role(), QAccessible::ListItem);
    }
}

} // namespace
