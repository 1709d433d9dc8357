// The active library as the windows reach it: the library port answers the source controller's
// browser model, and a source switch or reload gives a new one with one libraryChanged() from the
// player model.
#include "Adapters/LibrarySourcesAdapter.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "Ports/LibraryPort.h"
#include "PlayerModel/PlayerModel.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using LibraryBrowser::LibraryBrowserModel;
using LibraryBrowser::LibrarySource;
using LibraryBrowser::LibrarySourceController;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKitTestSupport::FakeMusicBackend;

// Two fake backends behind one real source controller that starts on "folder". Both sources are
// always available, since their predicates answer true. The adapter must stay declared after
// controller: members initialise in declaration order, and the adapter is built from controller.
struct LibrarySourcesAdapterRig {
    Support::InMemoryDefaults defaults;
    Support::ManualClock clock;
    std::shared_ptr<FakeMusicBackend> folder = std::make_shared<FakeMusicBackend>(
        QStringLiteral("folder"), QStringLiteral("Music Folder"), BackendCapabilities::localOutput);
    std::shared_ptr<FakeMusicBackend> musicAssistant = std::make_shared<FakeMusicBackend>(
        QStringLiteral("musicAssistant"), QStringLiteral("Music Assistant"), BackendCapabilities::favorites);
    // The adapter's browserModels() is handed to the controller as the maker of its libraries.
    // This is why the tests can expect the controller's library() to cast to the very
    // LibraryBrowserModel that the port answers.
    std::shared_ptr<LibrarySourceController> controller = std::make_shared<LibrarySourceController>(
        QList<LibrarySource>{LibrarySource(folder, [] { return true; }),
                             LibrarySource(musicAssistant, [] { return true; })},
        QStringLiteral("folder"), defaults, 50, std::chrono::milliseconds(0), 25, 1 << 20, 10, clock,
        Tavlen::LibrarySourcesAdapter::browserModels());
    Tavlen::LibrarySourcesAdapter adapter{controller};
};

TEST(LibrarySourcesAdapter, TheLibraryAnswersTheControllersBrowserModelAndFollowsEverySwitch)
{
    LibrarySourcesAdapterRig rig;
    int changes = 0;
    std::shared_ptr<LibraryBrowserModel> seenInHandler;
    // The handler reads the adapter's library while it runs. seenInHandler therefore records which
    // browser model was in place at the moment the change was announced, not afterwards.
    rig.adapter.setOnLibraryChanged([&] {
        ++changes;
        seenInHandler = rig.adapter.library()->browserModel();
    });

    const std::shared_ptr<LibraryBrowserModel> first = rig.adapter.library()->browserModel();
    ASSERT_NE(first, nullptr);
    // Pointer equality: the port answers the controller's own library object, not a copy or a
    // wrapper around it.
    EXPECT_EQ(first, std::dynamic_pointer_cast<LibraryBrowserModel>(rig.controller->library()));

    // Switching from "folder" to "musicAssistant" must call the handler exactly once and put a
    // different model behind the port.
    rig.controller->select(QStringLiteral("musicAssistant"), false);
    EXPECT_EQ(changes, 1);
    const std::shared_ptr<LibraryBrowserModel> second = rig.adapter.library()->browserModel();
    EXPECT_NE(second, first);
    EXPECT_EQ(seenInHandler, second) << "the handler runs once the new library is in place";

    // Reloading the source that is already active still counts as a change and builds a new model,
    // so changes goes from 1 to 2.
    rig.adapter.reload(QStringLiteral("musicAssistant"));
    EXPECT_EQ(changes, 2);
    EXPECT_NE(rig.adapter.library()->browserModel(), second);
}

TEST(LibrarySourcesAdapter, ThePlayerModelTellsEachChangeOfTheActiveLibraryOnce)
{
    TavlenTestSupport::PlayerModelFixture fixture;
    QSignalSpy changed(fixture.model.get(), &Tavlen::PlayerModel::libraryChanged);
    const std::shared_ptr<LibraryBrowserModel> model = fixture.useBrowserModel();

    // One notification from the fixture's library sources must give exactly one libraryChanged,
    // and the player model must then answer the browser model installed above.
    fixture.librarySources->notifyLibraryChanged();

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(fixture.model->library()->browserModel(), model);
}

TEST(LibrarySourcesAdapter, OverTheRealControllerASwitchReachesThePlayerModelsLibrary)
{
    // realLibrarySources wires the player model to a real LibrarySourceController, reached as
    // fixture.sourceController, so the select() below travels the whole path to the player model.
    TavlenTestSupport::PlayerModelFixture fixture({}, {.savedQueue = std::nullopt, .verifiedServer = false, .deferModel = false, .realLibrarySources = true});
    QSignalSpy changed(fixture.model.get(), &Tavlen::PlayerModel::libraryChanged);
    const std::shared_ptr<LibraryBrowserModel> before = fixture.model->library()->browserModel();
    ASSERT_NE(before, nullptr);

    // The test expects a different model afterwards, so selecting "folder" must replace the
    // library that was in place and announce it once.
    fixture.sourceController->select(QStringLiteral("folder"), false);

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(fixture.model->library()->browserModel(),
              std::dynamic_pointer_cast<LibraryBrowserModel>(fixture.sourceController->library()));
    EXPECT_NE(fixture.model->library()->browserModel(), before);
}

} // namespace
