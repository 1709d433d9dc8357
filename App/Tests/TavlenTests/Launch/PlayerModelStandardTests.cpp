// The production wiring, headless: the real collaborators and stubs, the null output through the
// local playback stack's factory, the defaults and the queue under the test's temporary root.
#include "AudioCore/Output/NullOutput.h"
#include "AudioCore/Player/Player.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "FolderBackendKit/FolderSettingsModel.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibraryBrowser/OutputPickerModel.h"
#include "LocalPlayback/QueueAutosaver.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "PlayerModel/PlayerModel.h"
#include "Shell/PlayerModelWiring.h"
#include "Support/AppPaths.h"
#include "Support/Defaults.h"
#include "Support/SystemClock.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// Pumps events in 20 ms slices until the condition holds or 20 seconds pass. It returns one last
// check, so a condition that turns true right at the deadline still counts.
bool standardWaitUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer bound(std::chrono::seconds(20));
    while (!condition() && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace

TEST(PlayerModelStandardTest, StartsHeadlessAndPlaysADroppedFile)
{
    // Keeps the NullOutput that the factory builds, so the test can later read how many blocks it
    // rendered.
    std::atomic<AudioCore::NullOutput*> output = nullptr;
    Tavlen::WiringOptions options;
    options.outputFactory = [&output] {
        auto null = std::make_unique<AudioCore::NullOutput>(Support::SystemClock::shared(),
                                                             Support::SystemClock::shared());
        output = null.get();
        return std::unique_ptr<AudioCore::OutputBackend>(std::move(null));
    };
    // Builds the production wiring with only the output swapped out. runPending then lets the
    // start-up tasks finish before anything is checked.
    std::unique_ptr<Tavlen::PlayerModel> model = Tavlen::PlayerModel::makeStandard(options);
    TestSupport::runPending();

    // The real objects, nothing connected without a verified server.
    ASSERT_NE(model->sources(), nullptr);
    ASSERT_NE(model->fallback(), nullptr);
    ASSERT_NE(model->outputPicker(), nullptr);
    ASSERT_NE(model->folderSettings(), nullptr);
    ASSERT_NE(model->queueAutosaver(), nullptr);
    ASSERT_NE(model->musicAssistantBackend(), nullptr);
    EXPECT_FALSE(model->musicAssistantBackend()->isConnected());
    // Exactly two sources are expected, with the Music Assistant source first and selected, even
    // though it is not connected.
    EXPECT_EQ(model->sources()->sources().size(), 2);
    EXPECT_EQ(model->sources()->sources().at(0).id, QStringLiteral("musicAssistant"));
    EXPECT_EQ(model->sources()->selectedID(), QStringLiteral("musicAssistant"));
    EXPECT_EQ(model->selectedOutput(), MusicBackendKit::OutputDevice::thisMacID());
    // The standard defaults start with no last skin path.
    EXPECT_TRUE(Tavlen::PlayerModelWiring::standardDefaults().stringValue(QStringLiteral("lastSkinPath")).isAbsent());

    QTemporaryDir folder;
    AudioCoreTestSupport::TestAudioFormat format;
    // 44100 frames for the test file.
    format.frames = 44100;
    const QString wav = AudioCoreTestSupport::writeWav(folder.path(), QStringLiteral("dropped.wav"), format);
    EXPECT_TRUE(model->open({QUrl::fromLocalFile(wav)}, true));
    // Playing alone is not enough: the output must exist and have rendered at least one block,
    // which shows the audio really reached the output.
    ASSERT_TRUE(standardWaitUntil([&] {
        return model->player().state() == AudioCore::PlaybackState::playing && output.load() != nullptr
            && output.load()->renderedBlocks() > 0;
    }));
    ASSERT_EQ(model->player().queue().tracks().size(), 1);
    // The track title is the file name without its extension.
    EXPECT_EQ(model->player().queue().tracks().first().title, QStringLiteral("dropped"));

    // Stops, destroys the model, runs pending tasks, waits for the global thread pool, and runs
    // pending tasks again. This catches anything the pool's work queued before the test ends.
    model->player().stop();
    model.reset();
    TestSupport::runPending();
    QThreadPool::globalInstance()->waitForDone();
    TestSupport::runPending();
}
