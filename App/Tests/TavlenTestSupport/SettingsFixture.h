// The nine objects of the Settings window, built as the player model builds them, over fakes:
// the Music Assistant settings model (in-memory keychain on a queue of its own, a fake Wi-Fi
// network, a scripted connection test that answers when released), the server selection and the
// discovery (scripted "/info" answers, a fake service browser and network changes, the manual
// clock), the Sendspin controller (a real Sendspin player over a rig's player and scripted
// sessions, the real Music Assistant backend over a scripted server on 127.0.0.1, fake sleep and
// wake), the music-folder settings model over a real folder backend on a temporary folder (fake
// watchers), the library source and fallback controllers over "musicAssistant" (a fake backend, set up once
// a verified server is stored) and "folder" (set up once a folder is stored), the skin library
// controller (fake panel, manual clock, a gated fake ingester per folder, an index in the
// temporary folder) and the updater; in-memory defaults and one fake panel service.
//
//   SettingsFixture f;
//   SettingsView view(f.environment());
//   f.settings->addServer();
//
// Teardown answers every open test, lets the keychain answer, and lets pending work run.
#pragma once

#include "Settings/SettingsEnvironment.h"

#include "AudioCoreTestSupport/PlayerRig.h"
#include "FolderBackendKitTestSupport/FakeFolderWatcher.h"
#include "FolderBackendKitTestSupport/FakeTrackLoader.h"
#include "MusicAssistantKit/Settings/KeychainQueue.h"
#include "MusicAssistantKit/Settings/MusicAssistantConnectionTest.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerConfiguration.h"
#include "MusicAssistantKitTestSupport/FakeNetworkChanges.h"
#include "MusicAssistantKitTestSupport/FakeServiceBrowser.h"
#include "MusicAssistantKitTestSupport/FakeWiFiNetwork.h"
#include "MusicAssistantKitTestSupport/InMemoryMusicAssistantTokenStore.h"
#include "MusicAssistantKitTestSupport/ScriptedServerInfoFetch.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "SkinLibraryTestSupport/FakeSkinIngester.h"
#include "Support/Completion.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"
#include "TavlenTestSupport/MusicAssistantServerRig.h"
#include "TavlenTestSupport/FakePanelService.h"
#include "TavlenTestSupport/FakeSendspinSessions.h"
#include "TavlenTestSupport/FakeSkinIndexOpener.h"
#include "TavlenTestSupport/FakeSleepWake.h"

#include <QMap>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace FolderBackendKit {
class FolderBackend;
class FolderSettingsModel;
}
namespace LibraryBrowser {
class LibraryFallbackController;
class LibrarySourceController;
}
namespace MusicAssistantKit {
class MusicAssistantActiveServer;
class MusicAssistantDiscoveryModel;
class MusicAssistantSelectionController;
class MusicAssistantServerSelector;
class MusicAssistantSettingsModel;
}

namespace Tavlen {
class SendspinController;
class SkinLibraryModel;
class SoftwareUpdater;
}

namespace TavlenTestSupport {

class SettingsFixture {
public:
    // One run of the scripted connection test; it answers when released.
    struct TestRun {
        QUrl url;
        std::optional<QString> knownServerID;
        Support::Completion<std::optional<MusicAssistantKit::MusicAssistantConnectionTest::Outcome>> gate;
        bool released = false;
    };

    // Builds every object over `stored` preferences; starts nothing.
    explicit SettingsFixture(QVariantMap stored = {});
    ~SettingsFixture();
    SettingsFixture(const SettingsFixture&) = delete;
    SettingsFixture& operator=(const SettingsFixture&) = delete;

    Tavlen::SettingsEnvironment environment();

    // A configuration; verified when `serverID` is given.
    static MusicAssistantKit::MusicAssistantServerConfiguration server(const QString& name, const QString& url,
                                                                       std::optional<QString> serverID = std::nullopt,
                                                                       QStringList networks = {});
    // Stores `list` as the configured servers (the settings model reads it on appeared()).
    void storeServers(const QList<MusicAssistantKit::MusicAssistantServerConfiguration>& list);
    // Answers the newest connection test and lets it apply.
    void release(std::optional<MusicAssistantKit::MusicAssistantConnectionTest::Outcome> outcome);
    // Lets pending work and keychain answers apply (a test waiting for release() stays waiting).
    void settle();
    // The folder of a name inside the temporary folder, made.
    QString folder(const QString& name) const;

    Support::InMemoryDefaults defaults;
    Support::ManualClock clock;
    QTemporaryDir temporary;
    std::shared_ptr<FakePanelService> panels = std::make_shared<FakePanelService>();

    // Music Assistant settings, selection and discovery
    std::shared_ptr<MusicAssistantKit::InMemoryMusicAssistantTokenStore::Keychain> keychain =
        std::make_shared<MusicAssistantKit::InMemoryMusicAssistantTokenStore::Keychain>();
    MusicAssistantKit::KeychainQueue keychainQueue;
    MusicAssistantKitTestSupport::FakeWiFiNetwork wifi;
    MusicAssistantKitTestSupport::FakeNetworkChanges network;
    std::shared_ptr<MusicAssistantKitTestSupport::FakeServiceBrowser> browser =
        std::make_shared<MusicAssistantKitTestSupport::FakeServiceBrowser>();
    MusicAssistantKitTestSupport::ScriptedServerInfoFetch fetch{clock};
    std::shared_ptr<MusicAssistantKit::MusicAssistantActiveServer> active;
    QList<std::shared_ptr<TestRun>> runs;
    std::unique_ptr<MusicAssistantKit::MusicAssistantServerSelector> selector;
    std::unique_ptr<MusicAssistantKit::MusicAssistantSelectionController> selection;
    std::unique_ptr<MusicAssistantKit::MusicAssistantDiscoveryModel> discovery;
    std::unique_ptr<MusicAssistantKit::MusicAssistantSettingsModel> settings;

    // This Mac
    FakeSendspinSessions sendspinSessions;
    AudioCoreTestSupport::PlayerRig sendspinRig;
    SendspinPlayback::SendspinPlayer sendspinPlayer{*sendspinRig.player, std::chrono::milliseconds(0),
                                                    sendspinSessions.factory(), &sendspinRig.clock};
    MusicAssistantServerRig musicAssistantServer{clock};
    std::shared_ptr<FakeSleepWake> sleepWake = std::make_shared<FakeSleepWake>();
    std::unique_ptr<Tavlen::SendspinController> sendspin;

    // Music folder and library sources
    FolderBackendKitTestSupport::FakeTrackLoader trackLoader;
    FolderBackendKitTestSupport::FakeFolderWatcher::Factory watchers;
    std::shared_ptr<FolderBackendKit::FolderBackend> folderBackend;
    std::unique_ptr<FolderBackendKit::FolderSettingsModel> folderSettings;
    std::shared_ptr<MusicBackendKitTestSupport::FakeMusicBackend> musicAssistantBackend;
    std::shared_ptr<LibraryBrowser::LibrarySourceController> sources;
    std::shared_ptr<LibraryBrowser::LibraryFallbackController> fallback;

    // Skins
    FakeSkinIndexOpener skinOpener;
    QMap<QString, std::shared_ptr<SkinLibraryTestSupport::FakeSkinIngester>> ingesters;
    FolderBackendKitTestSupport::FakeFolderWatcher::Factory skinWatchers;
    std::unique_ptr<Tavlen::SkinLibraryModel> skinLibrary;
    std::shared_ptr<SkinLibraryTestSupport::FakeSkinIngester> ingesterFor(const QString& folder);

    // Updates
    std::unique_ptr<Tavlen::SoftwareUpdater> updater;
};

} // namespace TavlenTestSupport
