/*
 * Assembles a player model over fake backends, fake ports and a manual clock, wiring them as the
 * application does, so tests drive the model through the same objects. The constructor builds the
 * backends, library sources, local playback, now-playing bridge and skin objects, then stores the
 * model's dependencies. buildModel restores the saved queue, connects the listeners and makes the
 * model; LaunchSetup can defer that step. The destructor lets pending panels, held skin work and
 * server selection finish around the model's removal. Helpers turn the fakes' logs back into text
 * and wait on the event loop with a bound.
 */
#include "Controllers/OutputsController.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/NowPlaying/NowPlayingBridge.h"
#include "AudioCore/Player/Player.h"
#include "Controllers/SkinLibraryModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibraryBrowser/RetrySchedule.h"
#include "LibraryBrowser/SourceProbes.h"
#include "LocalPlayback/LocalPlayerOutput.h"
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "LocalPlayback/QueueAutosaver.h"
#include "Shell/LibraryBrowserModels.h"
#include "PlayerModel/NowPlayingRouting.h"
#include "Shell/AppServices.h"
#include "Shell/SkinBrowserWiring.h"
#include "SendspinKit/Session/SendspinEvent.h"
#include "SkinKit/Vis/VisRenderer.h"
#include "SkinLibrary/SkinIndexer.h"
#include "TestSupport/RunTask.h"

#include <QDir>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QTimer>

namespace TavlenTestSupport {

using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::TransportCommand;
using MusicBackendKitTestSupport::FakeMusicBackend;

namespace {

std::shared_ptr<Tavlen::VisualizerModel> fixtureVisualizer(ScriptedVisualizerSource& source,
                                                           Support::Defaults& defaults, ManualFrameTicker*& ticker)
{
    // The visualizer model takes ownership of the ticker; the raw pointer handed back lets a test
    // fire frames and stays valid only while that visualizer model lives.
    auto owned = std::make_unique<ManualFrameTicker>();
    ticker = owned.get();
    return std::make_shared<Tavlen::VisualizerModel>(source, SkinKit::VisRenderer::defaultColors(), defaults,
                                                     std::move(owned));
}

} // namespace

// Wall time is this fixed instant plus the manual clock's elapsed time, so wall-clock values in
// tests repeat from run to run.
PlayerModelFixture::Date PlayerModelFixture::wallStart()
{
    // 2026-01-01 00:00:00 UTC.
    return Date(std::chrono::seconds(1767225600));
}

// Delegates with the default capabilities of remote outputs, favorites and queue editing, and an
// empty launch setup.
PlayerModelFixture::PlayerModelFixture(QVariantMap stored, Support::Defaults* store)
    : PlayerModelFixture(std::move(stored),
                         BackendCapabilities::remoteOutputs | BackendCapabilities::favorites
                             | BackendCapabilities::queueEditing,
                         store)
{
}

PlayerModelFixture::PlayerModelFixture(QVariantMap stored, BackendCapabilities musicAssistantCapabilities,
                                       Support::Defaults* store)
    : PlayerModelFixture(std::move(stored), musicAssistantCapabilities, store, LaunchSetup{})
{
}

// Same default capabilities, no outside store (the fixture's own defaults are used), and the given
// launch setup.
PlayerModelFixture::PlayerModelFixture(QVariantMap stored, LaunchSetup launch)
    : PlayerModelFixture(std::move(stored),
                         BackendCapabilities::remoteOutputs | BackendCapabilities::favorites
                             | BackendCapabilities::queueEditing,
                         nullptr, std::move(launch))
{
}

// The saved queue lives in the fixture's temporary folder; a file written here before buildModel
// is what restoreSavedQueue reads.
QString PlayerModelFixture::queueFile() const
{
    return temporaryFolder.filePath(QStringLiteral("queue.json"));
}

// The visualizer is built in the initializer list, so it chooses its defaults there, in the same
// way as the body: the test's store when one is given, otherwise the fixture's own defaults.
PlayerModelFixture::PlayerModelFixture(QVariantMap stored, BackendCapabilities musicAssistantCapabilities,
                                       Support::Defaults* store, LaunchSetup launch)
    : defaults(std::move(stored)),
      folder(std::make_shared<FakeMusicBackend>(QStringLiteral("folder"), QStringLiteral("Music Folder"),
                                                BackendCapabilities::localOutput)),
      musicAssistant(std::make_shared<FakeMusicBackend>(
          QStringLiteral("musicAssistant"), QStringLiteral("Music Assistant"), musicAssistantCapabilities)),
      feedState(std::make_shared<LibraryBrowser::ThisMacFeedState>()),
      visualizer(fixtureVisualizer(visualizerSource, store ? *store : static_cast<Support::Defaults&>(defaults),
                                   visualizerTicker)),
      panels(std::make_shared<FakePanelService>()),
      workspace(std::make_shared<FakeWorkspace>()),
      callLog(std::make_shared<MusicBackendKitTestSupport::SharedCallLog>())
{
    // A store given by the test serves the server store, the visualizer and the model; the library
    // sources made below always use the fixture's own defaults.
    Support::Defaults& modelDefaults = store ? *store : static_cast<Support::Defaults&>(defaults);
    // Both run on the rig's manual clock, so their 3 s and 2 s durations pass only when a test
    // advances that clock.
    serverSelector = std::make_unique<MusicAssistantKit::MusicAssistantServerSelector>(serverInfo.fetch(), rig.clock,
                                                                                       std::chrono::seconds(3));
    serverSelection = std::make_unique<MusicAssistantKit::MusicAssistantSelectionController>(
        MusicAssistantKit::MusicAssistantServerStore(modelDefaults),
        std::make_shared<MusicAssistantKit::MusicAssistantActiveServer>(), *serverSelector, wifi, networkChanges,
        rig.clock, std::chrono::seconds(2));

    // The two backends write to one call log, so a test reads their calls in order.
    folder->setSharedLog(callLog);
    musicAssistant->setSharedLog(callLog);

    // A launch setup may swap in another folder library for the sources; the playback router below
    // still uses the fixture's own folder backend.
    makeLibraryObjects(launch.folderLibrary ? launch.folderLibrary : folder);

    // The raw pointer is taken before the unique pointer moves into localPlayback, which owns the
    // player from then on.
    player = rig.player.get();
    localPlayback.player = std::move(rig.player);
    // This Mac's output and Sendspin player, the saved queue; the model installs the bridge.
    localPlayback.output = std::make_unique<LocalPlayback::LocalPlayerOutput>(*player);
    // The Sendspin player gets a zero delay, the rig's clock and sessions from the fake factory,
    // so each start it makes shows up in sendspinSessions.calls().
    localPlayback.sendspin = std::make_unique<SendspinPlayback::SendspinPlayer>(
        *player, std::chrono::milliseconds(0), sendspinSessions.factory(), &rig.clock);
    sendspin = localPlayback.sendspin.get();
    localOutput = localPlayback.output.get();
    // The file is written before buildModel so the restore can read it; if the open fails, no file
    // is written and there is nothing to restore.
    if (launch.savedQueue) {
        QFile file(queueFile());
        if (file.open(QIODevice::WriteOnly))
            file.write(*launch.savedQueue);
    }
    // The fixture keeps only a weak pointer, while the dependencies hold the bridge; buildModel
    // sets the command target only if the bridge is still alive.
    auto bridge = std::make_shared<AudioCore::NowPlayingBridge>(*player, AudioCore::NowPlayingBridge::ArtworkProvider(),
                                                                infoCenter, commandCenter);
    nowPlayingBridge = bridge;
    Support::Defaults& modelStore = store ? *store : static_cast<Support::Defaults&>(defaults);
    makeSkinObjects(modelStore, launch.skinGridOverTheLibrary);

    // The dependencies are stored rather than used here, so with a deferred model a test can still
    // adjust the fixture before buildModel consumes them.
    Tavlen::PlayerModel::Dependencies dependencies{
        .localPlayback = localPlayback,
        .nowPlayingBridge = std::move(bridge),
        .feedState = feedState,
        .router = std::make_shared<LibraryBrowser::PlaybackRouter>(folder, musicAssistant, feedState),
        .visualizer = visualizer,
        .librarySources = librarySources,
        .panels = panels,
        .workspace = workspace,
        .clock = rig.clock,
        .sleeper = rig.clock,
        .wallClock = [this] { return wallNow(); },
        .defaults = modelStore,
        .temporaryFolder = temporaryFolder.path(),
        // The skin objects are made below.
        .skinLibrary = nullptr,
        .skinBrowsers = *skinBrowsers,
        .fallback = fallback,
        .musicAssistant = musicAssistantServer.backend,
        .outputPicker = outputPicker,
        .serverSelection = *serverSelection,
        // Restored with the model.
        .savedQueueSetAside = false,
        .hasVerifiedServer = [verified = launch.verifiedServer] { return verified; },
        .sendspinController = nullptr,
    };
    dependencies.skinLibrary = skinLibrary;
    // The optional holds the dependencies until buildModel moves them into the model and empties
    // it, so buildModel can run only once.
    pendingDependencies_.emplace(std::move(dependencies));
    if (!launch.deferModel)
        buildModel();
}

void PlayerModelFixture::buildModel()
{
    // The saved queue first, as the application restores it before the model.
    queueStore.emplace(queueFile());
    // The restore returns the autosaver and whether the saved queue was set aside; that flag is
    // written into the stored dependencies before the model is made from them.
    Tavlen::AppServices::RestoredQueue restored =
        Tavlen::AppServices::restoreSavedQueue(localPlayback, *queueStore, std::chrono::seconds(1), rig.clock);
    queueAutosaver = std::move(restored.autosaver);
    pendingDependencies_->savedQueueSetAside = restored.setAside;
    // The skin library and the preferences reach their listeners, as the application wires them.
    Tavlen::AppServices::connectSkinLibraryToBrowsers(*skinLibrary, *skinBrowsers);
    Tavlen::AppServices::connectDefaultsToFallback(pendingDependencies_->defaults, *fallback);
    // The dependencies are moved out and the optional is reset right after, so a second call would
    // find nothing to build from.
    model = std::make_unique<Tavlen::PlayerModel>(std::move(*pendingDependencies_));
    pendingDependencies_.reset();
    // The media commands reach the routing object once the model is there.
    nowPlayingRouting = std::make_unique<Tavlen::NowPlayingRouting>(*player, model.get());
    // If nothing else still holds the bridge, the lock yields null and no command target is set.
    if (const std::shared_ptr<AudioCore::NowPlayingBridge> bridge = nowPlayingBridge.lock())
        bridge->setCommandTarget(nowPlayingRouting.get());
}

// The order matters: panels are answered and the fallback is stopped first, so tasks that await
// them end while the model and its collaborators still exist.
PlayerModelFixture::~PlayerModelFixture()
{
    // Panels still open are cancelled, held calls let go, so their tasks end.
    while (panels->pending() > 0)
        panels->answer(std::nullopt);
    fallback->stop();
    TestSupport::runPending();
    // Skins: held passes and index openings let go; a pass still running ends before the library
    // goes, as its steps come back from the worker to the indexer the library owns.
    skinIngester->release();
    skinIndexOpener.release();
    // The wait is bounded, so a pass that does not end in time lets teardown continue rather than
    // hang.
    waitUntil([this] { return !skinLibrary->isIndexing(); });
    model.reset();
    nowPlayingRouting.reset();
    queueAutosaver.reset();
    // Selection is stopped and its pending work awaited, then the thread pool is drained and the
    // continuations it queued are run, so no task outlives the fakes the fixture destroys next.
    serverSelection->stop();
    TestSupport::runTask(serverSelection->waitForPending());
    TestSupport::runPending();
    QThreadPool::globalInstance()->waitForDone();
    TestSupport::runPending();
}

// Returns true once the model's outputs report exactly this list and false if the wait bound
// passes first; runPending on each pass lets queued continuations carry the fetched activity to
// the model.
bool PlayerModelFixture::serverReports(const QList<MusicBackendKit::OutputActivity>& activity)
{
    musicAssistantServer.showActivity(activity);
    return waitUntil([&] {
        TestSupport::runPending();
        return model->outputs().activity() == activity;
    });
}

bool PlayerModelFixture::streamIntoThisMac()
{
    // A session is started only when none has been made yet, at a fixed local base URL, so
    // repeated calls reuse the last session made.
    if (!sendspinSessions.current()) {
        SendspinKit::SendspinConnectionConfiguration configuration;
        configuration.baseURL = QUrl(QStringLiteral("http://127.0.0.1:8927"));
        sendspin->start(configuration);
        TestSupport::runPending();
    }
    // The player's signals are held meanwhile, so the model does not hear of the start.
    const QSignalBlocker unheard(sendspin);
    sendspinSessions.current()->emitEvent(SendspinKit::SendspinEvent::StreamStarted{{QStringLiteral("pcm"), 48000, 2, 16, std::nullopt}});
    return waitUntil([this] {
        TestSupport::runPending();
        return sendspin->isStreaming();
    });
}

// Example: with the manual clock 90 s past its epoch, wallNow() is wallStart() plus 90 s.
PlayerModelFixture::Date PlayerModelFixture::wallNow() const
{
    return wallStart()
        + std::chrono::duration_cast<Date::duration>(rig.clock.now() - Support::ManualClock::TimePoint{});
}

// Gives the text tests compare against; for example, seek 12.5 reads "seek 12.5" and setShuffle on
// reads "setShuffle true". A kind the switch does not list gives an empty string.
QString PlayerModelFixture::describe(const TransportCommand& command)
{
    using Kind = TransportCommand::Kind;
    switch (command.kind) {
    case Kind::play: return QStringLiteral("play");
    case Kind::pause: return QStringLiteral("pause");
    case Kind::togglePlayPause: return QStringLiteral("togglePlayPause");
    case Kind::stop: return QStringLiteral("stop");
    case Kind::next: return QStringLiteral("next");
    case Kind::previous: return QStringLiteral("previous");
    case Kind::seek: return QStringLiteral("seek %1").arg(command.seconds());
    case Kind::setVolume: return QStringLiteral("setVolume %1").arg(command.level());
    case Kind::setBalance: return QStringLiteral("setBalance %1").arg(command.level());
    case Kind::setShuffle: return QStringLiteral("setShuffle %1").arg(command.isOn() ? "true" : "false");
    case Kind::setRepeat: return QStringLiteral("setRepeat %1").arg(command.isOn() ? "true" : "false");
    }
    return {};
}

// Each logged call is rebuilt into a command and prefixed with its output; for example, a call
// logged with output "o1", the setVolume kind and level 0.4 reads "o1 setVolume 0.4".
QStringList PlayerModelFixture::transports(const FakeMusicBackend& backend)
{
    // The fake logs: output, kind number, seconds, level, on.
    QStringList described;
    for (const FakeMusicBackend::Call& call : backend.callsOf(FakeMusicBackend::Operation::transport)) {
        // The kind is logged as its enumerator's number, so the cast reads it back only if the
        // fake logs that value.
        const auto kind = static_cast<TransportCommand::Kind>(call.arguments.at(1).toInt());
        TransportCommand command;
        switch (kind) {
        case TransportCommand::Kind::play: command = TransportCommand::play(); break;
        case TransportCommand::Kind::pause: command = TransportCommand::pause(); break;
        case TransportCommand::Kind::togglePlayPause: command = TransportCommand::togglePlayPause(); break;
        case TransportCommand::Kind::stop: command = TransportCommand::stop(); break;
        case TransportCommand::Kind::next: command = TransportCommand::next(); break;
        case TransportCommand::Kind::previous: command = TransportCommand::previous(); break;
        case TransportCommand::Kind::seek: command = TransportCommand::seek(call.arguments.at(2).toDouble()); break;
        case TransportCommand::Kind::setVolume:
            command = TransportCommand::setVolume(call.arguments.at(3).toFloat());
            break;
        case TransportCommand::Kind::setBalance:
            command = TransportCommand::setBalance(call.arguments.at(3).toFloat());
            break;
        case TransportCommand::Kind::setShuffle:
            command = TransportCommand::setShuffle(call.arguments.at(4) == QLatin1String("true"));
            break;
        case TransportCommand::Kind::setRepeat:
            command = TransportCommand::setRepeat(call.arguments.at(4) == QLatin1String("true"));
            break;
        }
        described << call.arguments.at(0) + QLatin1Char(' ') + describe(command);
    }
    return described;
}

void PlayerModelFixture::select(const QString& output)
{
    // Sets the selected output first, then an output selection naming the same id, so the two
    // agree.
    model->outputs().setSelectedOutput(MusicBackendKit::OutputDevice::ID(output));
    model->outputs().setOutputSelection({MusicBackendKit::OutputDevice::ID(output), {}});
}

// Returns whether the condition holds, checked once more after the loop, so a condition met just
// as the watchdog fires still counts as true.
bool PlayerModelFixture::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    bool expired = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&expired] { expired = true; });
    watchdog.start(bound);
    // Each pass blocks until some event arrives; the single-shot watchdog's timeout is such an
    // event, so the loop ends by the bound even when nothing else happens.
    while (!condition() && !expired)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return condition();
}

// Each probe records the backend's source id in fallbackProbes; with probesWait set, it sleeps a
// year on the manual clock, which passes only if the test advances it, so the probe ends only by
// cancellation.
LibraryBrowser::LibrarySource::Probe PlayerModelFixture::probe(std::shared_ptr<MusicBackendKit::MusicBackend> backend)
{
    return LibraryBrowser::SourceProbes::checking([this, backend](Support::CancellationToken token) {
        fallbackProbes << backend->sourceID();
        if (probesWait)
            return rig.clock.sleep(std::chrono::hours(24 * 365), token);
        return backend->connect(token);
    });
}

void PlayerModelFixture::makeLibraryObjects(std::shared_ptr<MusicBackendKit::MusicBackend> folderLibrary)
{
    // The application's browser models, made with the settings the test has set.
    LibraryBrowser::LibrarySourceController::BrowserModels models = Tavlen::libraryBrowserModels();
    // The application's factory is wrapped so each model takes its page size, search delay and
    // limit from browserSettings as they are when the model is made, keeping the defaults and
    // sleeper the controller passes.
    models.make = [this, make = models.make](std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                              const LibraryBrowser::LibrarySourceController::ModelSettings& settings) {
        const LibraryBrowser::LibrarySourceController::ModelSettings chosen{
            browserSettings.pageSize, browserSettings.searchDelay, browserSettings.searchLimit, settings.defaults,
            settings.sleeper};
        return make(std::move(backend), chosen);
    };
    // Each source's enabled check reads the fixture's flag when asked, so a test can flip
    // musicAssistantConfigured or folderConfigured at any point.
    librarySources = std::make_shared<LibraryBrowser::LibrarySourceController>(
        QList<LibraryBrowser::LibrarySource>{
            LibraryBrowser::LibrarySource(musicAssistant, [this] { return musicAssistantConfigured; },
                                          probe(musicAssistant)),
            LibraryBrowser::LibrarySource(folderLibrary, [this] { return folderConfigured; }, probe(folderLibrary))},
        musicAssistant->sourceID(), defaults, browserSettings.pageSize, browserSettings.searchDelay,
        browserSettings.searchLimit, qint64(1) << 20, 100, rig.clock, std::move(models));
    fallback = std::make_shared<LibraryBrowser::LibraryFallbackController>(
        *librarySources, LibraryBrowser::RetrySchedule::defaultSchedule(), rig.clock, rig.clock);
    // The picker's connection check reads musicAssistantConnected at each call.
    outputPicker = std::make_shared<LibraryBrowser::OutputPickerModel>(
        musicAssistant, [this]() -> QCoro::Task<bool> { co_return musicAssistantConnected; });
}

std::shared_ptr<LibraryBrowser::LibraryBrowserModel> PlayerModelFixture::useBrowserModel()
{
    // The settings are changed before select or reload, because the wrapped factory reads them
    // when the model is made: 50 per page, no search delay, a search limit of 25. When select
    // returns false, a reload of that source is asked for instead.
    browserSettings = BrowserSettings{50, std::chrono::milliseconds(0), 25};
    if (!librarySources->select(musicAssistant->sourceID(), false))
        librarySources->reload(musicAssistant->sourceID());
    return librarySources->browserModel();
}

QStringList PlayerModelFixture::favoriteCalls() const
{
    QStringList calls;
    // Each setFavorite call is given as its arguments joined by spaces.
    for (const FakeMusicBackend::Call& call : musicAssistant->callsOf(FakeMusicBackend::Operation::setFavorite))
        calls << call.arguments.join(QLatin1Char(' '));
    return calls;
}


// Skins -------------------------------------------------------------------------------------------

void PlayerModelFixture::makeSkinObjects(Support::Defaults& store, bool gridOverTheLibrary)
{
    // The reader is shared with the index provider, so reads made through the browser's index land
    // in skinReader's calls, which skinLookups and skinSteps read.
    skinReader = std::make_shared<SkinBrowserTestSupport::FakeSkinIndexReading>();
    skinIndexProvider = std::make_shared<SkinBrowserTestSupport::FakeIndexProvider>();
    skinIndexProvider->reader = skinReader;
    skinThumbnails = std::make_shared<SkinBrowserTestSupport::FakeThumbnails>();
    museumPaging = std::make_shared<SkinBrowserTestSupport::FakeMuseumPaging>();
    museumDownloader = std::make_shared<SkinBrowserTestSupport::FakeMuseumDownloader>();
    museumScreenshots = std::make_shared<SkinBrowserTestSupport::FakeScreenshots>();
    const QString home = skinFiles.filePath(QStringLiteral("home"));
    // The home folder is created before the ingester and the library are given its path.
    QDir().mkpath(home);
    skinIngester = std::make_shared<SkinLibraryTestSupport::FakeSkinIngester>(home);

    Tavlen::SkinLibraryModel::Environment environment;
    environment.sleeper = &rig.clock;
    environment.panels = panels;
    environment.home = home;
    // Every indexer shares the one ingester, so the destructor's release() frees the passes of any
    // indexer made; the zero delay and the manual clock keep its timing in the test's hands.
    environment.makeIndexer = [ingester = skinIngester, &clock = rig.clock](
                                  const QString& folder, std::shared_ptr<SkinLibrary::SkinIndexStore> store) {
        return std::make_shared<SkinLibrary::SkinIndexer>(folder, std::move(store), ingester, 1, 2, 1,
                                                          std::chrono::milliseconds(0), clock);
    };
    // Index openings go through the fake opener, so a test can hold them or make them fail.
    environment.openStore = skinIndexOpener.function();
    environment.makeWatcher = skinWatchers.factory();
    skinLibrary = std::make_shared<Tavlen::SkinLibraryModel>(
        store, skinFiles.filePath(QStringLiteral("skins-index.sqlite")), std::chrono::seconds(2),
        std::move(environment));
    Tavlen::SkinBrowserServices services{
        .thumbnails = skinThumbnails,
        .removeFile = [this](const QString& path) { skinsTrashed << path; },
        .index = {},
    };
    // With the grid over the library, services.index stays empty and no index provider is given to
    // the browsers.
    if (!gridOverTheLibrary)
        services.index = skinIndexProvider->function();
    skinBrowsers = Tavlen::SkinBrowserWiring::make(
        skinLibrary, std::move(services),
        [this] {
            // Counts each request for museum services; every request gets the same fakes.
            ++museumFactoryCalls;
            return Tavlen::MuseumServices{museumPaging, museumDownloader, museumScreenshots};
        },
        store, rig.clock, rig.clock);
}

QVariantMap PlayerModelFixture::withSkinsFolder(QVariantMap stored, const QString& folder)
{
    // Returns a copy of the stored settings with the skins folder set under the library's key,
    // ready to pass to a constructor.
    stored.insert(Tavlen::SkinLibraryModel::folderKey(), folder);
    return stored;
}

QStringList PlayerModelFixture::skinLookups() const
{
    // Only skinAtPath reads count as lookups, each recorded as the call's text.
    QStringList paths;
    for (const SkinBrowserTestSupport::FakeSkinIndexReading::Call& call : skinReader->calls())
        if (call.requirement == SkinBrowserTestSupport::FakeSkinIndexReading::Requirement::skinAtPath)
            paths << call.text;
    return paths;
}

QStringList PlayerModelFixture::skinSteps() const
{
    using Requirement = SkinBrowserTestSupport::FakeSkinIndexReading::Requirement;
    // Neighbor and random reads become "next", "previous" or "random" in call order; other reads
    // are left out.
    QStringList steps;
    for (const SkinBrowserTestSupport::FakeSkinIndexReading::Call& call : skinReader->calls()) {
        if (call.requirement == Requirement::neighbor)
            steps << (call.direction == SkinLibrary::SkinNeighborDirection::next ? QStringLiteral("next")
                                                                               : QStringLiteral("previous"));
        else if (call.requirement == Requirement::randomSkin)
            steps << QStringLiteral("random");
    }
    return steps;
}

} // namespace TavlenTestSupport
