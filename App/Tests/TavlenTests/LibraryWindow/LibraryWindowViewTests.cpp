// The library window over the player model with the real library sources, fallback controller
// and output picker over the two fake backends: title and subtitle, routing and the status view,
// the toolbar, the search field, the sidebar, the appear and connect life cycle, and the lifetime
// of its unkept tasks across a source switch and a closed window.
#include "LibraryWindow/LibrarySidebarModel.h"
#include "LibraryWindow/LibrarySidebarView.h"
#include "LibraryWindow/LibraryStatusView.h"
#include "LibraryWindow/LibraryWindowView.h"
#include "Widgets/PlaceholderView.h"
#include "Widgets/ProgressView.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/RealLibraryObjects.h"
#include "TavlenTestSupport/SettleViews.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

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

BackendCapabilities libraryWindowServerCapabilities()
{
    return BackendCapabilities::remoteOutputs | BackendCapabilities::favorites | BackendCapabilities::playlists
           | BackendCapabilities::playlistEditing | BackendCapabilities::radio | BackendCapabilities::search;
}

// The player model over its fakes, the real library objects around it, and the window in a host
// of the test's own.
struct LibraryWindowHarness {
    explicit LibraryWindowHarness(BackendCapabilities capabilities = libraryWindowServerCapabilities(),
                                  std::function<void(TavlenTestSupport::RealLibraryObjects&)> before = {})
        : f(QVariantMap(), capabilities), library(prepared(f))
    {
        if (before)
            before(library);
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
        auto environment = library.environment();
        environment.makeDiscoveryBanner = [](QWidget* parent) {
            auto* banner = new QWidget(parent);
            banner->setObjectName(QStringLiteral("test.banner"));
            return banner;
        };
        environment.openSettings = [this] { ++settingsOpened; };
        view = new LibraryWindowView(*f.model, *library.fallback, std::move(environment));
        host.setCentralWidget(view);
        host.resize(960, 600);
    }
    ~LibraryWindowHarness()
    {
        host.close();
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    }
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
    LibraryBrowserModel& model() const { return *view->model(); }
    // The model's output refreshes: each lists the server's outputs once.
    qsizetype outputRefreshes() const { return f.musicAssistant->callCount(Op::outputs); }
    QAction* action(const char* name) const { return view->findChild<QAction*>(QString::fromUtf8(name)); }
    template <typename T>
    T* named(const char* name) const
    {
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
    int settingsOpened = 0;
};

} // namespace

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

TEST(LibraryWindowViewTest, FolderStandingInNamesTheUnavailableSourceWithoutTheLibraryName)
{
    LibraryWindowHarness h;
    h.f.musicAssistant->fail(Op::connect, MusicBackendError::unreachable(QStringLiteral("down")),
                             FakeMusicBackend::Times::always);
    h.library.selection->setLibraryName(QStringLiteral("Home"));
    h.show();
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return h.library.sources->selectedID() == QStringLiteral("folder"); }));
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.host.windowTitle(), QStringLiteral("Library \u2014 Music Folder (Music Assistant unavailable)"));
    EXPECT_EQ(h.view->model()->backend()->sourceID(), QStringLiteral("folder"));
    EXPECT_TRUE(h.view->showsDiscovery());
    EXPECT_NE(h.named<QWidget>("test.banner"), nullptr);
    h.library.selection->setHasCurrent(true);
    EXPECT_FALSE(h.view->showsDiscovery());
    EXPECT_EQ(h.named<QWidget>("test.banner"), nullptr);
}

TEST(LibraryWindowViewTest, StatusViewConnectsFailsAndRetries)
{
    LibraryWindowHarness h;
    // The fallback is told nothing, so the failing model stays in place.
    h.library.sources->onBackendFailure = {};
    h.f.musicAssistant->hold(Op::connect);
    h.f.musicAssistant->fail(Op::connect, MusicBackendError::backend(QStringLiteral("%1 refused")),
                             FakeMusicBackend::Times::always);
    h.show();
    auto* connecting = h.named<Tavlen::ProgressView>("library.status");
    ASSERT_NE(connecting, nullptr);
    EXPECT_EQ(connecting->label(), QStringLiteral("Connecting to Music Assistant\u2026"));
    EXPECT_FALSE(h.action("library.refresh")->isEnabled());
    EXPECT_TRUE(h.named<QWidget>("library.output") && h.named<QWidget>("library.output")->isEnabled());
    EXPECT_EQ(h.view->content(), Tavlen::LibraryWindowRules::Content::status);

    h.f.musicAssistant->release(Op::connect);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    ASSERT_EQ(h.model().connection().kind, ConnectionKind::failed);
    auto* failed = h.named<Tavlen::PlaceholderView>("library.status");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->title(), QStringLiteral("Can't open the library"));
    EXPECT_EQ(failed->description(), h.model().connection().message);
    EXPECT_EQ(h.named<QPushButton>("library.openSettings"), nullptr);
    auto* retry = h.named<QPushButton>("library.retry");
    ASSERT_NE(retry, nullptr);
    const auto connects = h.f.musicAssistant->callCount(Op::connect);
    h.f.musicAssistant->hold(Op::connect);
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(h.f.musicAssistant->callCount(Op::connect), connects + 1);
    EXPECT_NE(h.named<Tavlen::ProgressView>("library.status"), nullptr);
    h.f.musicAssistant->release(Op::connect);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.model().connection().kind, ConnectionKind::failed);
    EXPECT_NE(h.named<QPushButton>("library.retry"), nullptr);
}

// The status view alone over a browser model of its own: the window's fallback would switch away
// from a source that is not set up.
TEST(LibraryWindowViewTest, NotConfiguredOffersSettingsInsteadOfRetry)
{
    PlayerModelFixture f;
    f.musicAssistant->fail(Op::connect, MusicBackendError::notConfigured(QStringLiteral("Choose a server")),
                           FakeMusicBackend::Times::always);
    auto model = LibraryBrowserModel::create(f.musicAssistant, 100, std::chrono::milliseconds(300), 50, f.defaults,
                                             f.clock());
    int opened = 0;
    QMainWindow host;
    auto* status = new Tavlen::LibraryStatusView([&opened] { ++opened; });
    host.setCentralWidget(status);
    status->setLibrary(model);
    host.show();
    model->appeared();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    ASSERT_EQ(model->connection().kind, ConnectionKind::failed);
    ASSERT_TRUE(model->connection().needsSettings);
    EXPECT_EQ(status->findChild<QPushButton*>(QStringLiteral("library.retry")), nullptr);
    auto* settings = status->findChild<QPushButton*>(QStringLiteral("library.openSettings"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->text(), QStringLiteral("Open Settings…"));
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    host.close();
    status->setLibrary(nullptr);
    model.reset();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
}

TEST(LibraryWindowViewTest, ToolbarFollowsTheBackendAndTheConnection)
{
    {
        LibraryWindowHarness server;
        server.show();
        const char* names[] = {"library.playlists.new", "library.playlists.import", "library.refresh",
                               "library.radio.add"};
        const char* symbols[] = {"plus", "square.and.arrow.down", "arrow.clockwise", "antenna.radiowaves.left.and.right"};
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
        server.action("library.radio.add")->trigger();
        EXPECT_TRUE(server.model().isAddingRadio());
        server.action("library.refresh")->trigger();
    }
    LibraryWindowHarness folder(BackendCapabilities::localOutput, [](TavlenTestSupport::RealLibraryObjects& library) {
        library.sources->select(QStringLiteral("folder"), true);
    });
    folder.show();
    EXPECT_EQ(folder.model().backend()->sourceID(), QStringLiteral("folder"));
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
    QTest::keyClicks(search, QStringLiteral("abba"));
    EXPECT_EQ(h.model().searchText(), QStringLiteral("abba"));
    EXPECT_EQ(h.view->content(), Tavlen::LibraryWindowRules::Content::searchResults);
    // Return searches at once, without waiting for the debounce.
    const auto searches = h.f.musicAssistant->callCount(Op::search);
    QTest::keyClick(search, Qt::Key_Return);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.f.musicAssistant->callCount(Op::search), searches + 1);
    search->clear();
    QTest::keyClicks(search, QStringLiteral("   "));
    EXPECT_EQ(h.model().searchText(), QStringLiteral("   "));
    EXPECT_EQ(h.view->content(), Tavlen::LibraryWindowRules::Content::artists);
    QTest::keyClick(search, Qt::Key_Return);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);

    h.library.sources->select(QStringLiteral("folder"), false);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.model().backend()->sourceID(), QStringLiteral("folder"));
    EXPECT_EQ(search->text(), QString());
}

TEST(LibraryWindowViewTest, AppearsOnShowAndOnASwitchAndRefreshesOutputsOnConnecting)
{
    LibraryWindowHarness h;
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
    EXPECT_EQ(h.f.folder->callCount(Op::connect), folderConnects + 2);
    const auto switched = outputCalls();
    h.f.folder->release(Op::connect);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.model().connection().kind, ConnectionKind::connected);
    EXPECT_GT(outputCalls(), switched);
}

TEST(LibraryWindowViewTest, SidebarShowsTheSectionsAndSetsTheModelsSection)
{
    LibraryWindowHarness h;
    h.show();
    auto* sidebar = h.view->findChild<Tavlen::LibrarySidebarView*>(QStringLiteral("library.sections"));
    ASSERT_NE(sidebar, nullptr);
    QAbstractItemModelTester tester(&sidebar->rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QStringList titles;
    for (int row = 0; row < sidebar->rows().rowCount(); ++row)
        titles << sidebar->rows().index(row, 0).data().toString() + QLatin1Char('/')
                      + sidebar->rows().index(row, 0).data(Tavlen::LibrarySidebarModel::SymbolRole).toString();
    EXPECT_EQ(titles, (QStringList{"Artists/music.mic", "Albums/square.stack", "Playlists/music.note.list",
                                   "Favorites/heart", "Radio/antenna.radiowaves.left.and.right"}));
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualRect(sidebar->rows().index(4, 0)).center());
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.model().section(), LibrarySection::radio);
    EXPECT_EQ(h.view->detail().title, QStringLiteral("Radio"));
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      sidebar->visualRect(sidebar->rows().index(4, 0)).center());
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.model().section(), LibrarySection::radio);
    ASSERT_EQ(sidebar->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(sidebar->selectionModel()->selectedRows().first().row(), 4);

    h.model().setSection(LibrarySection::albums);
    EXPECT_EQ(sidebar->selectionModel()->selectedRows().first().row(), 1);
    EXPECT_EQ(h.view->detail().title, QStringLiteral("Select an album"));

    h.library.sources->select(QStringLiteral("folder"), false);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(sidebar->rows().rowCount(), 2);
}

// A source switch while gated connects are in flight, then the window closes and goes; the gates
// open afterwards. Nothing the tasks touch may be gone (run it under the sanitizer preset), and
// the new model is left alone.
TEST(LibraryWindowViewTest, TasksOutliveASwitchAndTheWindow)
{
    auto h = std::make_unique<LibraryWindowHarness>();
    PlayerModelFixture& f = h->f;
    f.musicAssistant->hold(Op::connect);
    h->show();
    f.folder->hold(Op::connect);
    h->library.sources->select(QStringLiteral("folder"), false);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    const std::weak_ptr<LibraryBrowserModel> folderModel = h->view->model();
    ASSERT_EQ(folderModel.lock()->backend()->sourceID(), QStringLiteral("folder"));
    ASSERT_EQ(folderModel.lock()->connection().kind, ConnectionKind::connecting);
    h->host.close();
    delete h->view;
    h->view = nullptr;
    f.musicAssistant->release(Op::connect);
    f.folder->release(Op::connect);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    const auto folder = folderModel.lock();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->connection().kind, ConnectionKind::idle);
    EXPECT_EQ(folder->section(), LibrarySection::artists);
    h.reset();
}
