// The library source controller over two fake backends and stand-in browser models: start-up,
// select and reload with their signals, writes and log lines, now-playing streams that follow
// switches, and the failure hook.
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibrarySourceStandInModel.h"
#include "TestSupport/LogCapture.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "MusicLibraryKit/ArtworkCache.h"
#include "TestSupport/RunTask.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

using namespace LibraryBrowser;
using namespace LibrarySourceTesting;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;
using MusicBackendKitTestSupport::FakeMusicBackend;

namespace {

// Fixture with two fakes that have different ids and capabilities, an in-memory defaults store and
// a manual clock. Tests build their controller through make(), so they all share the same
// constructor arguments.
class LibrarySourceControllerTest : public testing::Test {
protected:
    std::shared_ptr<FakeMusicBackend> musicAssistant =
        std::make_shared<FakeMusicBackend>("musicAssistant", "Music Assistant", BackendCapabilities::search);
    std::shared_ptr<FakeMusicBackend> folder =
        std::make_shared<FakeMusicBackend>("folder", "Local Folder", BackendCapabilities::localOutput);
    Support::InMemoryDefaults defaults;
    Support::ManualClock clock;

    std::unique_ptr<LibrarySourceController> make()
    {
        return std::make_unique<LibrarySourceController>(
            QList<LibrarySource>{LibrarySource(musicAssistant, [] { return true; }),
                                 LibrarySource(folder, [] { return true; })},
            "musicAssistant", defaults, 100, std::chrono::milliseconds(300), 50, 1024, 4, clock, standInModels());
    }
};

// Builds an idle now-playing value for the given output with only its title set, so a test can
// tell by the title which push a reader received.
NowPlaying sourceControllerValue(const QString& output, const QString& title)
{
    NowPlaying value = NowPlaying::idle(OutputDevice::ID(output), {});
    value.title = title;
    return value;
}

// Wraps one next() call on the channel in a task, so that TestSupport::runTask can drive it.
// Callers dereference the result directly, so each call expects a value to be waiting.
QCoro::Task<std::optional<NowPlaying>> sourceControllerTake(Support::Channel<NowPlaying>& stream)
{
    auto taking = stream.next();
    co_return co_await std::move(taking);
}

// Runs queued calls (the stream clean-up) and the resumptions they cause.
void sourceControllerSettle()
{
    QCoreApplication::processEvents();
    TestSupport::runPending();
}

} // namespace

// At start-up the controller selects the resolved id. A stored id that no source has, an empty
// string or a non-string value all fall back to the first source. Construction must write nothing
// to defaults, must start at generation 0 and must log the chosen source.
TEST_F(LibrarySourceControllerTest, StartsOnTheResolvedSourceWithoutWriting)
{
    struct Case {
        const char* id;
        QVariant stored;
        QString expected;
    };
    const QList<Case> cases{{"nothing", QVariant(), "musicAssistant"},
                            {"folder", QVariant("folder"), "folder"},
                            {"unknown", QVariant("plex"), "musicAssistant"},
                            {"empty", QVariant(""), "musicAssistant"},
                            {"number", QVariant(qint64(7)), "musicAssistant"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Clears the key so that each case starts only from its own stored value; the "nothing"
        // case depends on the key being absent.
        defaults.remove(LibrarySourceController::defaultsKey());
        if (c.stored.isValid())
            defaults.set(LibrarySourceController::defaultsKey(), c.stored);
        // The spy is attached after the stored value is set, so it counts only the writes the
        // controller makes.
        QSignalSpy writes(&defaults, &Support::Defaults::changed);
        TestSupport::LogCapture log;

        auto controller = make();

        EXPECT_EQ(controller->selectedID(), c.expected);
        EXPECT_EQ(controller->preferredID(), c.expected);
        EXPECT_EQ(controller->selected().id, c.expected);
        EXPECT_EQ(controller->backend().get(), c.expected == "folder" ? static_cast<void*>(folder.get())
                                                                       : static_cast<void*>(musicAssistant.get()));
        // The model is built over the same backend object the controller exposes, and with the
        // page size passed to make().
        EXPECT_EQ(standIn(controller->library())->backend, controller->backend());
        EXPECT_EQ(standIn(controller->library())->pageSize, 100);
        EXPECT_EQ(controller->artwork()->maxPixels(), 200);
        EXPECT_EQ(controller->generation(), 0);
        EXPECT_EQ(writes.count(), 0);
        EXPECT_TRUE(log.contains("co.quorbel.tavlen.LibrarySource: source " + c.expected));
    }
}

TEST_F(LibrarySourceControllerTest, RefusesSourcesThatShareAnID)
{
    EXPECT_THROW(LibrarySourceController({LibrarySource(folder, [] { return true; }),
                                          LibrarySource(folder, [] { return true; })},
                                         "folder", defaults, 100, std::chrono::milliseconds(300), 50, 1024, 4, clock,
                                         standInModels()),
                 std::invalid_argument);
}

// select(id, persist) returns true when it changed anything. A switch that is not persisted
// changes only the selected id, not the preferred one. It raises the generation by one, builds a
// new model and artwork cache, and tells the old model once that it disappeared. It logs once and
// emits each affected signal once, without writing to defaults.
TEST_F(LibrarySourceControllerTest, SelectSwitchesRebuildsAndPersistsOnlyWhenAsked)
{
    auto controller = make();
    const std::shared_ptr<QObject> oldModel = controller->library();
    const auto oldArtwork = controller->artwork();
    QSignalSpy selected(controller.get(), &LibrarySourceController::selectedIDChanged);
    QSignalSpy preferred(controller.get(), &LibrarySourceController::preferredIDChanged);
    QSignalSpy library(controller.get(), &LibrarySourceController::libraryChanged);
    QSignalSpy generation(controller.get(), &LibrarySourceController::generationChanged);
    QSignalSpy writes(&defaults, &Support::Defaults::changed);
    TestSupport::LogCapture log;

    EXPECT_TRUE(controller->select("folder", false));
    EXPECT_EQ(controller->selectedID(), "folder");
    EXPECT_EQ(controller->preferredID(), "musicAssistant");
    EXPECT_EQ(controller->generation(), 1);
    EXPECT_NE(controller->library(), oldModel);
    EXPECT_NE(controller->artwork(), oldArtwork);
    EXPECT_EQ(standIn(controller->library())->backend.get(), folder.get());
    // The old model is still reachable through oldModel, because the test holds its shared pointer
    // after the controller has dropped it.
    EXPECT_EQ(standIn(oldModel)->disappearedCount, 1);
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(log.lines().filter("switched to folder").size(), 1);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(preferred.count(), 0);
    EXPECT_EQ(library.count(), 1);
    EXPECT_EQ(generation.count(), 1);

    // The selected id again, not persisted: nothing at all.
    EXPECT_FALSE(controller->select("folder", false));
    EXPECT_EQ(controller->generation(), 1);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(log.lines().filter("switched to").size(), 1);

    // The selected id persisted while another is preferred: written, no rebuild, no log line.
    EXPECT_TRUE(controller->select("folder", true));
    EXPECT_EQ(controller->preferredID(), "folder");
    EXPECT_EQ(defaults.stringValue(LibrarySourceController::defaultsKey()).value(), QString("folder"));
    EXPECT_EQ(controller->generation(), 1);
    EXPECT_EQ(preferred.count(), 1);
    EXPECT_EQ(log.lines().filter("switched to").size(), 1);

    // Selected and preferred already: nothing written.
    const int writesBefore = writes.count();
    EXPECT_FALSE(controller->select("folder", true));
    EXPECT_EQ(writes.count(), writesBefore);

    // An id no source has.
    EXPECT_FALSE(controller->select("plex", true));
    // A rejected id leaves the selection as it was and emits nothing.
    EXPECT_EQ(controller->selectedID(), "folder");
    EXPECT_EQ(writes.count(), writesBefore);

    // A persisted switch writes and changes both.
    EXPECT_TRUE(controller->select("musicAssistant", true));
    EXPECT_EQ(controller->preferredID(), "musicAssistant");
    EXPECT_EQ(defaults.stringValue(LibrarySourceController::defaultsKey()).value(), QString("musicAssistant"));
}

// reload(id) acts only when the id is the selected source; any other id returns false and leaves
// the model and generation untouched. Reloading the selected source builds a new model and artwork
// cache over the same backend and raises the generation. It emits backendChanged even though the
// backend object is unchanged, and it writes no defaults.
TEST_F(LibrarySourceControllerTest, ReloadRebuildsOnlyTheSelectedSource)
{
    defaults.set(LibrarySourceController::defaultsKey(), "musicAssistant");
    auto controller = make();
    const std::shared_ptr<QObject> oldModel = controller->library();
    const auto oldArtwork = controller->artwork();
    QSignalSpy backend(controller.get(), &LibrarySourceController::backendChanged);
    QSignalSpy writes(&defaults, &Support::Defaults::changed);
    TestSupport::LogCapture log;

    EXPECT_FALSE(controller->reload("folder"));
    EXPECT_EQ(controller->library(), oldModel);
    EXPECT_EQ(controller->generation(), 0);

    EXPECT_TRUE(controller->reload("musicAssistant"));
    EXPECT_NE(controller->library(), oldModel);
    EXPECT_NE(controller->artwork(), oldArtwork);
    EXPECT_EQ(controller->backend().get(), musicAssistant.get());
    EXPECT_EQ(standIn(controller->library())->backend.get(), musicAssistant.get());
    EXPECT_EQ(standIn(oldModel)->disappearedCount, 1);
    EXPECT_EQ(controller->generation(), 1);
    EXPECT_EQ(backend.count(), 1);
    EXPECT_EQ(controller->selectedID(), "musicAssistant");
    EXPECT_EQ(controller->preferredID(), "musicAssistant");
    EXPECT_EQ(writes.count(), 0);
    EXPECT_TRUE(log.contains("reloaded musicAssistant"));
}

TEST_F(LibrarySourceControllerTest, NowPlayingFollowsTheActiveSourceAcrossASwitch)
{
    auto controller = make();
    const OutputDevice::ID kitchen("kitchen");
    // One channel per output. Its backend subscription is made at once on the active source, as
    // the consumer check shows.
    Support::Channel<NowPlaying> stream = controller->nowPlaying(kitchen);
    EXPECT_EQ(controller->nowPlayingSubscriberCount(), 1);
    ASSERT_TRUE(musicAssistant->hasNowPlayingConsumer(kitchen));

    musicAssistant->pushNowPlaying(kitchen, sourceControllerValue("kitchen", "before"));
    EXPECT_EQ(TestSupport::runTask(sourceControllerTake(stream))->title, QString("before"));

    // Moving the subscription runs as pending tasks, so runPending must let them finish before the
    // consumer checks. Afterwards the old backend has no consumer, and its "stale" push never
    // reaches the reader.
    controller->select("folder", false);
    TestSupport::runPending();
    EXPECT_FALSE(musicAssistant->hasNowPlayingConsumer(kitchen));
    ASSERT_TRUE(folder->hasNowPlayingConsumer(kitchen));
    musicAssistant->pushNowPlaying(kitchen, sourceControllerValue("kitchen", "stale"));
    folder->pushNowPlaying(kitchen, sourceControllerValue("kitchen", "after"));
    EXPECT_EQ(TestSupport::runTask(sourceControllerTake(stream))->title, QString("after"));

    // Reload re-attaches too, and the stream never ended.
    controller->reload("folder");
    TestSupport::runPending();
    folder->pushNowPlaying(kitchen, sourceControllerValue("kitchen", "reloaded"));
    EXPECT_EQ(TestSupport::runTask(sourceControllerTake(stream))->title, QString("reloaded"));
}

// Each nowPlaying call is its own backend subscription. Dropping a channel lowers the count only
// after the posted clean-up has run and settled. Once the last channel goes, the backend is left
// with no consumer.
TEST_F(LibrarySourceControllerTest, AStreamWhoseReaderStopsIsForgotten)
{
    auto controller = make();
    const OutputDevice::ID kitchen("kitchen");
    auto first = std::make_unique<Support::Channel<NowPlaying>>(controller->nowPlaying(kitchen));
    Support::Channel<NowPlaying> second = controller->nowPlaying(kitchen);
    EXPECT_EQ(controller->nowPlayingSubscriberCount(), 2);
    // Two streams, two subscriptions of the backend: the one left still receives after the
    // other goes.
    first.reset();
    EXPECT_EQ(controller->nowPlayingSubscriberCount(), 2); // the clean-up is posted
    sourceControllerSettle();
    EXPECT_EQ(controller->nowPlayingSubscriberCount(), 1);
    ASSERT_TRUE(musicAssistant->hasNowPlayingConsumer(kitchen));
    musicAssistant->pushNowPlaying(kitchen, sourceControllerValue("kitchen", "still"));
    EXPECT_EQ(TestSupport::runTask(sourceControllerTake(second))->title, QString("still"));

    {
        // Moving the channel into a block-scoped local destroys it at the closing brace, which
        // ends the second stream just as reset() ended the first.
        Support::Channel<NowPlaying> gone = std::move(second);
    }
    sourceControllerSettle();
    EXPECT_EQ(controller->nowPlayingSubscriberCount(), 0);
    EXPECT_FALSE(musicAssistant->hasNowPlayingConsumer(kitchen));
}

// Each model's failure hook is bound to the id of the source it was built for. A replaced model's
// late report therefore still carries the old id. The phase is shown as an int, with connect as 0
// and browse as 1. Every report reaches both the callback and the backendFailure signal, in the
// same order.
TEST_F(LibrarySourceControllerTest, ForwardsModelFailuresWithTheModelsOwnSourceID)
{
    auto controller = make();
    QList<QString> reports;
    controller->onBackendFailure = [&reports](const QString& id, const MusicBackendError& error, FailurePhase phase) {
        reports.append(id + "/" + error.description() + "/" + QString::number(static_cast<int>(phase)));
    };
    QList<QString> signalled;
    QObject::connect(controller.get(), &LibrarySourceController::backendFailure,
                     [&signalled](const QString& id, const MusicBackendError& error, FailurePhase phase) {
                         signalled.append(id + "/" + error.description() + "/" +
                                          QString::number(static_cast<int>(phase)));
                     });
    const std::shared_ptr<QObject> replaced = controller->library();
    standIn(replaced)->report(MusicBackendError::unreachable("down"), connectPhase);
    controller->select("folder", false);
    standIn(controller->library())->report(MusicBackendError::backend("bad"), browsePhase);
    standIn(replaced)->report(MusicBackendError::unreachable("late"), browsePhase);

    EXPECT_EQ(reports, (QList<QString>{"musicAssistant/down/0", "folder/bad/1", "musicAssistant/late/1"}));
    EXPECT_EQ(signalled, reports);

    // With the callback cleared, the Qt signal is the only path left, so the next report adds to
    // signalled but not to reports.
    controller->onBackendFailure = nullptr;
    standIn(controller->library())->report(MusicBackendError::backend("signalled"), browsePhase);
    // After the controller is destroyed, a report from the old model reaches neither the callback
    // nor the signal; the final counts of 3 and 4 confirm this.
    controller.reset();
    standIn(replaced)->report(MusicBackendError::backend("after the controller"), browsePhase);
    EXPECT_EQ(reports.size(), 3);
    EXPECT_EQ(signalled.size(), 4);
    EXPECT_EQ(signalled.last(), "folder/signalled/1");
}

TEST_F(LibrarySourceControllerTest, BrowserModelIsTheActiveModelOnlyWhenItIsABrowserModel)
{
    auto standIns = make();
    EXPECT_EQ(standIns->browserModel(), nullptr);

    LibrarySourceController::BrowserModels real = standInModels();
    // The factory passes the settings fields to LibraryBrowserModel::create. The hook and
    // disappearance callbacks are no-ops, because this test only checks model identity.
    real.make = [](std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                   const LibrarySourceController::ModelSettings& settings) -> std::shared_ptr<QObject> {
        return LibraryBrowserModel::create(std::move(backend), settings.pageSize, settings.searchDelay,
                                           settings.searchLimit, settings.defaults, settings.sleeper);
    };
    real.setFailureHook = [](QObject&, LibrarySourceController::ModelFailureHook) {};
    real.disappeared = [](QObject&) {};
    LibrarySourceController controller({LibrarySource(musicAssistant, [] { return true; }),
                                        LibrarySource(folder, [] { return true; })},
                                       "musicAssistant", defaults, 100, std::chrono::milliseconds(300), 50, 1024, 4,
                                       clock, real);
    ASSERT_NE(controller.browserModel(), nullptr);
    EXPECT_EQ(controller.browserModel().get(), controller.library().get());
    controller.select("folder", false);
    EXPECT_EQ(controller.browserModel().get(), controller.library().get());
    EXPECT_EQ(controller.browserModel()->backend().get(), folder.get());
}
