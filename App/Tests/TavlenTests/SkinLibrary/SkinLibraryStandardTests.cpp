// The production wiring builds the real skin library controller behind the skin library port:
// no folder, no pass; a stored folder is scanned two seconds after launch (on a manual clock).
#include "AudioCore/Output/NullOutput.h"
#include "PlayerModel/PlayerModel.h"
#include "Shell/PlayerModelWiring.h"
#include "Controllers/SkinLibraryModel.h"
#include "Support/Defaults.h"
#include "Support/ManualClock.h"
#include "Support/SystemClock.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Builds wiring options with a silent NullOutput backend on the shared system clock. It hands the
// given sleeper to the skin library, so the test's manual clock decides when the delayed first
// scan wakes.
Tavlen::WiringOptions skinLibraryStandardOptions(Support::Sleeper& sleeper)
{
    Tavlen::WiringOptions options;
    options.outputFactory = [] {
        return std::unique_ptr<AudioCore::OutputBackend>(std::make_unique<AudioCore::NullOutput>(
            Support::SystemClock::shared(), Support::SystemClock::shared()));
    };
    options.skinLibrarySleeper = &sleeper;
    return options;
}

// Destroys the model, then drains queued work, waits for every global thread pool task, and drains
// again. Pool tasks that finish can post more work, and that work must run before the next model
// is built.
void skinLibraryStandardTearDown(std::unique_ptr<Tavlen::PlayerModel>& model)
{
    model.reset();
    TestSupport::runPending();
    QThreadPool::globalInstance()->waitForDone();
    TestSupport::runPending();
}

} // namespace

TEST(SkinLibraryStandardTest, TheStandardModelScansAStoredFolderTwoSecondsAfterLaunch)
{
    Support::Defaults& defaults = Tavlen::PlayerModelWiring::standardDefaults();
    const QString key = Tavlen::SkinLibraryModel::folderKey();
    // The standard defaults are shared between the models built here, so the folder key must start
    // absent; the test removes it again at its end.
    ASSERT_TRUE(defaults.stringValue(key).isAbsent());
    Support::ManualClock clock;

    std::unique_ptr<Tavlen::PlayerModel> model = Tavlen::PlayerModel::makeStandard(skinLibraryStandardOptions(clock));
    Tavlen::SkinLibraryModel* library = &model->skinLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->folderPath(), std::nullopt);
    // With no folder stored, no delayed scan is scheduled at all.
    EXPECT_EQ(clock.pendingSleepCount(), 0);
    EXPECT_FALSE(library->isIndexing());
    skinLibraryStandardTearDown(model);

    QTemporaryDir skins;
    defaults.set(key, skins.path());
    model = Tavlen::PlayerModel::makeStandard(skinLibraryStandardOptions(clock));
    library = &model->skinLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->folderPath(), skins.path());
    // 1999 ms is one short of the two-second delay, so no pass has begun even after pending work
    // runs.
    clock.advance(1999ms);
    TestSupport::runPending();
    EXPECT_FALSE(library->isIndexing());
    clock.advance(1ms);
    // The last millisecond reaches 2000 ms and starts the pass at once, without draining pending
    // work first.
    EXPECT_TRUE(library->isIndexing());
    // A real-time bound, so a stuck scan fails the test instead of hanging it.
    const QDeadlineTimer bound(std::chrono::seconds(30));
    while (library->isIndexing() && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(library->isIndexing());
    EXPECT_EQ(library->errorMessage(), std::nullopt);
    ASSERT_TRUE(library->counts());
    // The temporary folder is empty, so the scan counts zero files.
    EXPECT_EQ(library->counts()->files, 0);

    defaults.remove(key);
    skinLibraryStandardTearDown(model);
}
