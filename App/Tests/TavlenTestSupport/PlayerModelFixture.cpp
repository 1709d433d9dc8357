#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/NowPlaying/NowPlayingBridge.h"
#include "AudioCore/Player/Player.h"
#include "Adapters/LibrarySourcesAdapter.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LocalPlayback/LocalPlayerOutput.h"
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "TestSupport/RunTask.h"
// Skins window
#include "Adapters/MuseumBrowserAdapter.h"
#include "Adapters/SkinBrowserAdapter.h"
#include "Adapters/SkinLibraryAdapter.h"
#include "SkinLibrary/SkinIndexer.h"
#include "Controllers/SkinLibraryModel.h"

#include <QDir>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QThreadPool>
#include <QTimer>

namespace TavlenTestSupport {

using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::TransportCommand;
using MusicBackendKitTestSupport::FakeMusicBackend;

PlayerModelFixture::Date PlayerModelFixture::wallStart()
{
    // 2026-01-01 00:00:00 UTC.
    return Date(std::chrono::seconds(1767225600));
}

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

PlayerModelFixture::PlayerModelFixture(QVariantMap stored, LaunchSetup launch)
    : PlayerModelFixture(std::move(stored),
                         BackendCapabilities::remoteOutputs | BackendCapabilities::favorites
                             | BackendCapabilities::queueEditing,
                         nullptr, std::move(launch))
{
}

QString PlayerModelFixture::queueFile() const
{
    return temporaryFolder.filePath(QStringLiteral("queue.json"));
}

PlayerModelFixture::PlayerModelFixture(QVariantMap stored, BackendCapabilities musicAssistantCapabilities,
                                       Support::Defaults* store, LaunchSetup launch)
    : defaults(std::move(stored)),
      folder(std::make_shared<FakeMusicBackend>(QStringLiteral("folder"), QStringLiteral("Music Folder"),
                                                BackendCapabilities::localOutput)),
      musicAssistant(std::make_shared<FakeMusicBackend>(
          QStringLiteral("musicAssistant"), QStringLiteral("Music Assistant"), musicAssistantCapabilities)),
      feedState(std::make_shared<LibraryBrowser::ThisMacFeedState>()),
      visualizer(std::make_shared<FakeVisualizer>()),
      library(std::make_shared<FakeLibrary>()),
      librarySources(std::make_shared<FakeLibrarySources>()),
      panels(std::make_shared<FakePanelService>()),
      workspace(std::make_shared<FakeWorkspace>()),
      skinLibrary(std::make_shared<FakeSkinLibrary>()),
      skinBrowser(std::make_shared<FakeSkinBrowser>()),
      museumBrowser(std::make_shared<FakeMuseumBrowser>()),
      fallback(std::make_shared<FakeFallback>()),
      // Outputs, following and one-owner playback
      callLog(std::make_shared<MusicBackendKitTestSupport::SharedCallLog>()),
      musicAssistantPort(std::make_shared<FakeMusicAssistantPort>()),
      outputPicker(std::make_shared<FakeOutputPicker>()),
      sendspin(std::make_shared<FakeSendspinPlayer>())
{
    Support::Defaults& modelDefaults = store ? *store : static_cast<Support::Defaults&>(defaults);
    serverSelector = std::make_unique<MusicAssistantKit::MusicAssistantServerSelector>(serverInfo.fetch(), rig.clock,
                                                                                       std::chrono::seconds(3));
    serverSelection = std::make_unique<MusicAssistantKit::MusicAssistantSelectionController>(
        MusicAssistantKit::MusicAssistantServerStore(modelDefaults),
        std::make_shared<MusicAssistantKit::MusicAssistantActiveServer>(), *serverSelector, wifi, networkChanges,
        rig.clock, std::chrono::seconds(2));

    // Outputs, following and one-owner playback
    folder->setSharedLog(callLog);
    musicAssistant->setSharedLog(callLog);
    musicAssistantPort->sharedLog = callLog;

    librarySources->activeBackend = musicAssistant;
    librarySources->activeLibrary = library;

    player = rig.player.get();
    localPlayback.player = std::move(rig.player);
    // This Mac's output, the saved queue; the model installs the bridge.
    localPlayback.output = std::make_unique<LocalPlayback::LocalPlayerOutput>(*player);
    localOutput = localPlayback.output.get();
    if (launch.savedQueue) {
        QFile file(queueFile());
        if (file.open(QIODevice::WriteOnly))
            file.write(*launch.savedQueue);
    }
    auto bridge = std::make_shared<AudioCore::NowPlayingBridge>(*player, AudioCore::NowPlayingBridge::ArtworkProvider(),
                                                                infoCenter, commandCenter);
    // Outputs, following and one-owner playback
    nowPlayingBridge = bridge;

    Tavlen::PlayerModel::Dependencies dependencies{
        .localPlayback = localPlayback,
        .nowPlayingBridge = std::move(bridge),
        .feedState = feedState,
        .router = std::make_shared<LibraryBrowser::PlaybackRouter>(folder, musicAssistant, feedState),
        .visualizer = visualizer,
        .librarySources = launch.realLibrarySources ? realLibrarySources() : librarySources,
        .panels = panels,
        .workspace = workspace,
        .clock = rig.clock,
        .sleeper = rig.clock,
        .wallClock = [this] { return wallNow(); },
        .defaults = store ? *store : static_cast<Support::Defaults&>(defaults),
        .temporaryFolder = temporaryFolder.path(),
        // Files, skins, menus and reactions
        .skinLibrary = skinLibrary,
        .makeSkinBrowser =
            [this](Tavlen::SkinBrowserActions actions) {
                skinBrowserActions = std::move(actions);
                return std::shared_ptr<Tavlen::SkinBrowserPort>(skinBrowser);
            },
        .makeMuseumBrowser =
            [this](Tavlen::MuseumBrowserActions actions) {
                ++museumFactoryCalls;
                museumBrowserActions = std::move(actions);
                return std::shared_ptr<Tavlen::MuseumBrowserPort>(museumBrowser);
            },
        .fallback = fallback,
        // Outputs, following and one-owner playback
        .musicAssistant = musicAssistantPort,
        .outputPicker = outputPicker,
        .sendspin = sendspin,
        .serverSelection = *serverSelection,
        .queueStore = LocalPlayback::QueueStore(queueFile()),
        .autosaveDelay = std::chrono::seconds(1),
        .hasVerifiedServer = [verified = launch.verifiedServer] { return verified; },
        .sendspinController = nullptr,
    };
    pendingDependencies_.emplace(std::move(dependencies));
    // Skins window
    if (launch.realSkinBrowsers)
        makeRealSkinBrowsers();
    if (!launch.deferModel)
        buildModel();
}

void PlayerModelFixture::buildModel()
{
    model = std::make_unique<Tavlen::PlayerModel>(std::move(*pendingDependencies_));
    pendingDependencies_.reset();
}

PlayerModelFixture::~PlayerModelFixture()
{
    // Panels still open are cancelled, held calls let go, so their tasks end.
    while (panels->pending() > 0)
        panels->answer(std::nullopt);
    library->release();
    TestSupport::runPending();
    // Skins window: held passes and index openings let go.
    if (skinIngester)
        skinIngester->release();
    skinIndexOpener.release();
    model.reset();
    serverSelection->stop();
    TestSupport::runTask(serverSelection->waitForPending());
    TestSupport::runPending();
    QThreadPool::globalInstance()->waitForDone();
    TestSupport::runPending();
}

PlayerModelFixture::Date PlayerModelFixture::wallNow() const
{
    return wallStart()
        + std::chrono::duration_cast<Date::duration>(rig.clock.now() - Support::ManualClock::TimePoint{});
}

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

QStringList PlayerModelFixture::transports(const FakeMusicBackend& backend)
{
    // The fake logs: output, kind number, seconds, level, on.
    QStringList described;
    for (const FakeMusicBackend::Call& call : backend.callsOf(FakeMusicBackend::Operation::transport)) {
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
    model->setSelectedOutput(MusicBackendKit::OutputDevice::ID(output));
    model->setOutputSelection({MusicBackendKit::OutputDevice::ID(output), {}});
}

bool PlayerModelFixture::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    bool expired = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&expired] { expired = true; });
    watchdog.start(bound);
    while (!condition() && !expired)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return condition();
}

std::shared_ptr<Tavlen::LibrarySourcesPort> PlayerModelFixture::realLibrarySources()
{
    sourceController = std::make_shared<LibraryBrowser::LibrarySourceController>(
        QList<LibraryBrowser::LibrarySource>{LibraryBrowser::LibrarySource(folder, [] { return true; }),
                                             LibraryBrowser::LibrarySource(musicAssistant, [] { return true; })},
        QStringLiteral("musicAssistant"), defaults, 50, std::chrono::milliseconds(0), 25, 1 << 20, 10, rig.clock,
        Tavlen::LibrarySourcesAdapter::browserModels());
    return std::make_shared<Tavlen::LibrarySourcesAdapter>(sourceController);
}

std::shared_ptr<LibraryBrowser::LibraryBrowserModel> PlayerModelFixture::useBrowserModel()
{
    library->browser = LibraryBrowser::LibraryBrowserModel::create(musicAssistant, 50, std::chrono::milliseconds(0),
                                                                   25, defaults, rig.clock);
    return library->browser;
}


// Skins window -------------------------------------------------------------------------------------

void PlayerModelFixture::makeRealSkinBrowsers()
{
    skinReader = std::make_shared<SkinBrowserTestSupport::FakeSkinIndexReading>();
    skinIndexProvider = std::make_shared<SkinBrowserTestSupport::FakeIndexProvider>();
    skinIndexProvider->reader = skinReader;
    skinThumbnails = std::make_shared<SkinBrowserTestSupport::FakeThumbnails>();
    museumPaging = std::make_shared<SkinBrowserTestSupport::FakeMuseumPaging>();
    museumDownloader = std::make_shared<SkinBrowserTestSupport::FakeMuseumDownloader>();
    museumScreenshots = std::make_shared<SkinBrowserTestSupport::FakeScreenshots>();
    const QString home = temporaryFolder.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    skinIngester = std::make_shared<SkinLibraryTestSupport::FakeSkinIngester>(home);

    Tavlen::SkinLibraryModel::Environment environment;
    environment.sleeper = &rig.clock;
    environment.panels = panels;
    environment.home = home;
    environment.makeIndexer = [ingester = skinIngester, &clock = rig.clock](
                                  const QString& folder, std::shared_ptr<SkinLibrary::SkinIndexStore> store) {
        return std::make_shared<SkinLibrary::SkinIndexer>(folder, std::move(store), ingester, 1, 2, 1,
                                                          std::chrono::milliseconds(0), clock);
    };
    environment.openStore = skinIndexOpener.function();
    environment.makeWatcher = skinWatchers.factory();
    realSkinLibrary = std::make_shared<Tavlen::SkinLibraryModel>(
        pendingDependencies_->defaults, temporaryFolder.filePath(QStringLiteral("skins-index.sqlite")),
        std::chrono::seconds(2), std::move(environment));
    pendingDependencies_->skinLibrary = std::make_shared<Tavlen::SkinLibraryAdapter>(realSkinLibrary);

    pendingDependencies_->makeSkinBrowser = [this](Tavlen::SkinBrowserActions actions) {
        skinBrowserActions = actions;
        auto browser = SkinBrowser::SkinBrowserModel::create(
            skinIndexProvider->function(), actions.folder, skinThumbnails,
            [this](const QString& path) { skinsApplied << path; },
            [this](const QString& path) { skinsTrashed << path; }, 200, 40, std::chrono::milliseconds(150), rig.clock,
            rig.clock);
        return std::shared_ptr<Tavlen::SkinBrowserPort>(std::make_shared<Tavlen::SkinBrowserAdapter>(browser));
    };
    pendingDependencies_->makeMuseumBrowser = [this](Tavlen::MuseumBrowserActions actions) {
        ++museumFactoryCalls;
        museumBrowserActions = actions;
        actions.applySkin = [this](const QString& path) { skinsApplied << path; };
        return std::shared_ptr<Tavlen::MuseumBrowserPort>(std::make_shared<Tavlen::MuseumBrowserAdapter>(
            std::move(actions),
            Tavlen::MuseumBrowserAdapter::Services{museumPaging, museumDownloader, museumScreenshots}, rig.clock));
    };
}

SkinBrowser::SkinBrowserModel& PlayerModelFixture::skinBrowserModel()
{
    return *dynamic_cast<Tavlen::SkinBrowserAdapter&>(model->skinBrowser()).model();
}

SkinBrowser::MuseumBrowserModel& PlayerModelFixture::museumBrowserModel()
{
    return *dynamic_cast<Tavlen::MuseumBrowserAdapter&>(model->museumBrowser()).model();
}

} // namespace TavlenTestSupport
