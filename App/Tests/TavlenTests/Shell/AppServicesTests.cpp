// The application's composition root, headless: the real collaborators and stubs, the null output
// through the local playback stack's factory, the defaults and the queue under the test's
// temporary root, no system bus.
#include "AudioCore/Output/NullOutput.h"
#include "AudioCore/Player/Player.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "Controllers/OutputsController.h"
#include "Controllers/SkinLibraryModel.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LocalPlayback/QueueAutosaver.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryModel.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"
#include "PlayerModel/PlayerModel.h"
#include "Shell/AppServices.h"
#include "Support/Defaults.h"
#include "Support/ManualClock.h"
#include "Support/SystemClock.h"
#include "System/SystemWiFiNetwork.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

bool appServicesWaitUntil(const std::function<bool()>& condition, std::chrono::seconds bound = std::chrono::seconds(20))
{
    const QDeadlineTimer deadline(bound);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// A headless start: the null output; `output`, when given, is told the device the player made.
Tavlen::AppServices::Environment appServicesHeadless(std::atomic<AudioCore::NullOutput*>* output = nullptr,
                                                     Support::Sleeper* skinLibrarySleeper = nullptr)
{
    Tavlen::AppServices::Environment environment;
    environment.outputFactory = [output] {
        auto null = std::make_unique<AudioCore::NullOutput>(Support::SystemClock::shared(),
                                                             Support::SystemClock::shared());
        if (output)
            *output = null.get();
        return std::unique_ptr<AudioCore::OutputBackend>(std::move(null));
    };
    environment.skinLibrarySleeper = skinLibrarySleeper;
    return environment;
}

void appServicesTearDown(std::unique_ptr<Tavlen::AppServices>& services)
{
    services.reset();
    TestSupport::runPending();
    // The search's and the workers' teardown runs on the pool; bounded.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    TestSupport::runPending();
}

} // namespace

TEST(AppServicesTest, StartsHeadlessAndPlaysADroppedFile)
{
    std::atomic<AudioCore::NullOutput*> output = nullptr;
    auto services = std::make_unique<Tavlen::AppServices>(appServicesHeadless(&output));
    Tavlen::PlayerModel& model = services->model();
    TestSupport::runPending();

    // The real objects, nothing connected without a verified server.
    ASSERT_NE(services->queueAutosaver(), nullptr);
    EXPECT_FALSE(services->musicAssistant().isConnected());
    EXPECT_EQ(services->sources().sources().size(), 2);
    EXPECT_EQ(services->sources().sources().at(0).id, QStringLiteral("musicAssistant"));
    EXPECT_EQ(services->sources().selectedID(), QStringLiteral("musicAssistant"));
    EXPECT_EQ(model.outputs().selectedOutput(), MusicBackendKit::OutputDevice::thisMacID());
    EXPECT_TRUE(Tavlen::AppServices::standardDefaults().stringValue(QStringLiteral("lastSkinPath")).isAbsent());
    EXPECT_TRUE(services->musicAssistantSettings().servers().isEmpty());

    QTemporaryDir folder;
    AudioCoreTestSupport::TestAudioFormat format;
    format.frames = 44100;
    const QString wav = AudioCoreTestSupport::writeWav(folder.path(), QStringLiteral("dropped.wav"), format);
    EXPECT_TRUE(model.open({QUrl::fromLocalFile(wav)}, true));
    ASSERT_TRUE(appServicesWaitUntil([&] {
        return model.player().state() == AudioCore::PlaybackState::playing && output.load() != nullptr
            && output.load()->renderedBlocks() > 0;
    }));
    ASSERT_EQ(model.player().queue().tracks().size(), 1);
    EXPECT_EQ(model.player().queue().tracks().first().title, QStringLiteral("dropped"));

    model.player().stop();
    appServicesTearDown(services);
}

TEST(AppServicesTest, StartsOverTheRealSelectionWithoutASystemBus)
{
    auto services = std::make_unique<Tavlen::AppServices>(appServicesHeadless());
    TestSupport::runPending();

    // No system bus here: the Wi-Fi read and the network events give up at once.
    EXPECT_EQ(services->wifi().currentSSID(), std::nullopt);

    // No server is stored: the real selection decides none.
    MusicAssistantKit::MusicAssistantSelectionController& selection = services->selection();
    EXPECT_EQ(TestSupport::runTask(selection.resolveNow()), std::nullopt);
    EXPECT_TRUE(selection.hasDecision());
    EXPECT_EQ(selection.reasonText(), QStringLiteral("No Music Assistant server tested yet"));

    // A search over the service browser without a daemon stays silent.
    services->discovery().start();
    TestSupport::runPending();
    services->discovery().stop();

    appServicesTearDown(services);
}

TEST(AppServicesTest, TheSkinLibraryScansAStoredFolderTwoSecondsAfterLaunch)
{
    Support::Defaults& defaults = Tavlen::AppServices::standardDefaults();
    const QString key = Tavlen::SkinLibraryModel::folderKey();
    ASSERT_TRUE(defaults.stringValue(key).isAbsent());
    Support::ManualClock clock;

    auto services = std::make_unique<Tavlen::AppServices>(appServicesHeadless(nullptr, &clock));
    Tavlen::SkinLibraryModel* library = &services->skinLibrary();
    EXPECT_EQ(library->folderPath(), std::nullopt);
    EXPECT_EQ(clock.pendingSleepCount(), 0);
    EXPECT_FALSE(library->isIndexing());
    appServicesTearDown(services);

    QTemporaryDir skins;
    defaults.set(key, skins.path());
    services = std::make_unique<Tavlen::AppServices>(appServicesHeadless(nullptr, &clock));
    library = &services->skinLibrary();
    EXPECT_EQ(library->folderPath(), skins.path());
    clock.advance(1999ms);
    TestSupport::runPending();
    EXPECT_FALSE(library->isIndexing());
    clock.advance(1ms);
    EXPECT_TRUE(library->isIndexing());
    EXPECT_TRUE(appServicesWaitUntil([&] { return !library->isIndexing(); }, std::chrono::seconds(30)));
    EXPECT_EQ(library->errorMessage(), std::nullopt);
    ASSERT_TRUE(library->counts());
    EXPECT_EQ(library->counts()->files, 0);

    // The library goes with the services, so its folder watch ends with the clock it waits on,
    // though the skin grid the model made is deleted later.
    const QPointer<Tavlen::SkinLibraryModel> watched(library);
    defaults.remove(key);
    appServicesTearDown(services);
    EXPECT_FALSE(watched);
}
