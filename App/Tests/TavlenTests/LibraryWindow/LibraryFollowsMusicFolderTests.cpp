// The library follows the music folder, over SettingsFixture's real folder settings model, folder
// backend (on a temporary folder), source and fallback controllers and the application's hook
// between them: a cleared folder gives the folder source a new browser model that opens to the
// not-set-up state, a chosen folder one that opens to the folder's artists, each at once and
// without Retry; the library window's "Choose Music Folder…" makes the chosen folder the source.
// Each test tells the active model it appeared, as the shown library window does after every
// switch.
#include "LibraryWindow/ChooseLibraryFolder.h"

#include "FolderBackendKit/FolderSettingsModel.h"
#include "FolderBackendKitTestSupport/MusicFolderTree.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/SettingsFixture.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

using LibraryBrowser::LibraryBrowserModel;
using ConnectionKind = LibraryBrowserModel::Connection::Kind;
using MusicBackendKitTestSupport::FakeMusicBackend;
using TavlenTestSupport::PlayerModelFixture;
using TavlenTestSupport::SettingsFixture;

namespace {

class LibraryFollowsMusicFolderTest : public testing::Test {
protected:
    LibraryFollowsMusicFolderTest()
    {
        EXPECT_TRUE(FolderBackendKitTestSupport::MusicFolderTree::build(music, {"ABBA/Gold/01 Dancing Queen.mp3"}));
    }
    ~LibraryFollowsMusicFolderTest() override
    {
        shown.reset();
        TestSupport::runTask(fixture.folderSettings->waitForPending());
        TestSupport::runPending();
    }

    // The active model, told it appeared (as the shown window tells each model it shows).
    LibraryBrowserModel& show()
    {
        shown = fixture.sources->browserModel();
        shown->appeared();
        return *shown;
    }
    // Waits, bounded, until the shown model leaves connecting.
    bool settled()
    {
        return PlayerModelFixture::waitUntil([this] {
            return shown->connection().kind != ConnectionKind::connecting
                   && shown->connection().kind != ConnectionKind::idle;
        });
    }
    bool artistsLoaded()
    {
        return PlayerModelFixture::waitUntil([this] { return !shown->artists()->items().isEmpty(); });
    }

    SettingsFixture fixture;
    const QString music = fixture.folder(QStringLiteral("Music"));
    std::shared_ptr<LibraryBrowserModel> shown;
};

} // namespace

TEST_F(LibraryFollowsMusicFolderTest, ClearingOpensTheNotSetUpStateAndChoosingLoadsWithoutRetry)
{
    fixture.folderSettings->choose(music);
    fixture.fallback->userSelected(QStringLiteral("folder"));
    show();
    ASSERT_TRUE(settled());
    ASSERT_EQ(shown->connection().kind, ConnectionKind::connected);
    ASSERT_TRUE(artistsLoaded());
    const std::weak_ptr<LibraryBrowserModel> withFolder = shown;

    fixture.folderSettings->clear();
    ASSERT_NE(fixture.sources->browserModel(), withFolder.lock());
    show();
    ASSERT_TRUE(settled());
    EXPECT_EQ(shown->connection().kind, ConnectionKind::failed);
    EXPECT_TRUE(shown->connection().needsSettings);
    EXPECT_TRUE(shown->artists()->items().isEmpty());
    EXPECT_EQ(fixture.sources->selectedID(), QStringLiteral("folder"));

    // Chosen again: the folder source opens on it at once; nobody presses Retry.
    const auto generation = fixture.sources->generation();
    fixture.folderSettings->choose(music);
    EXPECT_EQ(fixture.sources->generation(), generation + 1);
    show();
    ASSERT_TRUE(settled());
    EXPECT_EQ(shown->connection().kind, ConnectionKind::connected);
    EXPECT_TRUE(artistsLoaded());
}

TEST_F(LibraryFollowsMusicFolderTest, AFolderChangedWhileAnotherSourceIsActiveLeavesItsModelAlone)
{
    fixture.fallback->userSelected(QStringLiteral("musicAssistant"));
    show();
    ASSERT_TRUE(settled());
    const auto generation = fixture.sources->generation();
    fixture.folderSettings->choose(music);
    fixture.folderSettings->clear();
    EXPECT_EQ(fixture.sources->generation(), generation);
    EXPECT_EQ(fixture.sources->browserModel(), shown);
}

// "Choose Music Folder…" of the library window while nothing is set up: the panel opens at no
// folder; cancelling changes nothing; a chosen folder becomes the music folder and the source.
TEST_F(LibraryFollowsMusicFolderTest, ChoosingFromTheLibraryMakesTheFolderTheSource)
{
    fixture.musicAssistantBackend->fail(
        FakeMusicBackend::Operation::connect,
        MusicBackendKit::MusicBackendError::notConfigured(QStringLiteral("Add a Music Assistant server.")),
        FakeMusicBackend::Times::always);
    fixture.fallback->start();
    show();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(shown->connection().needsSettings);
    const auto hasVerifiedServer = [store = &fixture.defaults] {
        return MusicAssistantKit::MusicAssistantServerStore::hasVerifiedServer(*store);
    };

    QCoro::Task<void> cancelled = Tavlen::chooseLibraryFolder(*fixture.panels, fixture.folderSettings.get(),
                                                              fixture.fallback.get(), hasVerifiedServer);
    TestSupport::runPending();
    ASSERT_EQ(fixture.panels->openRequests.size(), 1);
    EXPECT_FALSE(fixture.panels->openRequests.first().startFolder);
    fixture.panels->answer(std::nullopt);
    TestSupport::runPending();
    EXPECT_FALSE(fixture.folderSettings->hasFolder());
    EXPECT_EQ(fixture.sources->selectedID(), QStringLiteral("musicAssistant"));

    QCoro::Task<void> chosen = Tavlen::chooseLibraryFolder(*fixture.panels, fixture.folderSettings.get(),
                                                           fixture.fallback.get(), hasVerifiedServer);
    TestSupport::runPending();
    fixture.panels->answer(QStringList{music});
    TestSupport::runPending();
    EXPECT_EQ(fixture.folderSettings->folderURL(), music);
    EXPECT_EQ(fixture.sources->selectedID(), QStringLiteral("folder"));
    EXPECT_EQ(fixture.sources->preferredID(), QStringLiteral("folder"));
    show();
    ASSERT_TRUE(settled());
    EXPECT_EQ(shown->connection().kind, ConnectionKind::connected);
    EXPECT_TRUE(artistsLoaded());
}
