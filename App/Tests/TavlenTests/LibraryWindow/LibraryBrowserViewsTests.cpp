// The library window's artist, album, track and search views over the player model with a real
// browser model on the Music Assistant fake and a real artwork cache over the same fake: artwork
// loading and its keyed rule, album rows and gestures, the artist list, the track list's states,
// header and gestures, the artist's albums with their pushed track list, the search results, and
// the hearts. Adapters run under QAbstractItemModelTester.
#include "LibraryWindow/AlbumArtView.h"
#include "LibraryWindow/AlbumListView.h"
#include "LibraryWindow/AlbumRow.h"
#include "LibraryWindow/ArtistAlbumsView.h"
#include "LibraryWindow/ArtistListView.h"
#include "LibraryWindow/FavoriteButton.h"
#include "Widgets/LibraryListView.h"
#include "LibraryWindow/LibraryRowDelegate.h"
#include "LibraryWindow/PagedListAdapter.h"
#include "LibraryWindow/PagedListView.h"
#include "Widgets/PlaceholderView.h"
#include "LibraryWindow/SearchResultsView.h"
#include "LibraryWindow/TrackListView.h"
#include "LibraryWindow/TrackRowsModel.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "MusicBackendKit/MediaIDTransfer.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicLibraryKit/ArtworkCache.h"
#include "SkinKit/Rendering/ImageDiff.h"
#include "TavlenTestSupport/CrossThreadWait.h"
#include "TavlenTestSupport/LibraryViewHost.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/SettleViews.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using LibraryBrowser::LibraryBrowserModel;
using LibraryBrowser::LibrarySection;
using MusicBackendKit::ArtworkRef;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::LibraryArtist;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKitTestSupport::FakeMusicBackend;
using Tavlen::LibraryRowDelegate;
using TavlenTestSupport::PlayerModelFixture;
using TavlenTestSupport::settleViews;
using TavlenTestSupport::waitUntilAcrossThreads;
using Op = FakeMusicBackend::Operation;

namespace {

// Capabilities every harness in this file gets by default, favorites, playlists, playlist editing
// and search among them; the heart test builds one without favorites to show that the heart state
// then comes back empty.
BackendCapabilities browserViewsServer()
{
    return BackendCapabilities::remoteOutputs | BackendCapabilities::favorites | BackendCapabilities::playlists
           | BackendCapabilities::playlistEditing | BackendCapabilities::search;
}

// Encodes a solid-colour image of the given size (8 by 8 unless told otherwise) as PNG bytes, so
// the fake can serve it as artwork and a test can check the decoded pixels by colour.
QByteArray browserViewsPNG(QColor color, QSize size = QSize(8, 8))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds an album whose optional fields stay empty unless passed; the artwork reference is set
// only when a value is given, so an album built without one carries no reference and asks for no
// image.
LibraryAlbum browserViewsAlbum(const QString& id, const QString& title, std::optional<QString> artist = std::nullopt,
                               std::optional<qint64> year = std::nullopt, std::optional<QString> artwork = std::nullopt)
{
    LibraryAlbum album;
    album.id = MediaID(MediaKind::album, id);
    album.title = title;
    album.artistName = std::move(artist);
    album.year = year;
    if (artwork)
        album.artwork = ArtworkRef(*artwork);
    return album;
}

// Builds track n with the id "t<n>" and the title "Track <n>", so browserViewsTrack(3) shows as
// "Track 3" and plays as "track:t3", the pattern the play and drag checks read; the duration
// defaults to 60 seconds and the track and disc numbers to none.
LibraryTrack browserViewsTrack(int n, QString artist = QStringLiteral("ABBA"), std::optional<double> duration = 60,
                               std::optional<qint64> number = std::nullopt, std::optional<qint64> disc = std::nullopt)
{
    LibraryTrack track;
    track.id = MediaID(MediaKind::track, QStringLiteral("t%1").arg(n));
    track.title = QStringLiteral("Track %1").arg(n);
    track.artistName = std::move(artist);
    track.duration = duration;
    track.trackNumber = number;
    track.discNumber = disc;
    return track;
}

// Takes ownership of the mime data a view hands out for a drag so it is deleted here, maps a null
// result to an empty string, and reads the payload stored under the media ID transfer type as
// UTF-8 text.
QString browserViewsPayload(QMimeData* data)
{
    std::unique_ptr<QMimeData> owned(data);
    if (!owned)
        return {};
    return QString::fromUtf8(owned->data(MusicBackendKit::MediaIDTransfer::mimeType()));
}

// The library view host over this file's server.
struct BrowserViewsHarness : TavlenTestSupport::LibraryViewHost {
    // Defaults to the capabilities above; the heart test passes a narrower set to see the heart
    // without favorites.
    explicit BrowserViewsHarness(BackendCapabilities capabilities = browserViewsServer()) : LibraryViewHost(capabilities) {}
};

} // namespace

// Artwork --------------------------------------------------------------------------------------

TEST(AlbumArtViewTest, LoadsOncePerReferenceShowsThePlaceholderMeanwhileAndNeverForAnAbsentOne)
{
    BrowserViewsHarness h;
    h.f.musicAssistant->library.artwork.insert(ArtworkRef(QStringLiteral("r1")), browserViewsPNG(Qt::red));
    Tavlen::AlbumArtView art(h.artwork());
    int arrived = 0;
    QObject::connect(&art, &Tavlen::AlbumArtView::imageArrived, [&arrived] { ++arrived; });

    // An absent reference is not a request: the fake counts no artwork call afterward.
    art.request(std::nullopt);
    EXPECT_EQ(h.f.musicAssistant->callCount(Op::artwork), 0);

    // Holding the artwork operation keeps the first fetch in flight, so the second request for
    // "r1" arrives while it is pending, and a count of one call shows the two were joined.
    h.f.musicAssistant->hold(Op::artwork);
    art.request(ArtworkRef(QStringLiteral("r1")));
    art.request(ArtworkRef(QStringLiteral("r1")));
    settleViews();
    EXPECT_EQ(h.f.musicAssistant->callCount(Op::artwork), 1);
    // While the fetch is held the pixmap is null, and a row paints the placeholder in its place.
    EXPECT_TRUE(art.pixmap(ArtworkRef(QStringLiteral("r1")), 40, 1).isNull());
    // The cache decodes on a worker thread.
    h.f.musicAssistant->release(Op::artwork);
    // The test waits for exactly one imageArrived, then reads the 40 px pixmap at ratio 1, whose
    // centre pixel (20, 20) must be the served red.
    ASSERT_TRUE(waitUntilAcrossThreads([&arrived] { return arrived == 1; }));
    const QPixmap image = art.pixmap(ArtworkRef(QStringLiteral("r1")), 40, 1);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(40, 40));
    EXPECT_EQ(image.toImage().pixelColor(20, 20), QColor(Qt::red));

    // In memory now: another row with it makes no call.
    art.request(ArtworkRef(QStringLiteral("r1")));
    settleViews();
    EXPECT_EQ(h.f.musicAssistant->callCount(Op::artwork), 1);
    // requestsMade stays at 1: the third request was met from memory and is not counted as a
    // request.
    EXPECT_EQ(art.requestsMade(), 1);

    // A reference without an image keeps the placeholder.
    art.request(ArtworkRef(QStringLiteral("missing")));
    // The fake holds no image under "missing", so the cache records one failure; waiting on that
    // counter and then settling shows the failure raised no imageArrived, since arrived is still
    // 1.
    ASSERT_TRUE(waitUntilAcrossThreads([&h] { return h.cache->statistics().failures == 1; }));
    settleViews();
    EXPECT_EQ(arrived, 1);
    EXPECT_TRUE(art.pixmap(ArtworkRef(QStringLiteral("missing")), 40, 1).isNull());
}

TEST(AlbumArtViewTest, ALateImageOfAReplacedCacheIsPaintedNowhere)
{
    BrowserViewsHarness h;
    h.f.musicAssistant->library.artwork.insert(ArtworkRef(QStringLiteral("r1")), browserViewsPNG(Qt::red));
    Tavlen::AlbumArtView art(h.artwork());
    int arrived = 0;
    QObject::connect(&art, &Tavlen::AlbumArtView::imageArrived, [&arrived] { ++arrived; });
    // Rows were painted at 40 px, so an arriving image is made into a thumbnail before rows hear of it.
    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    art.paint(painter, canvas.rect(), ArtworkRef(QStringLiteral("r1")));
    painter.end();
    h.f.musicAssistant->hold(Op::artwork);
    art.request(ArtworkRef(QStringLiteral("r1")));
    settleViews();

    // The source switches: a new cache over another source whose "r1" is another picture.
    const auto replaced = h.cache;
    auto other = std::make_shared<FakeMusicBackend>(QStringLiteral("folder2"), QStringLiteral("Other"),
                                                    BackendCapabilities());
    // The harness's cache is replaced by one over a second fake while the old cache's fetch for
    // "r1" is still held.
    h.cache = MusicLibraryKit::ArtworkCache::create(other, 200, qint64(1) << 24, 400);
    h.f.musicAssistant->release(Op::artwork);
    // The wait reads the replaced cache itself, so the late "r1" image is known to have landed
    // there before the view is checked.
    ASSERT_TRUE(waitUntilAcrossThreads(
        [&replaced] { return replaced->cached(ArtworkRef(QStringLiteral("r1"))).has_value(); }));
    settleViews();
    // No signal, no pixmap and nothing held: the old cache's image made no thumbnail for the view.
    EXPECT_EQ(arrived, 0);
    EXPECT_TRUE(art.pixmap(ArtworkRef(QStringLiteral("r1")), 40, 1).isNull());
    EXPECT_EQ(art.pixmapsHeld(), 0);
}

TEST(AlbumArtViewTest, AnArrivingImageIsReadyForEverySideAndRatioRowsWerePaintedAt)
{
    BrowserViewsHarness h;
    h.f.musicAssistant->library.artwork.insert(ArtworkRef(QStringLiteral("r1")),
                                               browserViewsPNG(Qt::red, QSize(60, 30)));
    Tavlen::AlbumArtView art(h.artwork());
    int arrived = 0;
    QObject::connect(&art, &Tavlen::AlbumArtView::imageArrived, [&arrived] { ++arrived; });
    // Painting at device pixel ratios 1 and 2 before any image exists records two sizes for "r1"
    // without holding any pixmap, as pixmapsHeld of 0 confirms.
    for (const qreal ratio : {1.0, 2.0}) {
        QImage canvas(QSize(40, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(ratio);
        QPainter painter(&canvas);
        art.paint(painter, QRect(0, 0, 40, 40), ArtworkRef(QStringLiteral("r1")));
    }
    EXPECT_EQ(art.pixmapsHeld(), 0);

    art.request(ArtworkRef(QStringLiteral("r1")));
    ASSERT_TRUE(waitUntilAcrossThreads([&arrived] { return arrived == 1; }));
    // After one arrival two pixmaps are held, one per painted ratio, so neither scale has to be
    // made when rows repaint.
    EXPECT_EQ(art.pixmapsHeld(), 2);
    // Worked example at ratio 2: covering 80 by 80 scales 60 by 30 to 160 by 80 and keeps the
    // middle 80 columns, so the top edge's middle is red; fitting would give 80 by 40 with 20
    // clear rows above it.
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap pixmap = art.pixmap(ArtworkRef(QStringLiteral("r1")), 40, ratio);
        // At ratio 2 the pixmap is 80 by 80 device pixels with ratio 2 set, so it still covers a
        // 40 px row.
        EXPECT_EQ(pixmap.size(), QSize(40, 40) * ratio);
        EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
        const QImage pixels = pixmap.toImage();
        EXPECT_EQ(pixels.pixelColor(0, 0).alpha(), 0) << ratio;               // the rounded corner
        EXPECT_EQ(pixels.pixelColor(pixels.width() / 2, 0), QColor(Qt::red)); // cropped, not letterboxed
        EXPECT_EQ(pixels.pixelColor(pixels.width() / 2, pixels.height() / 2), QColor(Qt::red));
    }
    EXPECT_EQ(art.pixmapsHeld(), 2);
}

TEST(AlbumArtViewTest, PlaceholderIsAQuaternarySquareWithANoteAtFourTenths)
{
    BrowserViewsHarness h;
    Tavlen::AlbumArtView art(h.artwork());
    // The note's side is four tenths of the artwork side: 40 px gives 16.
    EXPECT_EQ(Tavlen::AlbumArtView::placeholderSymbolSide(40), 16);
    EXPECT_EQ(Tavlen::AlbumArtView::placeholderLabel(), QStringLiteral("No artwork"));
    // At ratio 2 the placeholder is 80 by 80 device pixels; pixel (8, 40) lies at the middle of
    // the left edge, inside the rounded square, so it is opaque while the corner at (0, 0) is
    // clear.
    const QPixmap placeholder = art.placeholder(40, 2);
    EXPECT_EQ(placeholder.size(), QSize(80, 80));
    EXPECT_EQ(placeholder.devicePixelRatio(), 2);
    EXPECT_EQ(placeholder.toImage().pixelColor(0, 0).alpha(), 0); // the rounded corner
    EXPECT_NE(placeholder.toImage().pixelColor(8, 40).alpha(), 0);
}

// Album rows -----------------------------------------------------------------------------------

TEST(AlbumRowTest, DetailLineByListAndFields)
{
    // Each case pairs an album and whether the list shows the artist with the texts its detail
    // line must hold, in order.
    struct Case {
        const char* name;
        LibraryAlbum album;
        bool showsArtist;
        QStringList texts;
    };
    const QList<Case> cases{
        {"albums section", browserViewsAlbum("a1", "Gold", QStringLiteral("ABBA"), 1999), true, {"ABBA", "1999"}},
        {"artist's albums", browserViewsAlbum("a1", "Gold", QStringLiteral("ABBA"), 1999), false, {"1999"}},
        {"no year, no artist", browserViewsAlbum("a1", "Gold"), true, {}},
        {"no year in the artist's list", browserViewsAlbum("a1", "Gold", QStringLiteral("ABBA")), false, {}},
        {"blank artist", browserViewsAlbum("a1", "Gold", QStringLiteral("  ")), true, {"Unknown Artist"}},
        {"big year has no grouping", browserViewsAlbum("a1", "Gold", std::nullopt, 12345), true, {"12345"}},
    };
    // Only the texts are compared here: an artist of two spaces counts as blank and shows "Unknown
    // Artist", and the year 12345 shows without a group separator.
    for (const Case& c : cases) {
        QStringList texts;
        for (const auto& part : Tavlen::AlbumRow::detail(c.album, c.showsArtist))
            texts << part.text;
        EXPECT_EQ(texts, c.texts) << c.name;
    }
    // With both parts present, the artist is part 0 in the secondary style and the year is part 1
    // in the tertiary style with monospaced digits, so years of equal length take equal width.
    const auto parts = Tavlen::AlbumRow::detail(browserViewsAlbum("a1", "Gold", QStringLiteral("ABBA"), 1999), true);
    EXPECT_EQ(parts.at(0).style, LibraryRowDelegate::Style::secondary);
    EXPECT_EQ(parts.at(1).style, LibraryRowDelegate::Style::tertiary);
    EXPECT_TRUE(parts.at(1).monospacedDigits);
}

// Album list -----------------------------------------------------------------------------------

TEST(AlbumListViewTest, ClickSelectsDoubleClickPlaysAndADragCarriesThePressedAlbumAlone)
{
    BrowserViewsHarness h;
    h.f.musicAssistant->library.albums = {browserViewsAlbum("a1", "One", QStringLiteral("ABBA"), 1999),
                                          browserViewsAlbum("a2", "Two"), browserViewsAlbum("a3", "Three")};
    h.connect();
    h.browser->setSection(LibrarySection::albums);
    auto* view = new Tavlen::AlbumListView(*h.f.model, h.browser, h.browser->allAlbums(), true, h.artwork());
    // The tester checks the paged adapter's model invariants as rows load, and its fatal mode
    // stops the test on the first break.
    QAbstractItemModelTester tester(&view->pagedList().adapter(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    h.show(view);
    EXPECT_EQ(view->objectName(), QStringLiteral("library.albums"));
    auto& list = view->list();

    // A single click selects the album in the browser model; only the double click that follows
    // plays it, with replace=0 and the album's id.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, BrowserViewsHarness::center(list, 0));
    ASSERT_TRUE(h.browser->selectedAlbum());
    EXPECT_EQ(h.browser->selectedAlbum()->id.rawValue, QStringLiteral("a1"));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, BrowserViewsHarness::center(list, 0));
    settleViews();
    EXPECT_EQ(h.plays(), (QList<QStringList>{{"replace=0", "album:a1"}}));

    // The drag from row 2 carries a3 alone in the transfer JSON, although a1 is the selected
    // album.
    EXPECT_EQ(browserViewsPayload(list.dragPayloadFor(2)),
              QStringLiteral("{\"ids\":[{\"kind\":\"album\",\"rawValue\":\"a3\"}]}"));
    // The last model row is the footer, which yields no drag data.
    EXPECT_EQ(list.dragPayloadFor(list.model()->rowCount() - 1), nullptr); // the footer

    const QModelIndex first = list.model()->index(0, 0);
    EXPECT_EQ(first.data(Qt::DisplayRole).toString(), QStringLiteral("One"));
    // Album rows ask for 40 px artwork and start with the heart off, since a1 is not a favorite.
    EXPECT_EQ(first.data(LibraryRowDelegate::ArtworkSideRole).toInt(), 40);
    EXPECT_EQ(first.data(LibraryRowDelegate::FavoriteLabelRole).toString(), QStringLiteral("Favorite"));
    EXPECT_EQ(first.data(LibraryRowDelegate::FavoriteValueRole).toString(), QStringLiteral("Off"));
    // "-" stands for the separator line between the play entries and the playlist and favorite
    // entries.
    EXPECT_EQ(Tavlen::MenuEntry::titles(view->menu(0)),
              (QStringList{"Play", "Add to Queue", "-", "Add to Playlist", "Favorite"}));

    // Rows are one height, which Qt samples from the last row, the footer: it must not be shorter
    // than the album rows, whose artwork would then overlap.
    const int rowHeight = list.visualRect(first).height();
    EXPECT_GE(rowHeight, 40 + 2 * LibraryRowDelegate::verticalPadding);
    // Row 1 starts exactly one rowHeight below row 0, which shows the rows share one height.
    EXPECT_EQ(list.visualRect(list.model()->index(1, 0)).top(), list.visualRect(first).top() + rowHeight);
}

TEST(AlbumListViewTest, EmptyLoadedListSaysNoAlbumsAndOnlyRowsInViewRequestArtwork)
{
    BrowserViewsHarness empty;
    const LibraryArtist loner(MediaID(MediaKind::artist, QStringLiteral("x1")), QStringLiteral("Loner"), std::nullopt,
                              std::nullopt);
    empty.f.musicAssistant->library.artists = {loner};
    // The artist's album list is present but empty, so loading ends in the empty state.
    empty.f.musicAssistant->library.artistAlbums.insert(loner.id, {});
    empty.connect();
    auto* none = new Tavlen::AlbumListView(*empty.f.model, empty.browser, empty.browser->artistAlbums(), false,
                                           empty.artwork());
    // Selecting the artist after the view exists starts the load the view follows.
    empty.browser->select(loner);
    empty.show(none);
    EXPECT_EQ(none->objectName(), QStringLiteral("library.artistAlbums"));
    EXPECT_EQ(none->pagedList().state(), Tavlen::PagedListRules::State::empty);
    EXPECT_EQ(none->pagedList().findChild<Tavlen::PlaceholderView*>(QStringLiteral("library.list.empty"))->title(),
              QStringLiteral("No albums"));

    BrowserViewsHarness h;
    QList<LibraryAlbum> albums;
    // 200 albums, of which every tenth (n = 9, 19, … 199) has no artwork reference; each
    // referenced image is served by the fake.
    for (int n = 0; n < 200; ++n) {
        albums << browserViewsAlbum(QStringLiteral("a%1").arg(n), QStringLiteral("Album %1").arg(n), std::nullopt,
                                    std::nullopt, n % 10 == 9 ? std::nullopt : std::optional<QString>(QStringLiteral("r%1").arg(n)));
        h.f.musicAssistant->library.artwork.insert(ArtworkRef(QStringLiteral("r%1").arg(n)), browserViewsPNG(Qt::blue));
    }
    h.f.musicAssistant->library.albums = albums;
    h.connect();
    h.browser->setSection(LibrarySection::albums);
    auto* view = new Tavlen::AlbumListView(*h.f.model, h.browser, h.browser->allAlbums(), true, h.artwork());
    h.show(view);
    // expected holds the references of the rows in the visible range that have artwork; the bound
    // on the album count keeps the footer row out.
    const auto range = view->list().visibleRange();
    ASSERT_TRUE(range);
    QSet<QString> expected;
    for (int row = range->first; row <= range->second && row < albums.size(); ++row) {
        if (albums.at(row).artwork)
            expected.insert(albums.at(row).artwork->rawValue);
    }
    QSet<QString> asked;
    for (const auto& call : h.f.musicAssistant->callsOf(Op::artwork))
        asked.insert(call.arguments.first());
    // The fake was asked for exactly those references, so rows outside the view asked for nothing;
    // fewer than 30 confirms the view shows only part of the 200.
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(view->artwork().requestsMade(), expected.size());
    EXPECT_LT(expected.size(), 30);
}

// Artist list ------------------------------------------------------------------------------------

TEST(ArtistListViewTest, SameNamedArtistsFormOneRowWhoseHeartAndMenuActOnTheFirstMember)
{
    BrowserViewsHarness h;
    LibraryArtist first(MediaID(MediaKind::artist, QStringLiteral("x1")), QStringLiteral("ABBA"), std::nullopt,
                        ArtworkRef(QStringLiteral("abba")));
    first.isFavorite = true;
    LibraryArtist second(MediaID(MediaKind::artist, QStringLiteral("y7")), QStringLiteral("ABBA"), std::nullopt,
                         std::nullopt);
    LibraryArtist other(MediaID(MediaKind::artist, QStringLiteral("x2")), QStringLiteral("Queen"), std::nullopt,
                        std::nullopt);
    // The two same-named artists are not neighbours in the fake's list, another artist lies
    // between them, yet they form one row: three artists give two rows.
    h.f.musicAssistant->library.artists = {first, other, second};
    h.connect();
    auto* view = new Tavlen::ArtistListView(*h.f.model, h.browser, h.artwork());
    QAbstractItemModelTester tester(&view->pagedList().adapter(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    h.show(view);
    EXPECT_EQ(view->objectName(), QStringLiteral("library.artists"));
    auto& list = view->list();
    ASSERT_EQ(view->pagedList().adapter().rowsShown(), 2);
    const QModelIndex abba = list.model()->index(0, 0);
    EXPECT_EQ(abba.data(Qt::DisplayRole).toString(), QStringLiteral("ABBA"));
    // Artist rows ask for 28 px artwork against 40 for albums, and the row takes the first
    // member's artwork, id and favorite state: x1 is a favorite, so the heart is on.
    EXPECT_EQ(abba.data(LibraryRowDelegate::ArtworkSideRole).toInt(), 28);
    EXPECT_EQ(abba.data(LibraryRowDelegate::ArtworkRefRole).toString(), QStringLiteral("abba"));
    EXPECT_EQ(abba.data(LibraryRowDelegate::FavoriteIDRole).toString(), QStringLiteral("artist:x1"));
    EXPECT_EQ(abba.data(LibraryRowDelegate::FavoriteValueRole).toString(), QStringLiteral("On"));

    // The artist menu holds a single entry, which for a favorite row reads Unfavorite and sends
    // false for x1, the first member.
    const auto menu = view->menu(0);
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu.first().title, QStringLiteral("Unfavorite"));
    menu.first().trigger();
    settleViews();
    EXPECT_EQ(h.f.favoriteCalls(), QStringList{"artist:x1 false"});

    // A click selects the whole group of two and marks row 0 as the shown selection.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, BrowserViewsHarness::center(list, 0));
    ASSERT_TRUE(h.browser->selectedArtistGroup());
    EXPECT_EQ(h.browser->selectedArtistGroup()->members.size(), 2);
    EXPECT_EQ(list.shownSelectedRow(), 0);
}

TEST(ArtistListViewTest, EmptyLoadedListSaysNoArtists)
{
    BrowserViewsHarness h;
    h.connect();
    // The fake has no artists, so the loaded list is empty and the placeholder's title names
    // artists.
    auto* view = new Tavlen::ArtistListView(*h.f.model, h.browser, h.artwork());
    h.show(view);
    EXPECT_EQ(view->pagedList().state(), Tavlen::PagedListRules::State::empty);
    EXPECT_EQ(view->pagedList().findChild<Tavlen::PlaceholderView*>(QStringLiteral("library.list.empty"))->title(),
              QStringLiteral("No artists"));
}

// Track list -------------------------------------------------------------------------------------

TEST(TrackListViewTest, StatesFromIdleThroughFailureAndRetry)
{
    BrowserViewsHarness h;
    const auto album = browserViewsAlbum("a1", "Gold", QStringLiteral("ABBA"));
    // The album's track list is empty, so after the retry the view ends in the empty state.
    h.f.musicAssistant->library.albumTracks.insert(album.id, {});
    h.connect();
    auto* view = new Tavlen::TrackListView(*h.f.model);
    view->setLibrary(h.browser);
    h.show(view);
    EXPECT_EQ(view->objectName(), QStringLiteral("library.tracks"));
    // Before any album is selected the view is idle, with no heading.
    EXPECT_EQ(view->state(), Tavlen::TrackListView::State::idle);
    EXPECT_EQ(view->heading(), QString());

    // With the tracks call held, selecting the album puts the view in loading and already shows
    // the album title as heading and in the title label.
    h.f.musicAssistant->hold(Op::tracks);
    h.browser->select(album);
    settleViews();
    EXPECT_EQ(view->state(), Tavlen::TrackListView::State::loading);
    EXPECT_EQ(view->heading(), QStringLiteral("Gold"));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("library.detail.title"))->text(), QStringLiteral("Gold"));

    // The failure is armed before the held call is released, so that call ends in failed; the "%d"
    // in the message must come through literally in the description.
    h.f.musicAssistant->fail(Op::tracks, MusicBackendError::backend(QStringLiteral("50%d done")));
    h.f.musicAssistant->release(Op::tracks);
    settleViews();
    ASSERT_EQ(view->state(), Tavlen::TrackListView::State::failed);
    auto* failed = view->findChild<Tavlen::PlaceholderView*>(QStringLiteral("library.tracks.failed"));
    EXPECT_EQ(failed->title(), QStringLiteral("Couldn't load the tracks"));
    EXPECT_TRUE(failed->description().contains(QStringLiteral("50%d done")));

    // Holding again shows the retry button starts a new load; once released it returns the album's
    // empty list, so the view ends in empty with the "No tracks" placeholder.
    h.f.musicAssistant->hold(Op::tracks);
    QTest::mouseClick(failed->findChild<QPushButton*>(QStringLiteral("library.tracks.retry")), Qt::LeftButton);
    settleViews();
    EXPECT_EQ(view->state(), Tavlen::TrackListView::State::loading);
    h.f.musicAssistant->release(Op::tracks);
    settleViews();
    EXPECT_EQ(view->state(), Tavlen::TrackListView::State::empty);
    EXPECT_EQ(view->findChild<Tavlen::PlaceholderView*>(QStringLiteral("library.tracks.empty"))->title(),
              QStringLiteral("No tracks"));
}

TEST(TrackListViewTest, SummariesNumbersDurationsAndTheArtistLine)
{
    // Each case lists track durations in seconds and the summary line they must give.
    struct Case {
        const char* name;
        QList<std::optional<double>> durations;
        const char* summary;
    };
    const QList<Case> cases{
        {"twelve", {240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 185}, "12 tracks, 47:05"},
        {"one", {205}, "1 track, 3:25"},
        {"over an hour", {3600, 120, 3}, "3 tracks, 1:02:03"},
        {"no durations", {std::nullopt, std::nullopt, std::nullopt}, "3 tracks, 0:00"},
    };
    // Worked: eleven tracks of 240 s and one of 185 s total 2825 s, shown as 47:05; 3600 + 120 + 3
    // = 3723 s passes the hour and shows as 1:02:03; missing durations add nothing, giving 0:00;
    // one track takes the singular.
    for (const Case& c : cases) {
        // A fresh harness per case keeps each case's tracks apart.
        BrowserViewsHarness h;
        const auto album = browserViewsAlbum("a1", "Gold", QStringLiteral("ABBA"));
        QList<LibraryTrack> tracks;
        for (int n = 0; n < c.durations.size(); ++n)
            tracks << browserViewsTrack(n + 1, QStringLiteral("ABBA"), c.durations.at(n));
        h.f.musicAssistant->library.albumTracks.insert(album.id, tracks);
        h.connect();
        auto* view = new Tavlen::TrackListView(*h.f.model);
        view->setLibrary(h.browser);
        h.browser->select(album);
        h.show(view);
        EXPECT_EQ(view->summary(), QString::fromUtf8(c.summary)) << c.name;
    }

    BrowserViewsHarness h;
    const auto album = browserViewsAlbum("a1", "Gold", QStringLiteral("ABBA"));
    // Track 1 is disc 2 number 5 without a duration, track 2 is disc 1 number 5 by another artist,
    // and track 3 has no numbers.
    h.f.musicAssistant->library.albumTracks.insert(
        album.id, {browserViewsTrack(1, QStringLiteral("ABBA"), std::nullopt, 5, 2),
                   browserViewsTrack(2, QStringLiteral("Guest"), 60, 5, 1), browserViewsTrack(3, QStringLiteral("ABBA"), 60)});
    h.connect();
    auto* view = new Tavlen::TrackListView(*h.f.model);
    view->setLibrary(h.browser);
    QAbstractItemModelTester tester(&view->rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    h.browser->select(album);
    h.show(view);
    ASSERT_EQ(view->state(), Tavlen::TrackListView::State::loaded);
    const auto data = [view](int row, int role) { return view->rows().index(row).data(role); };
    // Disc 2 prefixes its number ("2-5") while the disc 1 row shows just "5"; the track without a
    // number still answers the role, with empty text.
    EXPECT_EQ(data(0, LibraryRowDelegate::NumberRole).toString(), QStringLiteral("2-5"));
    EXPECT_EQ(data(1, LibraryRowDelegate::NumberRole).toString(), QStringLiteral("5"));
    EXPECT_TRUE(data(2, LibraryRowDelegate::NumberRole).isValid());
    EXPECT_EQ(data(2, LibraryRowDelegate::NumberRole).toString(), QString());
    // A missing duration shows as a time made of dashes instead of 0:00.
    EXPECT_EQ(data(0, LibraryRowDelegate::TrailingRole).toString(), QStringLiteral("\u2013:\u2013\u2013"));
    // A track by the album's artist has no detail line; the guest's row shows its own artist.
    EXPECT_FALSE(data(0, LibraryRowDelegate::DetailRole).isValid());
    EXPECT_EQ(LibraryRowDelegate::detailParts(data(1, LibraryRowDelegate::DetailRole)).first().text,
              QStringLiteral("Guest"));
    // The playlist detail line stays hidden for an album.
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("library.playlist.detail"))->isVisibleTo(view));
}

// A title with a line separator and an artist with a right-to-left override, as tags may hold
// them: the row shows the title on one line and the override reverses the artist's own rest only,
// so the row is drawn as the one with a space in the title and no override (the reversed rest is
// one character), with its number and time in place.
TEST(TrackListViewTest, ATitleAndArtistFromTagsStayOnTheirLineInTheirFields)
{
    // Each call builds a fresh harness with one track, renders the list viewport onto white and
    // returns the first row's area at twice its height.
    const auto rowImage = [](const QString& title, const QString& artist) {
        BrowserViewsHarness h;
        const auto album = browserViewsAlbum("a1", "Gold", QStringLiteral("ABBA"));
        LibraryTrack track = browserViewsTrack(1, artist, 185, 7);
        track.title = title;
        h.f.musicAssistant->library.albumTracks.insert(album.id, {track});
        h.connect();
        auto* view = new Tavlen::TrackListView(*h.f.model);
        view->setLibrary(h.browser);
        h.browser->select(album);
        h.show(view);
        EXPECT_EQ(view->state(), Tavlen::TrackListView::State::loaded);
        Tavlen::LibraryListView& list = view->list();
        const QRect row = list.visualRect(list.model()->index(0, 0));
        QImage image(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        list.viewport()->render(&image);
        // The row and the space of a row below it, where a second line would spill.
        return image.copy(QRect(row.left(), row.top(), row.width(), 2 * row.height()));
    };
    const QImage plain = rowImage(QStringLiteral("Dan ce"), QStringLiteral("Gue12"));
    const QImage fromTags =
        rowImage(QString::fromUtf16(u"Dan\u2028ce"), QString::fromUtf16(u"Gue1\u202e" u"2"));
    ASSERT_FALSE(plain.isNull());
    // The two renderings must not differ in a single pixel.
    EXPECT_EQ(SkinKit::ImageDiff::compare(fromTags, plain, 0, {}).differing, 0);
}

TEST(TrackListViewTest, PlaylistDetailLineWithTheLockOfAReadOnlyPlaylist)
{
    BrowserViewsHarness h;
    LibraryPlaylist playlist;
    playlist.id = MediaID(MediaKind::playlist, QStringLiteral("p1"));
    playlist.name = QStringLiteral("Hits");
    // A playlist that cannot be edited, with an owner and a provider source, shows the lock label
    // and a detail line of three parts joined by middle dots, the last reading Read-only.
    playlist.isEditable = false;
    playlist.owner = QStringLiteral("ann");
    playlist.source = MusicBackendKit::PlaylistSource::provider(QStringLiteral("Spotify"));
    h.f.musicAssistant->library.playlists = {playlist};
    h.f.musicAssistant->library.playlistTracks.insert(playlist.id, {browserViewsTrack(1)});
    h.connect();
    auto* view = new Tavlen::TrackListView(*h.f.model);
    view->setLibrary(h.browser);
    // The playlists section is chosen before the playlist is selected.
    h.browser->setSection(LibrarySection::playlists);
    h.browser->select(playlist);
    h.show(view);
    ASSERT_EQ(view->state(), Tavlen::TrackListView::State::loaded);
    auto* detail = view->findChild<QWidget*>(QStringLiteral("library.playlist.detail"));
    EXPECT_TRUE(detail->isVisibleTo(view));
    EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("library.playlist.lock"))->isVisibleTo(view));
    QStringList texts;
    // The line is found by collecting every label's text under the detail widget, which the
    // failure message prints joined by bars.
    for (auto* label : detail->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Spotify \u00B7 ann \u00B7 Read-only"))) << texts.join('|').toStdString();

    // An album selected beside the playlist wins: its title, no detail line.
    const auto album = browserViewsAlbum("a1", "Gold", QStringLiteral("ABBA"));
    h.f.musicAssistant->library.albumTracks.insert(album.id, {browserViewsTrack(2)});
    h.browser->select(album);
    settleViews();
    // The heading check runs only when the browser still holds the playlist selection after the
    // album is selected.
    if (h.browser->selectedPlaylist()) {
        EXPECT_EQ(view->heading(), QStringLiteral("Gold"));
        EXPECT_FALSE(detail->isVisibleTo(view));
    }
}

TEST(TrackListViewTest, DoubleClickReturnAndDragActOnTheRows)
{
    BrowserViewsHarness h;
    const auto album = browserViewsAlbum("a1", "Gold", QStringLiteral("ABBA"));
    QList<LibraryTrack> tracks;
    for (int n = 1; n <= 10; ++n)
        tracks << browserViewsTrack(n);
    h.f.musicAssistant->library.albumTracks.insert(album.id, tracks);
    h.connect();
    auto* view = new Tavlen::TrackListView(*h.f.model);
    view->setLibrary(h.browser);
    h.browser->select(album);
    h.show(view);
    auto& list = view->list();
    // The expected play sends all ten track ids after "replace=2", the 2 matching the
    // double-clicked row.
    QStringList all{"replace=2"};
    for (const auto& track : tracks)
        all << track.id.description();

    // A click then a double click on row 2 plays once; Return on the current row then sends the
    // same list again.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, BrowserViewsHarness::center(list, 2));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, BrowserViewsHarness::center(list, 2));
    settleViews();
    ASSERT_EQ(h.plays().size(), 1);
    EXPECT_EQ(h.plays().last(), all);

    QTest::keyClick(&list, Qt::Key_Return);
    settleViews();
    ASSERT_EQ(h.plays().size(), 2);
    EXPECT_EQ(h.plays().last(), all);

    // Control-clicks add rows 5 and 7 to row 2; Return then sends only the selected tracks in row
    // order, row n being track n + 1 (t3, t6, t8), with replace=0.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, BrowserViewsHarness::center(list, 5));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, BrowserViewsHarness::center(list, 7));
    EXPECT_EQ(list.selectedRowsInOrder(), (QList<int>{2, 5, 7}));
    QTest::keyClick(&list, Qt::Key_Return);
    settleViews();
    EXPECT_EQ(h.plays().last(), (QStringList{"replace=0", "track:t3", "track:t6", "track:t8"}));
    // The drag from row 5 carries t6 alone although three rows are selected.
    EXPECT_EQ(browserViewsPayload(list.dragPayloadFor(5)),
              QStringLiteral("{\"ids\":[{\"kind\":\"track\",\"rawValue\":\"t6\"}]}"));

    // A right press on a selected row acts on the selection and changes nothing.
    QList<int> acted;
    // Records the rows each context menu request acts on.
    QObject::connect(&list, &Tavlen::LibraryListView::contextMenuRequested,
                     [&acted](int, const QList<int>& rows, const QPoint&) { acted = rows; });
    QTest::mousePress(list.viewport(), Qt::RightButton, {}, BrowserViewsHarness::center(list, 5));
    QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, BrowserViewsHarness::center(list, 5));
    EXPECT_EQ(acted, (QList<int>{2, 5, 7}));
    // A right press on row 0, which is not selected, acts on that row alone and leaves the
    // three-row selection in place.
    QTest::mousePress(list.viewport(), Qt::RightButton, {}, BrowserViewsHarness::center(list, 0));
    QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, BrowserViewsHarness::center(list, 0));
    EXPECT_EQ(acted, QList<int>{0});
    EXPECT_EQ(list.selectedRowsInOrder(), (QList<int>{2, 5, 7}));
}

// Hearts -------------------------------------------------------------------------------------------

TEST(FavoriteButtonTest, OutlineOnlyOnHoverPinkAlwaysAndAClickSendsTheOpposite)
{
    BrowserViewsHarness h;
    const auto album = browserViewsAlbum("a1", "Gold", QStringLiteral("ABBA"));
    auto favorite = browserViewsTrack(1);
    favorite.isFavorite = true;
    h.f.musicAssistant->library.albumTracks.insert(album.id, {favorite, browserViewsTrack(2)});
    h.connect();
    auto* view = new Tavlen::TrackListView(*h.f.model);
    view->setLibrary(h.browser);
    h.browser->select(album);
    h.show(view);

    const auto favorites = h.browser->favorites();
    // The favorite track's state is the filled heart with the Unfavorite tooltip and is drawn
    // without hover; t2's outline heart is drawn only while hovered.
    const auto on = Tavlen::FavoriteButton::state(favorites.get(), favorite.id, true);
    const auto off = Tavlen::FavoriteButton::state(favorites.get(), MediaID(MediaKind::track, QStringLiteral("t2")),
                                                   std::nullopt);
    ASSERT_TRUE(on && off);
    EXPECT_EQ(on->symbol, QStringLiteral("heart.fill"));
    EXPECT_EQ(on->tooltip, QStringLiteral("Unfavorite"));
    EXPECT_TRUE(Tavlen::FavoriteButton::isDrawn(*on, false));
    EXPECT_EQ(off->symbol, QStringLiteral("heart"));
    EXPECT_FALSE(Tavlen::FavoriteButton::isDrawn(*off, false));
    EXPECT_TRUE(Tavlen::FavoriteButton::isDrawn(*off, true));

    // A click on the favourite's heart sends false; the outline shows at once (an override).
    auto& list = view->list();
    // The heart sits in the row's heart rect; a click at its centre sends false for t1 and selects
    // no row.
    const QRect heart = LibraryRowDelegate::heartRect(list.visualRect(list.model()->index(0, 0)));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, heart.center());
    settleViews();
    EXPECT_EQ(h.f.favoriteCalls(), QStringList{"track:t1 false"});
    EXPECT_TRUE(list.selectedRowsInOrder().isEmpty());

    // Without favorites in the capabilities the state is empty, so no heart is offered.
    BrowserViewsHarness without(BackendCapabilities::remoteOutputs | BackendCapabilities::playlists);
    EXPECT_FALSE(Tavlen::FavoriteButton::state(without.browser->favorites().get(), favorite.id, true));
}

TEST(FavoriteButtonTest, ARefusalRestoresTheHeartAndPostsOneNotice)
{
    PlayerModelFixture f;
    // Runs pending work so the model's library browser exists before the test reads it.
    TestSupport::runPending();
    const auto browser = f.model->library();
    ASSERT_TRUE(browser);
    // The failure is armed before the click, and the call is then held so the state before the
    // answer can be checked.
    f.musicAssistant->fail(Op::setFavorite, MusicBackendError::backend(QStringLiteral("Nope")));
    const MediaID id(MediaKind::track, QStringLiteral("t1"));
    auto state = Tavlen::FavoriteButton::state(browser->favorites().get(), id, false);
    ASSERT_TRUE(state);
    // The heart turns at once, while the source has not answered yet.
    f.musicAssistant->hold(Op::setFavorite);
    // The click asks for the opposite of false, and the favorites model shows t1 as a favorite at
    // once, before any answer, with no notice yet.
    Tavlen::FavoriteButton::click(*f.model, id, false, *state);
    EXPECT_TRUE(browser->favorites()->isFavorite(id, false));
    EXPECT_FALSE(f.model->notice());
    f.musicAssistant->release(Op::setFavorite);
    // Once the refused call completes, the heart returns to not favorite and a notice is posted
    // with the error text in its detail.
    TestSupport::runPending();
    EXPECT_FALSE(browser->favorites()->isFavorite(id, false));
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Couldn't favorite"));
    EXPECT_EQ(f.model->notice()->detail.value_or(QString()).contains(QStringLiteral("Nope")), true);
}

// Artist's albums ------------------------------------------------------------------------------------

TEST(ArtistAlbumsViewTest, PickingAnAlbumPushesItsTracksAndBackLeavesNoAlbum)
{
    BrowserViewsHarness h;
    const LibraryArtist abba(MediaID(MediaKind::artist, QStringLiteral("x1")), QStringLiteral("ABBA"), std::nullopt,
                             std::nullopt);
    const auto gold = browserViewsAlbum("a1", "Gold", QStringLiteral("ABBA"), 1992);
    const auto arrival = browserViewsAlbum("a2", "Arrival", QStringLiteral("ABBA"), 1976);
    h.f.musicAssistant->library.artists = {abba};
    h.f.musicAssistant->library.artistAlbums.insert(abba.id, {gold, arrival});
    h.f.musicAssistant->library.albumTracks.insert(gold.id, {browserViewsTrack(1)});
    h.f.musicAssistant->library.albumTracks.insert(arrival.id, {browserViewsTrack(2)});
    h.connect();
    auto* view = new Tavlen::ArtistAlbumsView(*h.f.model, h.artwork());
    view->setLibrary(h.browser);
    // The artist name is set on the view directly, and the albums list then loads from the artist
    // selection.
    view->setArtistName(QStringLiteral("ABBA"));
    h.browser->select(abba);
    h.show(view);
    EXPECT_FALSE(view->isPushed());
    EXPECT_EQ(view->artistName(), QStringLiteral("ABBA"));
    ASSERT_TRUE(view->albums());
    auto& list = view->albums()->list();

    // Clicking the first album (Gold) pushes its track list: the view shows the album title and a
    // Back button.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, BrowserViewsHarness::center(list, 0));
    settleViews();
    EXPECT_TRUE(view->isPushed());
    EXPECT_EQ(view->title(), QStringLiteral("Gold"));
    EXPECT_TRUE(view->backButton().isVisibleTo(view));
    EXPECT_EQ(view->backButton().toolTip(), QStringLiteral("Back"));

    // A selection made in the browser while the list is pushed retitles the pushed page to
    // Arrival.
    h.browser->select(arrival);
    settleViews();
    EXPECT_EQ(view->title(), QStringLiteral("Arrival"));

    // Back clears the browser's album selection and pops the track list.
    QTest::mouseClick(&view->backButton(), Qt::LeftButton);
    settleViews();
    EXPECT_FALSE(h.browser->selectedAlbum());
    EXPECT_FALSE(view->isPushed());
}

// Search results -----------------------------------------------------------------------------------

TEST(SearchResultsViewTest, PhasesFromSearchingToFailureNoResultsAndRetry)
{
    BrowserViewsHarness h;
    h.connect();
    auto* view = new Tavlen::SearchResultsView(*h.f.model, h.artwork());
    view->setLibrary(h.browser);
    h.show(view);
    EXPECT_EQ(view->objectName(), QStringLiteral("library.results"));

    // With the search held, setting the text puts the view in searching; the fake has no results
    // for "zzz", so the released call ends in noResults, whose title quotes the text in curly
    // quotes.
    h.f.musicAssistant->hold(Op::search);
    h.browser->setSearchText(QStringLiteral("zzz"));
    settleViews();
    EXPECT_EQ(view->state(), Tavlen::SearchResultsView::State::searching);
    h.f.musicAssistant->release(Op::search);
    settleViews();
    ASSERT_EQ(view->state(), Tavlen::SearchResultsView::State::noResults);
    auto* none = view->findChild<Tavlen::PlaceholderView*>(QStringLiteral("library.results.none"));
    EXPECT_EQ(none->title(), QStringLiteral("No results for \u201Czzz\u201D"));
    EXPECT_EQ(none->symbol(), QStringLiteral("magnifyingglass"));

    // The next search fails; the "%1" in the message must reach the description literally.
    h.f.musicAssistant->fail(Op::search, MusicBackendError::backend(QStringLiteral("Server said %1")));
    h.browser->searchNow();
    settleViews();
    ASSERT_EQ(view->state(), Tavlen::SearchResultsView::State::failed);
    auto* failed = view->findChild<Tavlen::PlaceholderView*>(QStringLiteral("library.results.failed"));
    EXPECT_EQ(failed->title(), QStringLiteral("Search failed"));
    EXPECT_TRUE(failed->description().contains(QStringLiteral("Server said %1")));
    // The retry button costs exactly one more search call.
    const auto searches = h.f.musicAssistant->callCount(Op::search);
    QTest::mouseClick(failed->findChild<QPushButton*>(QStringLiteral("library.retry")), Qt::LeftButton);
    settleViews();
    EXPECT_EQ(h.f.musicAssistant->callCount(Op::search), searches + 1);
}

TEST(SearchResultsViewTest, SectionsClicksPlaysMenusAndDrags)
{
    BrowserViewsHarness h;
    MusicBackendKit::SearchResults results;
    // The two same-named artists in the results are grouped into one row, as in the artist list.
    results.artists = {LibraryArtist(MediaID(MediaKind::artist, QStringLiteral("x1")), QStringLiteral("ABBA"),
                                     std::nullopt, std::nullopt),
                       LibraryArtist(MediaID(MediaKind::artist, QStringLiteral("y1")), QStringLiteral("ABBA"),
                                     std::nullopt, std::nullopt)};
    results.albums = {browserViewsAlbum("a1", "Gold", QStringLiteral("ABBA"), 1992)};
    results.tracks = {browserViewsTrack(1), browserViewsTrack(2), browserViewsTrack(3), browserViewsTrack(4)};
    // The fake keys results by query text; "nine" returns tracks alone.
    h.f.musicAssistant->library.searchResults.insert(QStringLiteral("abba"), results);
    MusicBackendKit::SearchResults tracksOnly;
    tracksOnly.tracks = {browserViewsTrack(9)};
    h.f.musicAssistant->library.searchResults.insert(QStringLiteral("nine"), tracksOnly);
    h.connect();
    auto* view = new Tavlen::SearchResultsView(*h.f.model, h.artwork());
    QAbstractItemModelTester tester(&view->results(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    view->setLibrary(h.browser);
    // A tracks-only result gives two rows: the Tracks header and Track 9.
    h.browser->setSearchText(QStringLiteral("nine"));
    h.show(view);
    ASSERT_EQ(view->state(), Tavlen::SearchResultsView::State::list);
    EXPECT_EQ(view->results().rowCount(), 2);
    EXPECT_EQ(view->results().index(0).data().toString(), QStringLiteral("Tracks"));

    h.browser->setSearchText(QStringLiteral("abba"));
    settleViews();
    QStringList shown;
    for (int row = 0; row < view->results().rowCount(); ++row)
        shown << view->results().index(row).data().toString();
    EXPECT_EQ(shown, (QStringList{"Artists", "ABBA", "Albums", "Gold", "Tracks", "Track 1", "Track 2", "Track 3",
                                  "Track 4"}));
    // Headers cannot be selected.
    EXPECT_FALSE(view->results().flags(view->results().index(0)) & Qt::ItemIsSelectable);

    auto& list = view->list();
    // Row 1 is the grouped artist and row 3 the album; clicks select them in the browser while the
    // results stay shown.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, BrowserViewsHarness::center(list, 1));
    ASSERT_TRUE(h.browser->selectedArtistGroup());
    EXPECT_EQ(h.browser->selectedArtistGroup()->members.size(), 2);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, BrowserViewsHarness::center(list, 3));
    ASSERT_TRUE(h.browser->selectedAlbum());
    EXPECT_EQ(h.browser->selectedAlbum()->id.rawValue, QStringLiteral("a1"));
    EXPECT_EQ(view->state(), Tavlen::SearchResultsView::State::list);

    // Row 6 is Track 2, which the double click plays alone; Control-clicks on rows 8 and 5 then
    // make the selection rows 5, 6 and 8, which primary plays as t1, t2 and t4.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, BrowserViewsHarness::center(list, 6));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, BrowserViewsHarness::center(list, 6));
    settleViews();
    EXPECT_EQ(h.plays().last(), (QStringList{"replace=0", "track:t2"}));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, BrowserViewsHarness::center(list, 8));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, BrowserViewsHarness::center(list, 5));
    view->primary(list.selectedRowsInOrder());
    settleViews();
    EXPECT_EQ(h.plays().last(), (QStringList{"replace=0", "track:t1", "track:t2", "track:t4"}));

    // The album row's menu; a row of -1 gives a menu whose Play entry is disabled.
    EXPECT_EQ(Tavlen::MenuEntry::titles(view->menu(3, {})),
              (QStringList{"Play", "Add to Queue", "-", "Add to Playlist", "Favorite"}));
    EXPECT_EQ(Tavlen::MenuEntry::titles(view->menu(-1, {})).first(), QStringLiteral("Play"));
    EXPECT_FALSE(view->menu(-1, {}).first().enabled);
    // Drags: row 3 carries the album, row 7 Track 3 (t3), and header row 0 nothing.
    EXPECT_EQ(browserViewsPayload(view->dragPayload(3)),
              QStringLiteral("{\"ids\":[{\"kind\":\"album\",\"rawValue\":\"a1\"}]}"));
    EXPECT_EQ(browserViewsPayload(view->dragPayload(7)),
              QStringLiteral("{\"ids\":[{\"kind\":\"track\",\"rawValue\":\"t3\"}]}"));
    EXPECT_EQ(view->dragPayload(0), nullptr);
}

// The keys reach every result, as in every library list: Tab lands on the first artist, the arrows
// step over the headers, Return and Space open an artist or an album as a click does (a
// double-click on one plays nothing), and on a track Return plays it.
TEST(SearchResultsViewTest, TheKeysReachArtistAndAlbumResultsAndOpenThem)
{
    BrowserViewsHarness h;
    MusicBackendKit::SearchResults results;
    results.artists = {LibraryArtist(MediaID(MediaKind::artist, QStringLiteral("x1")), QStringLiteral("ABBA"),
                                     std::nullopt, std::nullopt)};
    results.albums = {browserViewsAlbum("a1", "Gold", QStringLiteral("ABBA"), 1992),
                      browserViewsAlbum("a2", "More Gold", QStringLiteral("ABBA"), 1993)};
    results.tracks = {browserViewsTrack(1), browserViewsTrack(2)};
    h.f.musicAssistant->library.searchResults.insert(QStringLiteral("abba"), results);
    h.connect();
    auto* view = new Tavlen::SearchResultsView(*h.f.model, h.artwork());
    view->setLibrary(h.browser);
    h.browser->setSearchText(QStringLiteral("abba"));
    h.show(view);
    ASSERT_EQ(view->state(), Tavlen::SearchResultsView::State::list);
    // Artists, ABBA, Albums, Gold, More Gold, Tracks, Track 1, Track 2.
    ASSERT_EQ(view->results().rowCount(), 8);
    auto& list = view->list();
    QList<int> opened;
    // Collects the rows the list reports as opened, in order.
    QObject::connect(&list, &Tavlen::LibraryListView::opened, &list, [&](int row) { opened << row; });
    const auto selectedAlbum = [&] { return h.browser->selectedAlbum() ? h.browser->selectedAlbum()->id.rawValue : QString(); };

    QApplication::setActiveWindow(&h.host);
    // A tab focus reason makes row 1 current, the first selectable row, since row 0 is a header.
    list.setFocus(Qt::TabFocusReason);
    settleViews();
    ASSERT_TRUE(list.hasFocus());
    EXPECT_EQ(list.currentIndex().row(), 1) << "Tab lands on the artist";
    QTest::keyClick(&list, Qt::Key_Return);
    settleViews();
    ASSERT_TRUE(h.browser->selectedArtistGroup());
    EXPECT_EQ(h.browser->selectedArtistGroup()->name, QStringLiteral("ABBA"));

    // Down goes from row 1 past header row 2 to row 3 (Gold), a second Down reaches row 4, where
    // Space opens More Gold; Up and Return then open Gold, so opened reads 1, 4, 3.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentIndex().row(), 3) << "Down steps over the header to the first album";
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Space);
    settleViews();
    EXPECT_EQ(selectedAlbum(), QStringLiteral("a2"));
    QTest::keyClick(&list, Qt::Key_Up);
    QTest::keyClick(&list, Qt::Key_Return);
    settleViews();
    EXPECT_EQ(selectedAlbum(), QStringLiteral("a1"));
    EXPECT_EQ(opened, (QList<int>{1, 4, 3}));
    EXPECT_EQ(view->state(), Tavlen::SearchResultsView::State::list) << "the results stay";

    // A double-click: its first click opens the album, the second plays nothing.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, BrowserViewsHarness::center(list, 4));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, BrowserViewsHarness::center(list, 4));
    settleViews();
    // More Gold is selected again and nothing played; opened still holds three rows at the end, so
    // the mouse selection raises no opened.
    EXPECT_EQ(selectedAlbum(), QStringLiteral("a2"));
    EXPECT_TRUE(h.plays().isEmpty()) << "opening a result played something";

    // From row 4, Down passes the Tracks header at row 5 to Track 1 at row 6; Return plays it with
    // replace=0 and adds nothing to opened.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentIndex().row(), 6);
    QTest::keyClick(&list, Qt::Key_Return);
    settleViews();
    ASSERT_FALSE(h.plays().isEmpty());
    EXPECT_EQ(h.plays().last(), (QStringList{"replace=0", "track:t1"}));
    EXPECT_EQ(opened, (QList<int>{1, 4, 3})) << "a track is played, not opened";
}
