// The active library as the windows reach it: the player model answers the source controller's
// browser model, and a source switch or reload gives a new one with one libraryChanged() from the
// player model.
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "PlayerModel/PlayerModel.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using LibraryBrowser::LibraryBrowserModel;

// Reading the library inside the libraryChanged handler shows whether the player model has already
// taken the new library when it signals. The counter shows that each switch and each reload
// signals exactly once.
TEST(PlayerModelLibrary, TheLibraryAnswersTheControllersBrowserModelAndFollowsEverySwitch)
{
    TavlenTestSupport::PlayerModelFixture f;
    int changes = 0;
    std::shared_ptr<LibraryBrowserModel> seenInHandler;
    QObject::connect(f.model.get(), &Tavlen::PlayerModel::libraryChanged, [&] {
        ++changes;
        seenInHandler = f.model->library();
    });

    // Before any switch, the player model hands out the very model the controller holds. It is
    // compared by pointer, not by contents.
    const std::shared_ptr<LibraryBrowserModel> first = f.model->library();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, f.librarySources->library());

    // Switching to the folder source replaces the browser model, so the pointer differs from
    // first. By the time the handler runs, library() already returns the replacement.
    f.librarySources->select(QStringLiteral("folder"), false);
    EXPECT_EQ(changes, 1);
    const std::shared_ptr<LibraryBrowserModel> second = f.model->library();
    EXPECT_NE(second, first);
    EXPECT_EQ(seenInHandler, second) << "the handler runs once the new library is in place";

    // Reloading the source that is already active still builds a fresh model, distinct from
    // second, and signals a second time.
    f.librarySources->reload(QStringLiteral("folder"));
    EXPECT_EQ(changes, 2);
    EXPECT_NE(f.model->library(), second);
}

// A reload with no earlier select still produces exactly one libraryChanged. Afterwards both sides
// point at the same model.
TEST(PlayerModelLibrary, ThePlayerModelTellsEachChangeOfTheActiveLibraryOnce)
{
    TavlenTestSupport::PlayerModelFixture fixture;
    QSignalSpy changed(fixture.model.get(), &Tavlen::PlayerModel::libraryChanged);

    fixture.librarySources->reload(QStringLiteral("musicAssistant"));

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(fixture.model->library(), fixture.librarySources->library());
}

// Unlike the first test, this also checks the new model's backend. It must be the fixture's folder
// backend, so the switch lands on the backend the selected source names.
TEST(PlayerModelLibrary, OverTheRealControllerASwitchReachesThePlayerModelsLibrary)
{
    TavlenTestSupport::PlayerModelFixture fixture;
    QSignalSpy changed(fixture.model.get(), &Tavlen::PlayerModel::libraryChanged);
    const std::shared_ptr<LibraryBrowserModel> before = fixture.model->library();
    ASSERT_NE(before, nullptr);

    fixture.librarySources->select(QStringLiteral("folder"), false);

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(fixture.model->library(), fixture.librarySources->library());
    EXPECT_EQ(fixture.model->library()->backend(), fixture.folder);
    EXPECT_NE(fixture.model->library(), before);
}

} // namespace
