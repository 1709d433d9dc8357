// The library window over the player model with the real library sources, fallback controller
// and output picker over the two fake backends: title and subtitle, routing and the status view
// (once, and never a dead end without a source), the toolbar, the search field, the sidebar, the
// appear and connect life cycle, long titles in fixed columns, and the lifetime of its unkept
// tasks across a source switch and a closed window.
#include "LibraryWindow/LibrarySidebarModel.h"
#include "LibraryWindow/LibrarySidebarView.h"
#include "LibraryWindow/LibraryStatusView.h"
#include "LibraryWindow/LibraryWindowView.h"
#include "Widgets/LibraryListView.h"
#include "Widgets/ElidedLabel.h"
#include "Widgets/PlaceholderView.h"
#include "Widgets/ProgressView.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/RealLibraryObjects.h"
#include "TavlenTestSupport/SettleViews.h"
#include "NetworkTestSupport/EventLoop.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using LibraryBrowser::LibraryBrowserModel;
using LibraryBrowser::LibrarySection;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MusicBackendError;
using MusicBackendKitTestSupport::FakeMusicBackend;
using Tavlen::LibraryWindowView;
using TavlenTestSupport::PlayerModelFixture;
using Op = FakeMusicBackend::Operation;
using ConnectionKind = LibraryBrowserModel::Connection::Kind;

namespace {

// Widget tests for LibraryWindowView hosted in a QMainWindow, driven by the fake Music Assistant
// and folder backends of PlayerModelFixture; by default the backend offers remote outputs,
// favorites, editable playlists, radio and search. LibraryWindowHarness builds the fixture and the
// real library objects, swaps the environment's banner factory and two callbacks for probes, then
// builds the view, settling views between steps so that queued work and layout finish before
// anything is checked. Tests hold and release fake operations to freeze a connect, fail them to
// reach failed states, and count calls to check connects, searches, output refreshes and plays.
// Widgets are found by object name, and named() returns only ones visible to the host, so a hidden
// copy counts as absent.
BackendCapabilities libraryWindowServerCapabilities()
{
    return BackendCapabilities::remoteOutputs | BackendCapabilities::favorites | BackendCapabilities::playlists
           | BackendCapabilities::playlistEditing | BackendCapabilities::radio | BackendCapabilities::search;
}

// The player model over its fakes, the real library objects around it, and the window in a host
// of the test's own.
struct LibraryWindowHarness {
    // The members are built in order. f comes first, then library through prepared(f), which
    // settles views in between. The optional before callback runs ahead of the view, so a test can
    // select a source or set selection state that the view finds when it is built.
    explicit LibraryWindowHarness(BackendCapabilities capabilities = libraryWindowServerCapabilities(),
                                  std::function<void(TavlenTestSupport::RealLibraryObjects&)> before = {})
        : f(QVariantMap(), capabilities), library(prepared(f))
    {
        if (before)
            before(library);
        // Settles whatever the before callback queued before the view is constructed.
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
        auto environment = library.environment();
        // The banner is a bare widget named "test.banner", so tests detect it through named()
        // without depending on the real banner.
        environment.makeDiscoveryBanner = [](QWidget* parent) {
            auto* banner = new QWidget(parent);
            banner->setObjectName(QStringLiteral("test.banner"));
            return banner;
        };
        // Both callbacks only count calls, so tests can check which way a button went. They
        // capture this, which is safe because host is declared after f and library: the host and
        // the view it owns are destroyed first.
        environment.chooseMusicFolder = [this] { ++foldersChosen; };
        environment.openSettings = [this] { ++settingsOpened; };
        // setCentralWidget hands the view to the host. From then on the host owns it, unless a
        // test deletes it first.
        view = new LibraryWindowView(*f.model, *library.fallback, std::move(environment));
        host.setCentralWidget(view);
        // The window is larger than the view's minimum of 720 by 420, which the first test checks.
        host.resize(960, 600);
    }
    // Closes and settles while f and library still exist, so any work triggered by closing runs
    // against live objects.
    ~LibraryWindowHarness()
    {
        host.close();
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    }
    // Static, so that it can be called in the member initializer list between building f and
    // building library from it.
    static PlayerModelFixture& prepared(PlayerModelFixture& fixture)
    {
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
        return fixture;
    }
    void show()
    {
        host.show();
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    }
    // The view's model changes on a source switch, so tests call this again each time instead of
    // keeping a reference.
    LibraryBrowserModel& model() const { return *view->model(); }
    // The model's output refreshes: each lists the server's outputs once.
    qsizetype outputRefreshes() const { return f.musicAssistant->callCount(Op::outputs); }
    // Finds actions by object name under the view whether or not they show, unlike named().
    QAction* action(const char* name) const { return view->findChild<QAction*>(QString::fromUtf8(name)); }
    template <typename T>
    T* named(const char* name) const
    {
        // Returns the first match visible to the host, or nullptr when none is, which tests use to
        // assert that something is not shown.
        for (T* widget : view->findChildren<T*>(QString::fromUtf8(name))) {
            if (widget->isVisibleTo(&host))
                return widget;
        }
        return nullptr;
    }

    PlayerModelFixture f;
    TavlenTestSupport::RealLibraryObjects library;
    QMainWindow host;
    LibraryWindowView* view = nullptr;
    // Count the calls to the environment's chooseMusicFolder and openSettings callbacks.
    int foldersChosen = 0;
    int settingsOpened = 0;
};

// The object name of the focus widget or of its nearest named ancestor.
QString libraryWindowFocusName()
{
    // Walks from the focus widget up through its parents. It returns an empty string when nothing
    // has focus or no ancestor has a name.
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty())
            return w->objectName();
    }
    return QString();
}

} // namespace

// After showing, the model is connected. Setting a library name on the selection updates the
// subtitle and the host's title straight away, without a settle.
TEST(LibraryWindowViewTest, CannotShrinkBelowItsMinimumAndTitlesTheHost)
{
    LibraryWindowHarness h;
    h.show();
    EXPECT_EQ(h.view->minimumSize(), QSize(720, 420));
    EXPECT_EQ(h.model().connection().kind, ConnectionKind::connected);
    EXPECT_EQ(h.view->subtitle(), QStringLiteral("Music Assistant"));
    EXPECT_EQ(h.host.windowTitle(), QStringLiteral("Library \u2014 Music Assistant"));
    h.library.selection->setLibraryName(QStringLiteral("Home"));
    EXPECT_EQ(h.view->subtitle(), QStringLiteral("Music Assistant \u00B7 Home"));
    EXPECT_EQ(h.host.windowTitle(), QStringLiteral("Library \u2014 Music Assistant \u00B7 Home"));
}

// Every connect to Music Assistant fails as unreachable, so the fallback moves to the folder
// source. waitUntil polls for that switch before anything is checked.
TEST(LibraryWindowViewTest, FolderStandingInNamesTheUnavailableSourceWithoutTheLibraryName)
{
    LibraryWindowHarness h;
    h.f.musicAssistant->fail(Op::connect, MusicBackendError::unreachable(QStringLiteral("down")),
                             FakeMusicBackend::Times::always);
    h.library.selection->setLibraryName(QStringLiteral("Home"));
    h.show();
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return h.library.sources->selectedID() == QStringLiteral("folder"); }));
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    // The real source name here is "Music Folder", and the "Home" library name set earlier is left
    // out while the folder stands in.
    EXPECT_EQ(h.host.windowTitle(), QStringLiteral("Library \u2014 Music Folder (Music Assistant unavailable)"));
    EXPECT_EQ(h.view->model()->backend()->sourceID(), QStringLiteral("folder"));
    EXPECT_TRUE(h.view->showsDiscovery());
    EXPECT_NE(h.named<QWidget>("test.banner"), nullptr);
    // Once the selection has a current server, the banner rule turns off and the banner widget no
    // longer shows.
    h.library.selection->setHasCurrent(true);
    EXPECT_FALSE(h.view->showsDiscovery());
    EXPECT_EQ(h.named<QWidget>("test.banner"), nullptr);
}

TEST(LibraryWindowViewTest, StatusViewConnectsFailsAndRetries)
{
    LibraryWindowHarness h;
    // The fallback is told nothing, so the failing model stays in place.
    h.library.sources->onBackendFailure = {};
    // The connect is held first, so the window stays in connecting. The failure is registered to
    // come when the hold is released.
    h.f.musicAssistant->hold(Op::connect);
    h.f.musicAssistant->fail(Op::connect, MusicBackendError::backend(QStringLiteral("%1 refused")),
                             FakeMusicBackend::Times::always);
    h.show();
    auto* connecting = h.named<Tavlen::ProgressView>("library.status");
    ASSERT_NE(connecting, nullptr);
    EXPECT_EQ(connecting->label(), QStringLiteral("Connecting to Music Assistant\u2026"));
    // While connecting, refresh is disabled but the output picker stays usable.
    EXPECT_FALSE(h.action("library.refresh")->isEnabled());
    EXPECT_TRUE(h.named<QWidget>("library.output") && h.named<QWidget>("library.output")->isEnabled());
    EXPECT_EQ(h.view->content(), Tavlen::LibraryWindowRules::Content::status);

    // Releasing lets the held connect fail. The status under "library.status" becomes a
    // PlaceholderView in place of the progress view.
    h.f.musicAssistant->release(Op::connect);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    ASSERT_EQ(h.model().connection().kind, ConnectionKind::failed);
    auto* failed = h.named<Tavlen::PlaceholderView>("library.status");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->title(), QStringLiteral("Can't open the library"));
    // The failure's description is the model's message word for word, with no settings button
    // because settings are not needed.
    EXPECT_EQ(failed->description(), h.model().connection().message);
    EXPECT_EQ(h.named<QPushButton>("library.openSettings"), nullptr);
    auto* retry = h.named<QPushButton>("library.retry");
    ASSERT_NE(retry, nullptr);
    // Holds the next connect so that the progress view can be seen right after the click, and
    // checks that Retry starts exactly one connect.
    const auto connects = h.f.musicAssistant->callCount(Op::connect);
    h.f.musicAssistant->hold(Op::connect);
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(h.f.musicAssistant->callCount(Op::connect), connects + 1);
    EXPECT_NE(h.named<Tavlen::ProgressView>("library.status"), nullptr);
    h.f.musicAssistant->release(Op::connect);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    // The failure is registered as always, so the retry fails again and the Retry button comes
    // back.
    EXPECT_EQ(h.model().connection().kind, ConnectionKind::failed);
    EXPECT_NE(h.named<QPushButton>("library.retry"), nullptr);
}

// The status view alone over a browser model of its own (the window's fallback would switch away
// from a source that is not set up): both ways to a source, never "Retry"; the message of the
// source while another one is set up.
TEST(LibraryWindowViewTest, NotConfiguredOffersBothWaysToASourceInsteadOfRetry)
{
    PlayerModelFixture f;
    f.musicAssistant->fail(Op::connect, MusicBackendError::notConfigured(QStringLiteral("Choose a server")),
                           FakeMusicBackend::Times::always);
    // The model is built straight on the fake backend, without the fallback, so a failure that
    // needs settings stays in place instead of switching sources.
    auto model = LibraryBrowserModel::create(f.musicAssistant, 100, std::chrono::milliseconds(300), 50, f.defaults,
                                             f.clock());
    int chosen = 0;
    int setUp = 0;
    // The status view asks for this through its callback, so changing the flag and calling
    // refresh() changes the message.
    bool anySourceSetUp = true;
    QMainWindow host;
    auto* status = new Tavlen::LibraryStatusView(Tavlen::LibraryStatusView::Actions{
        .chooseMusicFolder = [&chosen] { ++chosen; },
        .setUpMusicAssistant = [&setUp] { ++setUp; },
        .anySourceSetUp = [&anySourceSetUp] { return anySourceSetUp; },
    });
    host.setCentralWidget(status);
    // The model is attached before showing, and appeared() starts its connect, which fails as not
    // configured.
    status->setLibrary(model);
    host.show();
    model->appeared();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    ASSERT_EQ(model->connection().kind, ConnectionKind::failed);
    ASSERT_TRUE(model->connection().needsSettings);
    // With another source set up, the status shows the source's own message, offers both ways and
    // offers neither Retry nor settings.
    auto* placeholder = status->findChild<Tavlen::PlaceholderView*>(QStringLiteral("library.status"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->title(), QStringLiteral("Can't open the library"));
    EXPECT_EQ(placeholder->description(), QStringLiteral("Choose a server"));
    EXPECT_EQ(status->findChild<QPushButton*>(QStringLiteral("library.retry")), nullptr);
    EXPECT_EQ(status->findChild<QPushButton*>(QStringLiteral("library.openSettings")), nullptr);
    auto* choose = status->findChild<QPushButton*>(QStringLiteral("library.chooseFolder"));
    auto* setUpButton = status->findChild<QPushButton*>(QStringLiteral("library.setUpMusicAssistant"));
    ASSERT_NE(choose, nullptr);
    ASSERT_NE(setUpButton, nullptr);
    EXPECT_EQ(choose->text(), QStringLiteral("Choose Music Folder\u2026"));
    EXPECT_EQ(setUpButton->text(), QStringLiteral("Set Up Music Assistant\u2026"));
    QTest::mouseClick(choose, Qt::LeftButton);
    QTest::mouseClick(setUpButton, Qt::LeftButton);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(setUp, 1);

    // The last source given up: the window's own message, naming both ways.
    anySourceSetUp = false;
    status->refresh();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(placeholder->title(), QStringLiteral("No music source"));
    EXPECT_EQ(placeholder->description(),
              QStringLiteral("Choose a folder of music on this computer, or set up a Music Assistant server."));
    EXPECT_NE(status->findChild<QPushButton*>(QStringLiteral("library.chooseFolder")), nullptr);
    // Tears down in order: close the host, detach the model from the status view, then release the
    // model and settle, so the view is not left attached to a model that has been released.
    host.close();
    status->setLibrary(nullptr);
    model.reset();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
}

// A new user with neither a music folder nor a server: one message, whole, with the two ways
// forward, each opening its place; nothing busy (no connect runs, no discover rows load), no
// second copy of the message in the detail column and no discovery banner under it.
TEST(LibraryWindowViewTest, WithoutAnySourceOneMessageOffersBothWaysAndNothingIsBusy)
{
    // The before callback clears the current server ahead of the view. Recommendations are
    // switched on so the test can check that no discover rows load.
    LibraryWindowHarness h(libraryWindowServerCapabilities() | BackendCapabilities::recommendations,
                           [](TavlenTestSupport::RealLibraryObjects& library) {
                               library.selection->setHasCurrent(false);
                           });
    // Both sources are marked as not configured after the harness is built, but before show()
    // starts the first connect.
    h.f.musicAssistantConfigured = false;
    h.f.folderConfigured = false;
    h.f.musicAssistant->fail(
        Op::connect,
        MusicBackendError::notConfigured(QStringLiteral("Add a Music Assistant server under Settings \u203A Music Assistant.")),
        FakeMusicBackend::Times::always);
    h.show();
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return h.model().connection().kind == ConnectionKind::failed; }));
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    // With no source set up, the fallback keeps Music Assistant instead of switching to the
    // folder.
    EXPECT_EQ(h.model().backend()->sourceID(), QStringLiteral("musicAssistant"));

    // Collects every placeholder visible to the host. Exactly one must show, so the detail column
    // holds no second copy.
    QList<Tavlen::PlaceholderView*> messages;
    for (auto* placeholder : h.view->findChildren<Tavlen::PlaceholderView*>()) {
        if (placeholder->isVisibleTo(&h.host))
            messages << placeholder;
    }
    ASSERT_EQ(messages.size(), 1);
    Tavlen::PlaceholderView* message = messages.first();
    EXPECT_EQ(message->objectName(), QStringLiteral("library.status"));
    EXPECT_EQ(message->title(), QStringLiteral("No music source"));
    EXPECT_EQ(h.view->detail().kind, Tavlen::LibraryWindowRules::Detail::Kind::nothing);
    // Whole: every label of the message is as tall as its text needs at the width it has.
    for (QLabel* label : message->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&h.host) || label->text().isEmpty())
            continue;
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_TRUE(label->wordWrap());
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_LE(label->width(), message->width());
    }
    EXPECT_FALSE(h.view->showsDiscovery());
    EXPECT_EQ(h.named<QWidget>("test.banner"), nullptr);
    // No progress view may be visible, because nothing may be loading or connecting.
    for (auto* progress : h.view->findChildren<Tavlen::ProgressView*>())
        EXPECT_FALSE(progress->isVisibleTo(&h.host)) << progress->objectName().toStdString();

    auto* choose = h.named<QPushButton>("library.chooseFolder");
    auto* setUp = h.named<QPushButton>("library.setUpMusicAssistant");
    ASSERT_NE(choose, nullptr);
    ASSERT_NE(setUp, nullptr);
    // Neither a generic settings button nor Retry shows for this state.
    EXPECT_EQ(h.named<QPushButton>("library.openSettings"), nullptr);
    EXPECT_EQ(h.named<QPushButton>("library.retry"), nullptr);
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(h.foldersChosen, 1);
    EXPECT_EQ(h.settingsOpened, 0);
    // The Settings window, on its Music Assistant tab.
    h.f.defaults.set(QStringLiteral("settingsSelectedTab"), QStringLiteral("library"));
    QTest::mouseClick(setUp, Qt::LeftButton);
    EXPECT_EQ(h.settingsOpened, 1);
    // The click opens settings once and rewrites the stored tab from "library", preset above, to
    // "musicAssistant".
    EXPECT_EQ(h.f.defaults.value(QStringLiteral("settingsSelectedTab")).toString(), QStringLiteral("musicAssistant"));
    EXPECT_EQ(h.foldersChosen, 1);
}

// A long title in the detail column: it ends in "…" where its column ends, and the sidebar and
// the list keep their widths. Alike for an album's title over its tracks and an artist's name
// over the artist's albums.
TEST(LibraryWindowViewTest, LongTitlesEndInAnEllipsisAndTheColumnsKeepTheirWidths)
{
    // Long enough that it cannot fit in the detail column at the host's width.
    const QString longTitle = QStringLiteral("The Very Long Title Of An Album That Goes On And On Across The Whole "
                                             "Window Without Any End In Sight Whatsoever");
    using MusicBackendKit::LibraryAlbum;
    using MusicBackendKit::LibraryArtist;
    using MusicBackendKit::LibraryTrack;
    using MusicBackendKit::MediaID;
    using MusicBackendKit::MediaKind;
    LibraryAlbum album;
    album.id = MediaID(MediaKind::album, QStringLiteral("long"));
    album.title = longTitle;
    album.artistName = QStringLiteral("ABBA");
    LibraryTrack track;
    track.id = MediaID(MediaKind::track, QStringLiteral("t1"));
    track.title = QStringLiteral("Track");
    track.artistName = QStringLiteral("ABBA");
    track.duration = 60;
    LibraryArtist artist;
    artist.id = MediaID(MediaKind::artist, QStringLiteral("long-artist"));
    artist.name = longTitle;

    struct Row {
        const char* id;
        LibrarySection section;
        std::function<void(LibraryBrowserModel&)> select;
    };
    const Row rows[] = {
        {"an album's title", LibrarySection::albums, [&](LibraryBrowserModel& model) { model.select(album); }},
        {"an artist's name", LibrarySection::artists, [&](LibraryBrowserModel& model) { model.select(artist); }},
    };
    // Each row gets a fresh harness, with the library data set before show() so that the first
    // load already sees it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        LibraryWindowHarness h;
        h.f.musicAssistant->library.albums = {album};
        h.f.musicAssistant->library.artists = {artist};
        h.f.musicAssistant->library.artistAlbums.insert(artist.id, {album});
        h.f.musicAssistant->library.albumTracks.insert(album.id, {track});
        h.show();
        h.model().setSection(row.section);
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
        auto* sidebar = h.view->findChild<Tavlen::LibrarySidebarView*>(QStringLiteral("library.sections"));
        auto* content = h.view->findChild<QWidget*>(QStringLiteral("library.content"));
        ASSERT_TRUE(sidebar && content);
        // The widths are recorded before the selection, so any change caused by the long title is
        // caught.
        const int sidebarWidth = sidebar->width();
        const int contentWidth = content->width();

        row.select(h.model());
        // Settles inside the poll until the detail is no longer the placeholder, that is, until
        // the selected item's list is in.
        ASSERT_TRUE(PlayerModelFixture::waitUntil([&] {
            TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
            return h.view->detail().kind != Tavlen::LibraryWindowRules::Detail::Kind::placeholder;
        }));
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
        EXPECT_EQ(sidebar->width(), sidebarWidth);
        EXPECT_EQ(content->width(), contentWidth);

        int titles = 0;
        // Every visible label that holds the full long title must be an ElidedLabel that is
        // elided, ends in U+2026 and fits its contents rectangle.
        for (QLabel* label : h.view->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&h.host) || label->text() != longTitle)
                continue;
            ++titles;
            auto* elided = qobject_cast<Tavlen::ElidedLabel*>(label);
            ASSERT_NE(elided, nullptr) << label->objectName().toStdString();
            EXPECT_TRUE(elided->isElided());
            EXPECT_TRUE(elided->shownText().endsWith(QChar(0x2026)));
            EXPECT_LE(elided->fontMetrics().horizontalAdvance(elided->shownText()), elided->contentsRect().width());
        }
        EXPECT_GE(titles, 1);
    }
}

TEST(LibraryWindowViewTest, ToolbarFollowsTheBackendAndTheConnection)
{
    {
        // Scoped so that the server harness is destroyed before the folder harness is built.
        LibraryWindowHarness server;
        server.show();
        const char* names[] = {"library.playlists.new", "library.playlists.import", "library.refresh",
                               "library.radio.add"};
        const char* symbols[] = {"plus", "square.and.arrow.down", "arrow.clockwise", "antenna.radiowaves.left.and.right"};
        // The names and symbols are parallel arrays of four. Each action must exist, show and be
        // enabled, with the matching "symbol" property.
        for (int i = 0; i < 4; ++i) {
            QAction* action = server.action(names[i]);
            ASSERT_NE(action, nullptr) << names[i];
            EXPECT_TRUE(action->isVisible()) << names[i];
            EXPECT_TRUE(action->isEnabled()) << names[i];
            EXPECT_EQ(action->property("symbol").toString(), QString::fromUtf8(symbols[i]));
        }
        EXPECT_EQ(server.action("library.playlists.import")->toolTip(),
                  QStringLiteral("Import an M3U playlist into Music Assistant"));
        EXPECT_EQ(server.action("library.playlists.new")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
        // Triggering the radio action puts the model into adding a radio station.
        server.action("library.radio.add")->trigger();
        EXPECT_TRUE(server.model().isAddingRadio());
        server.action("library.refresh")->trigger();
    }
    // The folder harness selects the folder source in the before callback and offers only a local
    // output.
    LibraryWindowHarness folder(BackendCapabilities::localOutput, [](TavlenTestSupport::RealLibraryObjects& library) {
        library.sources->select(QStringLiteral("folder"), true);
    });
    folder.show();
    EXPECT_EQ(folder.model().backend()->sourceID(), QStringLiteral("folder"));
    // Playlist and radio actions hide without the capability. Refresh, the output picker and the
    // search field remain.
    EXPECT_FALSE(folder.action("library.playlists.new")->isVisible());
    EXPECT_FALSE(folder.action("library.playlists.import")->isVisible());
    EXPECT_FALSE(folder.action("library.radio.add")->isVisible());
    EXPECT_TRUE(folder.action("library.refresh")->isVisible());
    EXPECT_NE(folder.named<QWidget>("library.output"), nullptr);
    EXPECT_NE(folder.named<QLineEdit>("library.search"), nullptr);
}

TEST(LibraryWindowViewTest, SearchFieldWritesTheModelAndFollowsASwitch)
{
    LibraryWindowHarness h;
    h.show();
    auto* search = h.named<QLineEdit>("library.search");
    ASSERT_NE(search, nullptr);
    // Every keystroke writes the model's search text, and the content switches to search results.
    QTest::keyClicks(search, QStringLiteral("abba"));
    EXPECT_EQ(h.model().searchText(), QStringLiteral("abba"));
    EXPECT_EQ(h.view->content(), Tavlen::LibraryWindowRules::Content::searchResults);
    // Return searches at once, without waiting for the debounce.
    const auto searches = h.f.musicAssistant->callCount(Op::search);
    QTest::keyClick(search, Qt::Key_Return);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.f.musicAssistant->callCount(Op::search), searches + 1);
    // Text of spaces only is stored as typed, but the content goes back to the section, so blank
    // text does not count as a search.
    search->clear();
    QTest::keyClicks(search, QStringLiteral("   "));
    EXPECT_EQ(h.model().searchText(), QStringLiteral("   "));
    EXPECT_EQ(h.view->content(), Tavlen::LibraryWindowRules::Content::artists);
    QTest::keyClick(search, Qt::Key_Return);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);

    // A source switch clears the search field along with the new model.
    h.library.sources->select(QStringLiteral("folder"), false);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.model().backend()->sourceID(), QStringLiteral("folder"));
    EXPECT_EQ(search->text(), QString());
}

TEST(LibraryWindowViewTest, AppearsOnShowAndOnASwitchAndRefreshesOutputsOnConnecting)
{
    LibraryWindowHarness h;
    // Holds the connect before show, so the window can be seen in connecting.
    h.f.musicAssistant->hold(Op::connect);
    const auto outputCalls = [&] { return h.outputRefreshes(); };
    const auto before = outputCalls();
    h.show();
    EXPECT_EQ(h.model().connection().kind, ConnectionKind::connecting);
    const auto shown = outputCalls();
    h.f.musicAssistant->release(Op::connect);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.model().connection().kind, ConnectionKind::connected);
    EXPECT_GT(outputCalls(), shown);
    // Showing refreshed the outputs even while the connect was held, and finishing the connect
    // refreshes them again.
    EXPECT_GT(shown, before);

    // A switch while shown: the new model is told it appeared and connects.
    h.f.folder->hold(Op::connect);
    const auto folderConnects = h.f.folder->callCount(Op::connect);
    h.library.sources->select(QStringLiteral("folder"), false);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.model().backend()->sourceID(), QStringLiteral("folder"));
    EXPECT_EQ(h.f.folder->callCount(Op::connect), folderConnects + 1);
    EXPECT_EQ(h.model().connection().kind, ConnectionKind::connecting);

    // Hiding tells the model shown (its connect stops); showing again tells it it appeared.
    h.host.hide();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.model().connection().kind, ConnectionKind::idle);
    h.host.show();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    // Showing again after the hide starts one more folder connect, two in all since the switch.
    EXPECT_EQ(h.f.folder->callCount(Op::connect), folderConnects + 2);
    const auto switched = outputCalls();
    h.f.folder->release(Op::connect);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.model().connection().kind, ConnectionKind::connected);
    // Finishing that connect brings another output refresh.
    EXPECT_GT(outputCalls(), switched);
}

TEST(LibraryWindowViewTest, SidebarShowsTheSectionsAndSetsTheModelsSection)
{
    LibraryWindowHarness h;
    h.show();
    auto* sidebar = h.view->findChild<Tavlen::LibrarySidebarView*>(QStringLiteral("library.sections"));
    ASSERT_NE(sidebar, nullptr);
    // Checks the sidebar model's consistency for the rest of the test and fails at once on a
    // broken invariant.
    QAbstractItemModelTester tester(&sidebar->rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QStringList titles;
    // Each row is joined as title/symbol. The server backend gives five sections in a fixed order.
    for (int row = 0; row < sidebar->rows().rowCount(); ++row)
        titles << sidebar->rows().index(row, 0).data().toString() + QLatin1Char('/')
                      + sidebar->rows().index(row, 0).data(Tavlen::LibrarySidebarModel::SymbolRole).toString();
    EXPECT_EQ(titles, (QStringList{"Artists/music.mic", "Albums/square.stack", "Playlists/music.note.list",
                                   "Favorites/heart", "Radio/antenna.radiowaves.left.and.right"}));
    // Clicks the fifth row, Radio, which sets the model's section and the detail.
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualRect(sidebar->rows().index(4, 0)).center());
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.model().section(), LibrarySection::radio);
    EXPECT_EQ(h.view->detail().title, QStringLiteral("Radio"));
    // A Ctrl-click on the selected row must not clear it. Exactly one row stays selected.
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      sidebar->visualRect(sidebar->rows().index(4, 0)).center());
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.model().section(), LibrarySection::radio);
    ASSERT_EQ(sidebar->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(sidebar->selectionModel()->selectedRows().first().row(), 4);

    // Setting the section on the model moves the sidebar's selection to match, with no settle
    // needed.
    h.model().setSection(LibrarySection::albums);
    EXPECT_EQ(sidebar->selectionModel()->selectedRows().first().row(), 1);
    EXPECT_EQ(h.view->detail().title, QStringLiteral("Select an album"));

    h.library.sources->select(QStringLiteral("folder"), false);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    // The folder source offers only two sections.
    EXPECT_EQ(sidebar->rows().rowCount(), 2);
}

// The keys a person presses in the library window, sent to the window as the keyboard does: it
// opens with the sidebar focused, the arrows and Space choose in the lists, Return plays, and Tab
// goes sidebar, list, detail, then the toolbar's fields, and round again, never to a widget that
// does not show.
TEST(LibraryWindowViewTest, KeysChooseAndPlayAndTabGoesInReadingOrder)
{
    LibraryWindowHarness h;
    MusicBackendKit::LibraryAlbum album;
    album.id = MusicBackendKit::MediaID(MusicBackendKit::MediaKind::album, QStringLiteral("a1"));
    album.title = QStringLiteral("One");
    h.f.musicAssistant->library.albums = {album};
    QList<MusicBackendKit::LibraryTrack> tracks;
    for (int n = 1; n <= 3; ++n) {
        MusicBackendKit::LibraryTrack track;
        track.id = MusicBackendKit::MediaID(MusicBackendKit::MediaKind::track, QStringLiteral("t%1").arg(n));
        track.title = QStringLiteral("Track %1").arg(n);
        track.duration = 60;
        tracks << track;
    }
    h.f.musicAssistant->library.albumTracks.insert(album.id, tracks);
    h.show();
    // Makes the host the active window, so key events reach its focus widget.
    QApplication::setActiveWindow(&h.host);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(libraryWindowFocusName(), QStringLiteral("library.sections")) << "the window opens on the sidebar";

    struct Step {
        const char* id;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString focused;
        std::function<bool()> then;
    };
    // Each step presses one key, expects the focus under the named widget, then polls an optional
    // condition. The step labelled "Down and Return" presses only Down, and the step after it
    // presses Return.
    const QList<Step> steps{
        {"Down goes to Albums", Qt::Key_Down, {}, "library.sections",
         [&] { return h.model().section() == LibrarySection::albums; }},
        {"Tab goes to the albums list", Qt::Key_Tab, {}, "library.list.rows", {}},
        {"Space opens the album: its tracks take the focus", Qt::Key_Space, {}, "library.tracks.list",
         [&] { return h.model().selectedAlbum() && h.model().selectedAlbum()->id == album.id; }},
        {"Down and Return play the second track", Qt::Key_Down, {}, "library.tracks.list", {}},
        {"Return plays", Qt::Key_Return, {}, "library.tracks.list",
         [&] {
             const auto plays = h.f.musicAssistant->callsOf(Op::play);
             // The last play call must name the second track's id, "t2".
             return !plays.isEmpty() && plays.constLast().arguments.join(QLatin1Char(' ')).contains(QStringLiteral("t2"));
         }},
        {"Tab goes to the toolbar", Qt::Key_Tab, {}, "library.output", {}},
        {"Tab goes to the search field", Qt::Key_Tab, {}, "library.search", {}},
        {"Tab goes round to the sidebar", Qt::Key_Tab, {}, "library.sections", {}},
        {"Shift+Tab goes back to the search field", Qt::Key_Backtab, Qt::ShiftModifier, "library.search", {}},
    };
    for (const Step& step : steps) {
        // Sends the key to the window handle, so Qt picks the receiver from the focus, as a real
        // keyboard does.
        QTest::keyClick(h.host.windowHandle(), step.key, step.modifiers);
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
        EXPECT_EQ(libraryWindowFocusName(), step.focused) << step.id;
        const QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << step.id;
        // A focus that lands on a hidden or zero-sized widget fails the step.
        EXPECT_TRUE(focused->isVisible() && !focused->size().isEmpty()) << step.id << ": an invisible focus widget";
        if (step.then) {
            EXPECT_TRUE(NetworkTestSupport::spinUntil(step.then)) << step.id;
        }
    }
}

// The content and detail lists from the keyboard, as in a file manager: Return and Space act on the
// focused row (the focus that lands on a list with nothing selected), an artist or album opened
// from the keyboard hands the focus to the list it opened (once that list is in), Back hands it
// back, and the arrows move the focus and the selection together.
TEST(LibraryWindowViewTest, ReturnAndSpaceOpenTheFocusedRowAndTheFocusFollowsWhatOpened)
{
    using MusicBackendKit::LibraryAlbum;
    using MusicBackendKit::LibraryArtist;
    using MusicBackendKit::LibraryTrack;
    using MusicBackendKit::MediaID;
    using MusicBackendKit::MediaKind;
    LibraryWindowHarness h;
    auto& library = h.f.musicAssistant->library;
    const auto artist = [](const char* id, const char* name) {
        return LibraryArtist(MediaID(MediaKind::artist, QString::fromLatin1(id)), QString::fromUtf8(name),
                             std::nullopt, std::nullopt);
    };
    const auto album = [](const char* id, const char* title) {
        LibraryAlbum album;
        album.id = MediaID(MediaKind::album, QString::fromLatin1(id));
        album.title = QString::fromLatin1(title);
        return album;
    };
    // ABBA has two albums and Björk has one, and each album holds a single track whose id is
    // "<album id>-1".
    library.artists = {artist("abba", "ABBA"), artist("bjork", "Bj\u00F6rk")};
    library.artistAlbums.insert(library.artists.at(0).id, {album("arrival", "Arrival"), album("waterloo", "Waterloo")});
    library.artistAlbums.insert(library.artists.at(1).id, {album("post", "Post")});
    for (const char* id : {"arrival", "waterloo", "post"}) {
        LibraryTrack track;
        track.id = MediaID(MediaKind::track, QStringLiteral("%1-1").arg(QString::fromLatin1(id)));
        track.title = QStringLiteral("Track");
        track.duration = 60;
        library.albumTracks.insert(MediaID(MediaKind::album, QString::fromLatin1(id)), {track});
    }
    h.show();
    QApplication::setActiveWindow(&h.host);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    ASSERT_EQ(h.model().section(), LibrarySection::artists);

    // The focus widget, shown, inside the view named `name`.
    const auto focusIn = [&](const char* name) {
        const QWidget* focused = QApplication::focusWidget();
        if (!focused || !focused->isVisible() || !qobject_cast<const Tavlen::LibraryListView*>(focused))
            return false;
        for (const QWidget* w = focused; w; w = w->parentWidget())
            if (w->objectName() == QLatin1String(name))
                return true;
        return false;
    };
    const auto selectedArtist = [&] {
        return h.model().selectedArtist() ? h.model().selectedArtist()->name : QString();
    };
    const auto selectedAlbum = [&] { return h.model().selectedAlbum() ? h.model().selectedAlbum()->title : QString(); };
    struct Step {
        const char* id;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* focusedIn;
        std::function<bool()> then;
    };
    // Alt+Left acts as Back. The first Tab lands on the first artist without selecting it.
    const QList<Step> steps{
        {"Tab goes to the artists, on the first", Qt::Key_Tab, {}, "library.artists",
         [&] { return selectedArtist().isEmpty(); }},
        {"Return opens the focused artist: its albums take the focus", Qt::Key_Return, {}, "library.artistAlbums",
         [&] { return selectedArtist() == QStringLiteral("ABBA"); }},
        {"Down picks the second album: its tracks take the focus", Qt::Key_Down, {}, "library.tracks",
         [&] { return selectedAlbum() == QStringLiteral("Waterloo"); }},
        {"Back gives the focus back to the albums", Qt::Key_Left, Qt::AltModifier, "library.artistAlbums",
         [&] { return selectedAlbum().isEmpty(); }},
        {"Shift+Tab goes back to the artists", Qt::Key_Backtab, Qt::ShiftModifier, "library.artists", {}},
        {"Down chooses the next artist and keeps the focus", Qt::Key_Down, {}, "library.artists",
         [&] { return selectedArtist() == QStringLiteral("Bj\u00F6rk"); }},
        {"Space opens it: its albums take the focus", Qt::Key_Space, {}, "library.artistAlbums", {}},
    };
    for (const Step& step : steps) {
        QTest::keyClick(h.host.windowHandle(), step.key, step.modifiers);
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
        // The focus can move only after the opened list loads, so it is polled instead of checked
        // once.
        EXPECT_TRUE(NetworkTestSupport::spinUntil([&] { return focusIn(step.focusedIn); }))
            << step.id << ": the focus is on " << libraryWindowFocusName().toStdString();
        if (step.then) {
            EXPECT_TRUE(NetworkTestSupport::spinUntil(step.then)) << step.id;
        }
    }
}

// An artist found by a search and opened from the keys hands the focus to its albums on the first
// album, not on the count below them: Down stays on the artist's only album and Return opens it.
TEST(LibraryWindowViewTest, AnArtistOpenedFromTheSearchResultsHandsTheKeysToItsFirstAlbum)
{
    using MusicBackendKit::LibraryAlbum;
    using MusicBackendKit::LibraryArtist;
    using MusicBackendKit::MediaID;
    using MusicBackendKit::MediaKind;
    LibraryWindowHarness h;
    auto& library = h.f.musicAssistant->library;
    const LibraryArtist abba(MediaID(MediaKind::artist, QStringLiteral("abba")), QStringLiteral("ABBA"), std::nullopt,
                             std::nullopt);
    LibraryAlbum arrival;
    arrival.id = MediaID(MediaKind::album, QStringLiteral("arrival"));
    arrival.title = QStringLiteral("Arrival");
    library.artists = {abba};
    library.artistAlbums.insert(abba.id, {arrival});
    // Searching "abba" returns only the artist.
    MusicBackendKit::SearchResults found;
    found.artists = {abba};
    library.searchResults.insert(QStringLiteral("abba"), found);
    h.show();
    QApplication::setActiveWindow(&h.host);
    auto* search = h.named<QLineEdit>("library.search");
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, QStringLiteral("abba"));
    QTest::keyClick(search, Qt::Key_Return);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    auto* results = h.named<Tavlen::LibraryListView>("library.results.list");
    ASSERT_NE(results, nullptr);
    // The results list is expected to hold two rows once the search is in.
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return results->model() && results->model()->rowCount() == 2; }));
    // Focuses the results as Tab would. The current row must then be row 1, the artist.
    results->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(results->currentIndex().row(), 1) << "the focus lands on the artist";

    QTest::keyClick(h.host.windowHandle(), Qt::Key_Return);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    Tavlen::LibraryListView* albums = nullptr;
    // Polls until the focus is inside "library.artistAlbums.detail" and that list holds two rows:
    // the one album and the count below it.
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        albums = qobject_cast<Tavlen::LibraryListView*>(QApplication::focusWidget());
        bool inAlbums = false;
        for (const QWidget* w = albums; w; w = w->parentWidget())
            inAlbums = inAlbums || w->objectName() == QStringLiteral("library.artistAlbums.detail");
        return inAlbums && albums->model() && albums->model()->rowCount() == 2;
    })) << "the focus is on " << libraryWindowFocusName().toStdString();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(albums->currentIndex().row(), 0) << "the focus rests on the first album";

    // Down must stay on the only album instead of moving to the count, so Return opens "Arrival".
    QTest::keyClick(h.host.windowHandle(), Qt::Key_Down);
    QTest::keyClick(h.host.windowHandle(), Qt::Key_Return);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_TRUE(NetworkTestSupport::spinUntil([&] {
        return h.model().selectedAlbum() && h.model().selectedAlbum()->title == QStringLiteral("Arrival");
    })) << "Down and Return did not open the artist's album";
}

// A source switch while gated connects are in flight, then the window closes and goes; the gates
// open afterwards. Nothing the tasks touch may be gone (run it under the sanitizer preset), and
// the new model is left alone.
TEST(LibraryWindowViewTest, TasksOutliveASwitchAndTheWindow)
{
    // Held by unique_ptr so the harness can be destroyed at a chosen point, after the gates open.
    auto h = std::make_unique<LibraryWindowHarness>();
    PlayerModelFixture& f = h->f;
    // The Music Assistant connect is held, then the switch starts a held folder connect, so both
    // are in flight at once.
    f.musicAssistant->hold(Op::connect);
    h->show();
    f.folder->hold(Op::connect);
    h->library.sources->select(QStringLiteral("folder"), false);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    // A weak_ptr does not keep the folder model alive. Locking it later tests that something other
    // than the view still holds it.
    const std::weak_ptr<LibraryBrowserModel> folderModel = h->view->model();
    ASSERT_EQ(folderModel.lock()->backend()->sourceID(), QStringLiteral("folder"));
    ASSERT_EQ(folderModel.lock()->connection().kind, ConnectionKind::connecting);
    h->host.close();
    // Deletes the view while both connects are held, and clears the pointer so the harness no
    // longer refers to it.
    delete h->view;
    h->view = nullptr;
    // Opening the gates now lets both connects complete with no view left.
    f.musicAssistant->release(Op::connect);
    f.folder->release(Op::connect);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    const auto folder = folderModel.lock();
    ASSERT_NE(folder, nullptr);
    // The folder model is expected to be idle, with its section still the default, after its late
    // completion.
    EXPECT_EQ(folder->connection().kind, ConnectionKind::idle);
    EXPECT_EQ(folder->section(), LibrarySection::artists);
    h.reset();
}
