/*
 * Builds the Settings window's real models over fakes and in-memory defaults, wired by the
 * application's own AppServices hooks. Music Assistant settings, server selection and discovery
 * share one holder of the server in use. This Mac's Sendspin controller, the music folder backend
 * with its settings model, the two library sources with their fallback, the skin library and the
 * software updater come next. Every wait runs on the manual clock. Connection tests never finish
 * on their own: each is recorded in `runs` and held until release() or teardown resolves it.
 */
#include "TavlenTestSupport/SettingsFixture.h"

#include "Shell/AppServices.h"

#include "Shell/LibraryBrowserModels.h"
#include "Controllers/SendspinController.h"
#include "Controllers/SkinLibraryModel.h"
#include "Shell/Updates/QtUpdatePrompts.h"
#include "Updates/SoftwareUpdater.h"

#include "FolderBackendKit/FolderBackend.h"
#include "FolderBackendKit/FolderIndexer.h"
#include "FolderBackendKit/FolderSettingsModel.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibraryBrowser/RetrySchedule.h"
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryModel.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerSelector.h"
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibrary/SkinIndexer.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QDir>

namespace TavlenTestSupport {

namespace {

// A free coroutine rather than a capturing lambda: `run` is a parameter, so it is copied into the
// coroutine frame and the TestRun stays alive until its gate resolves.
QCoro::Task<std::optional<MusicAssistantKit::MusicAssistantConnectionTest::Outcome>>
settingsFixtureAwaitRun(std::shared_ptr<SettingsFixture::TestRun> run)
{
    auto waiting = run->gate.wait();
    co_return co_await std::move(waiting);
}

} // namespace

// The stored preferences are written before any model is made, so each model reads them as it is
// built.
SettingsFixture::SettingsFixture(QVariantMap stored)
{
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        defaults.set(it.key(), it.value());
    using namespace MusicAssistantKit;

    // Music Assistant settings, selection and discovery, sharing the holder of the server in use.
    active = std::make_shared<MusicAssistantActiveServer>();
    auto testRun = [this](QUrl url, std::optional<QString> known, std::optional<MusicAssistantToken>,
                          MusicAssistantConnectionTest::LoadStored, Support::CancellationToken) {
        auto run = std::make_shared<TestRun>();
        run->url = std::move(url);
        run->knownServerID = std::move(known);
        runs.append(run);
        return settingsFixtureAwaitRun(run);
    };
    settings = std::make_unique<MusicAssistantSettingsModel>(MusicAssistantServerStore(defaults), keychain->factory(),
                                                             std::move(testRun), active, &wifi, keychainQueue);
    // The selector's "/info" probes time out after 3 s of manual-clock time. The selection
    // controller below lets a network change settle for 2 s.
    selector = std::make_unique<MusicAssistantServerSelector>(fetch.fetch(), clock, std::chrono::seconds(3));
    selection = std::make_unique<MusicAssistantSelectionController>(MusicAssistantServerStore(defaults), active,
                                                                    *selector, wifi, network, clock,
                                                                    std::chrono::seconds(2));
    // Discovery has its own fetch from the same scripted `fetch`, with the same 3 s bound.
    discovery = std::make_unique<MusicAssistantDiscoveryModel>(MusicAssistantServerStore(defaults), browser,
                                                               fetch.fetch(), clock, std::chrono::seconds(3));
    // The application's hooks between these models.
    Tavlen::AppServices::connectSettingsToSelection(*settings, *selection);
    // Both hooks need their two models built, so they come after all of them.
    Tavlen::AppServices::connectDiscoveryToSettings(*discovery, *settings);

    // This Mac
    sendspin = std::make_unique<Tavlen::SendspinController>(sendspinPlayer, musicAssistantServer.backend, defaults,
                                                            QStringLiteral("Test Mac"), QStringLiteral("1.0"),
                                                            sleepWake);

    // Music folder and the two library sources, Music Assistant first.
    const QString cache = temporary.filePath(QStringLiteral("FolderCache"));
    // The folder backend keeps its cache under the temporary folder and takes its watchers from
    // `watchers`, so tests fire folder changes by hand.
    folderBackend = FolderBackendKit::FolderBackend::make(
        FolderBackendKit::FolderBackend::settingsProvider(defaults), nullptr, cache,
        FolderBackendKit::FolderIndexer(trackLoader.loader(), 1), watchers.factory(), std::chrono::seconds(2), clock);
    folderSettings = std::make_unique<FolderBackendKit::FolderSettingsModel>(folderBackend, defaults, cache);
    musicAssistantBackend = std::make_shared<MusicBackendKitTestSupport::FakeMusicBackend>(
        QStringLiteral("musicAssistant"), QStringLiteral("Music Assistant"), MusicBackendKit::BackendCapabilities{});
    // Each of these predicates reads the defaults at every call. Music Assistant counts as set up
    // only while a verified server is stored, and the folder only while a folder is stored.
    LibraryBrowser::LibrarySource musicAssistantSource(
        musicAssistantBackend, [store = &defaults] { return MusicAssistantServerStore::hasVerifiedServer(*store); });
    LibraryBrowser::LibrarySource folderSource(folderBackend, [store = &defaults] {
        return FolderBackendKit::FolderBackend::storedFolder(*store).has_value();
    });
    // Music Assistant is listed first and is also the default source. Its browser models come from
    // the application's own factory.
    sources = std::make_shared<LibraryBrowser::LibrarySourceController>(
        QList<LibraryBrowser::LibrarySource>{musicAssistantSource, folderSource}, QStringLiteral("musicAssistant"),
        defaults, 50, std::chrono::milliseconds(0), 25, qint64(1) << 20, 100, clock,
        Tavlen::libraryBrowserModels());
    // The manual clock serves as both the clock and the sleeper, so retries under the default
    // schedule happen only when a test advances it.
    fallback = std::make_shared<LibraryBrowser::LibraryFallbackController>(
        *sources, LibraryBrowser::RetrySchedule::defaultSchedule(), clock, clock);
    // The application's hook: a folder chosen or cleared rebuilds the folder source's model.
    Tavlen::AppServices::connectFolderToSources(*folderSettings, *sources, folderBackend->sourceID());

    // Skins: the controller's start-up pass waits on the manual clock.
    Tavlen::SkinLibraryModel::Environment skins;
    // The skin library's start-up pass sleeps on the manual clock, so it waits for the test.
    skins.sleeper = &clock;
    skins.panels = panels;
    skins.home = temporary.filePath(QStringLiteral("home"));
    // Each indexer gets the ingester kept for its path, so indexers made again for one folder
    // share one fake that teardown can release.
    skins.makeIndexer = [this](const QString& path, std::shared_ptr<SkinLibrary::SkinIndexStore> store) {
        return std::make_shared<SkinLibrary::SkinIndexer>(path, std::move(store), ingesterFor(path), 1, 2, 1,
                                                          std::chrono::milliseconds(0), clock);
    };
    skins.openStore = skinOpener.function();
    skins.makeWatcher = skinWatchers.factory();
    skinLibrary = std::make_unique<Tavlen::SkinLibraryModel>(defaults, temporary.filePath(QStringLiteral("index.sqlite")),
                                                             std::chrono::seconds(2), std::move(skins));

    updater = std::make_unique<Tavlen::SoftwareUpdater>(defaults, std::make_shared<Tavlen::QtUpdatePrompts>());
}

// Teardown first unblocks everything held: unreleased tests, ingesters and the skin index opener.
// It then drains the work they resume and stops the fallback and the selection. Only then are the
// objects dropped, the selection before its selector, the fallback before the sources, and the
// folder settings before the folder backend they were built over.
SettingsFixture::~SettingsFixture()
{
    // A test never released resolves with no outcome, so the task awaiting it can finish.
    for (const auto& run : std::as_const(runs)) {
        if (!run->released)
            run->gate.resolve(std::nullopt);
    }
    for (const auto& ingester : std::as_const(ingesters))
        ingester->release();
    skinOpener.release();
    TestSupport::runPending();
    TestSupport::runTask(settings->waitForTest());
    settle();
    fallback->stop();
    selection->stop();
    TestSupport::runTask(selection->waitForPending());
    updater.reset();
    skinLibrary.reset();
    sendspin.reset();
    settings.reset();
    discovery.reset();
    selection.reset();
    selector.reset();
    fallback.reset();
    sources.reset();
    folderSettings.reset();
    // The backend is disconnected while still alive. The null check covers a constructor that
    // stopped before making it.
    if (folderBackend)
        TestSupport::runTask(folderBackend->disconnect({}));
    folderBackend.reset();
    // Each round can post more events or queue more tasks, so a few rounds run before the deferred
    // deletes are flushed.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        TestSupport::runPending();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The pointers are borrowed and stay valid only while the fixture lives.
Tavlen::SettingsEnvironment SettingsFixture::environment()
{
    Tavlen::SettingsEnvironment environment;
    environment.musicAssistantSettings = settings.get();
    environment.musicAssistantSelection = selection.get();
    environment.sendspinController = sendspin.get();
    environment.musicAssistantDiscovery = discovery.get();
    environment.folderSettings = folderSettings.get();
    environment.sources = sources.get();
    environment.fallback = fallback.get();
    environment.skinLibrary = skinLibrary.get();
    environment.updater = updater.get();
    environment.defaults = &defaults;
    environment.panels = panels.get();
    return environment;
}

// Each call makes a new random id, so two calls with the same name and URL describe two distinct
// servers.
MusicAssistantKit::MusicAssistantServerConfiguration SettingsFixture::server(const QString& name, const QString& url,
                                                                            std::optional<QString> serverID,
                                                                            QStringList networks)
{
    MusicAssistantKit::MusicAssistantServerConfiguration configuration;
    configuration.id = QUuid::createUuid();
    configuration.name = name;
    configuration.address.baseURL = QUrl(url);
    configuration.address.serverID = std::move(serverID);
    configuration.networks = std::move(networks);
    return configuration;
}

// The list is written to the shared defaults, where the settings, selection and discovery models
// read their servers.
void SettingsFixture::storeServers(const QList<MusicAssistantKit::MusicAssistantServerConfiguration>& list)
{
    MusicAssistantKit::MusicAssistantServerStore(defaults).save(list);
}

// Only the latest run is resolved; earlier unreleased ones stay blocked until teardown. With no
// run this does nothing. Afterwards it waits for the settings model's test to finish and for its
// keychain work.
void SettingsFixture::release(std::optional<MusicAssistantKit::MusicAssistantConnectionTest::Outcome> outcome)
{
    if (runs.isEmpty())
        return;
    runs.last()->released = true;
    runs.last()->gate.resolve(std::move(outcome));
    TestSupport::runPending();
    TestSupport::runTask(settings->waitForTest());
    settle();
}

// Pending work runs again after the keychain wait, because that wait's completion can queue more
// work. The null check lets this run when `settings` was never made.
void SettingsFixture::settle()
{
    TestSupport::runPending();
    if (settings)
        TestSupport::runTask(settings->waitForKeychain());
    TestSupport::runPending();
}

// The folder is created on each call; mkpath also succeeds when the folder already exists.
QString SettingsFixture::folder(const QString& name) const
{
    const QString path = temporary.filePath(name);
    QDir().mkpath(path);
    return path;
}

std::shared_ptr<SkinLibraryTestSupport::FakeSkinIngester> SettingsFixture::ingesterFor(const QString& path)
{
    // A first lookup inserts an empty pointer, which is filled once, so every later call for the
    // path returns the same fake.
    std::shared_ptr<SkinLibraryTestSupport::FakeSkinIngester>& ingester = ingesters[path];
    if (!ingester)
        ingester = std::make_shared<SkinLibraryTestSupport::FakeSkinIngester>(path);
    return ingester;
}

} // namespace TavlenTestSupport
