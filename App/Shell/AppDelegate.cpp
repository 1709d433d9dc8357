#include "AppDelegate.h"

#include "System/AppLog.h"
#include "AppMenus.h"
#include "DesktopMediaControls.h"
#include "DesktopWorkspace.h"
#include "Equalizer/EqualizerView.h"
#include "FileInfoPanel.h"
#include "MainWindow/MainWindowBinding.h"
#include "MainWindow/MainWindowView.h"
#include "MainWindow/PlayerView.h"
#include "PlayerModel/PlayerModel.h"
#include "QuitController.h"
#include "PlayerModel/PlaylistModel.h"
#include "Playlist/PlaylistView.h"
#include "Playlist/PlaylistListInputView.h"
#include "Playlist/PlaylistResizeView.h"
#include "Playlist/PlaylistWindowOverlays.h"
#include "Shell/Updates/UpdateCommands.h"
#include "Updates/Updater.h"
#include "LocalPlayback/QueueAutosaver.h"
#include "Controllers/SendspinController.h"
#include "SkinBrowser/DefaultSkinsFolder.h"
#include "LibraryBrowser/FirstRunPolicy.h"
#include "Controllers/SkinLibraryModel.h"
#include "SkinWidgets/SkinViewEnvironment.h"
#include "Shell/Welcome/WelcomeWindowController.h"
#include "Window/QtDockingDesktop.h"
#include "Window/SkinWindow.h"
#include "Window/SkinWindowController.h"
#include "Window/WindowDockingCoordinator.h"
#include "WindowRegistry.h"
// Skins window
#include "SkinsWindow/SkinBrowserWindowView.h"
// Library window
#include "LibraryWindow/LibraryWindowView.h"
#include "LibraryWindow/MusicAssistantSelectionState.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
// Settings window
#include "Settings/LibraryDiscoveryBanner.h"
#include "Settings/SettingsView.h"

#include "AudioCore/NowPlaying/MprisNowPlayingCenter.h"
#include "Support/Defaults.h"
#include "WindowDocking/WindowLayoutStore.h"

#include <QApplication>
#include <QPointer>
#include <QUrl>

namespace Tavlen {

AppDelegate::AppDelegate(ModelFactory makeModel, std::function<void()> terminate,
                         std::function<WelcomeModels(PlayerModel&)> welcomeModels, QObject* parent)
    : QObject(parent), model_(makeModel()),
      welcomeModels_(welcomeModels ? welcomeModels(*model_) : WelcomeModels::of(*model_)),
      desktop_(std::make_unique<QtDockingDesktop>()), registry_(std::make_unique<WindowRegistry>())
{
    // The software-update wrapper, after the model; the skin's main menu reaches it too.
    updater_ = std::make_unique<Updater>(model_->defaults());
    updateCommands_ = std::make_unique<UpdateCommands>(*updater_);
    model_->setUpdateActions(PlayerModel::UpdateActions{
        .canCheck = [updater = updater_.get()] { return updater->canCheckForUpdates(); },
        .check = [updater = updater_.get()] { updater->checkNow(); },
    });
    menus_ = std::make_unique<AppMenus>(*model_, AppMenus::Actions{
        .openSettings = [this] { registry_->openSettings(); },
        .quit = [this] { quit_->requestQuit(); },
        .openLibrary = [this] { registry_->open(QStringLiteral("library")); },
        .showPlayer = [this] { player().show(nullptr); },
        .showWelcome = [this] { welcome().show(false); },
        .checkForUpdates = updateCommands_->checkForUpdates(),
        // Skins menu
        .openWindow = [this](const QString& id) { registry_->open(id); },
    });
    registry_->setMenus(menus_.get());
    // Library window: the view over the player model's library objects, with the server
    // selection's state where the model has one, and the discovery banner where the model has
    // a discovery and settings model.
    registry_->setLibraryViewFactory([this](QWidget* window) -> QWidget* {
        auto* fallback = model_->fallback();
        if (!fallback)
            return nullptr;
        const auto musicAssistant = model_->musicAssistantBackend();
        return new LibraryWindowView(*model_, *fallback,
                                     LibraryWindowView::Environment{
                                         .sources = model_->sources(),
                                         .outputPicker = model_->outputPicker(),
                                         .musicAssistantID = musicAssistant ? musicAssistant->sourceID() : QString(),
                                         .musicAssistantSelection = selectionState(window),
                                         .makeDiscoveryBanner = discoveryBannerFactory(),
                                         .openSettings = [this] { registry_->openSettings(); },
                                     },
                                     window);
    });
    // Settings window: the four tabs over the player model's objects and the updater.
    registry_->setSettingsViewFactory([this](QWidget* window) -> QWidget* {
        return new SettingsView(SettingsEnvironment::of(*model_, *updater_), window);
    });
    // Skins window: the view over the player model's skin models.
    registry_->setSkinsViewFactory([this](QWidget* window) -> QWidget* {
        return new SkinBrowserWindowView(
            *model_, SkinBrowserWindowView::Environment{.openSettings = [this] { registry_->openSettings(); }}, window);
    });
    quit_ = std::make_unique<QuitController>(QuitController::Steps{
        .stopPlayback = [this] { return model_->stopPlaybackForQuit(); },
        .willTerminate = [this] { willTerminate(); },
        .terminate = std::move(terminate),
    });
    if (auto* workspace = dynamic_cast<DesktopWorkspace*>(&model_->workspace())) {
        connect(workspace, &DesktopWorkspace::terminateRequested, this, [this] { quit_->requestQuit(); });
        connect(workspace, &DesktopWorkspace::libraryWindowRequested, this,
                [this] { registry_->open(QStringLiteral("library")); });
    }
    // The desktop's media controls: Raise brings the player back as a reopen does.
    if (AudioCore::MprisNowPlayingCenter* centre = model_->nowPlayingCenter())
        DesktopMediaControls::connect(*centre, *model_, *this, [this] { reopen(); });
    connect(&FileInfoPanel::shared(), &FileInfoPanel::windowCreated, this,
            [this](QWidget& panel) { menus_->addActionsTo(panel); });
}

AppDelegate::~AppDelegate() = default;

// Settings window: the library window's discovery banner over the model's discovery and Music
// Assistant settings; none where the model has either missing.
std::function<QWidget*(QWidget*)> AppDelegate::discoveryBannerFactory()
{
    auto* discovery = model_->musicAssistantDiscovery();
    const auto settings = model_->musicAssistantSettings();
    if (!discovery || !settings)
        return {};
    return [this, discovery, settings](QWidget* parent) -> QWidget* {
        return new LibraryDiscoveryBanner(*discovery, *settings, [this] { registry_->openSettings(); }, parent);
    };
}

// The library window's view of the server selection, following the model's selection
// controller for as long as the window lives; nothing chosen where the model has none.
MusicAssistantSelectionState* AppDelegate::selectionState(QWidget* window) const
{
    auto* state = new MusicAssistantSelectionState(window);
    auto* selection = model_->musicAssistantSelection();
    if (!selection)
        return state;
    // Called now and through the connections below, which end with the controller.
    const auto update = [state, selection] {
        state->setHasCurrent(selection->current().has_value());
        state->setLibraryName(selection->libraryName());
    };
    update();
    QObject::connect(selection, &MusicAssistantKit::MusicAssistantSelectionController::currentChanged, state, update);
    QObject::connect(selection, &MusicAssistantKit::MusicAssistantSelectionController::libraryNameChanged, state,
                     update);
    return state;
}

// MARK: Windows built on first use

WelcomeWindowController& AppDelegate::welcome()
{
    if (!welcome_) {
        Support::Defaults& defaults = model_->defaults();
        welcome_ = std::make_unique<WelcomeWindowController>(
            *model_, welcomeModels_, *registry_, defaults, [&defaults] {
                defaults.set(LibraryBrowser::FirstRunPolicy::defaultsKey(),
                             qint64(LibraryBrowser::FirstRunPolicy::currentVersion));
            });
        connect(welcome_.get(), &WelcomeWindowController::windowCreated, this,
                [this](QWidget& window) { menus_->addActionsTo(window); });
        welcome_->playerFrame = [this] {
            QRect frame;
            for (const SkinWindowController* controller : {player_.get(), equalizer_.get(), playlist_.get()}) {
                if (controller && controller->window().isVisible())
                    frame |= controller->window().frameGeometry();
            }
            return frame;
        };
    }
    return *welcome_;
}

WindowDockingCoordinator& AppDelegate::docking()
{
    if (!docking_) {
        docking_ = std::make_unique<WindowDockingCoordinator>(
            model_->windowState(),
            WindowDocking::WindowLayoutStore(model_->defaults(), WindowDocking::WindowLayoutStore::defaultKey()),
            *desktop_, model_->defaults());
    }
    return *docking_;
}

namespace {

SkinViewEnvironment appDelegateEnvironment(PlayerModel& model, SkinWindowController& host, WindowRegistry& registry)
{
    const QPointer<WindowRegistry> registryPointer(&registry);
    return SkinViewEnvironment{
        .model = model,
        .controller = &host,
        .visualizer = &model.visualizer(),
        .clock = model.clock(),
        .sleeper = model.sleeper(),
        .wallClock = model.wallClock(),
        .openWindow = [registryPointer](const QString& id) {
            if (registryPointer)
                registryPointer->open(id);
        },
        .showFileInfo = [](const AudioCore::TrackInfo& info) { FileInfoPanel::shared().show(info); },
        .beep = [] { QApplication::beep(); },
    };
}

} // namespace

SkinWindowController& AppDelegate::player()
{
    if (!player_) {
        player_ = std::make_unique<SkinWindowController>(
            SkinWindowKind::main(), model_->windowState(),
            [this](SkinWindowController& host) -> QWidget* {
                return MainWindowBinding::makePlayerView(appDelegateEnvironment(*model_, host, *registry_));
            },
            *desktop_, model_->sleeper());
        prepare(*player_);
    }
    return *player_;
}

SkinWindowController& AppDelegate::equalizer()
{
    if (!equalizer_) {
        equalizer_ = std::make_unique<SkinWindowController>(
            SkinWindowKind::equalizer(), model_->windowState(),
            [this](SkinWindowController& host) -> QWidget* {
                return new EqualizerView(appDelegateEnvironment(*model_, host, *registry_));
            },
            *desktop_, model_->sleeper());
        connect(equalizer_.get(), &SkinWindowController::closed, this, [this] { model_->setEQWindowOpen(false); });
        prepare(*equalizer_);
    }
    return *equalizer_;
}

SkinWindowController& AppDelegate::playlist()
{
    if (!playlist_) {
        WindowState& state = model_->windowState();
        playlist_ = std::make_unique<SkinWindowController>(
            SkinWindowKind::playlist(state.playlistSteps()), state,
            [this](SkinWindowController& host) -> QWidget* {
                // Playlist window views: the skin-drawn root view.
                return new PlaylistView(appDelegateEnvironment(*model_, host, *registry_));
            },
            *desktop_, model_->sleeper(), PlaylistWindowOverlays::factory(model_->playlist()));
        connect(playlist_.get(), &SkinWindowController::closed, this, [this] { model_->setPlaylistWindowOpen(false); });
        prepare(*playlist_);
    }
    return *playlist_;
}

void AppDelegate::prepare(SkinWindowController& controller)
{
    controller.setApplicationMenus(menus_->menus());
    menus_->addActionsTo(controller.window());
}

// MARK: Launch

void AppDelegate::launch()
{
    // 1. The update actions join when the software-update wrapper is wired.
    // 2.
    decision_ = LibraryBrowser::FirstRunPolicy::decide(PlayerModel::firstRunState(model_->defaults()));
    // 3. A failure is logged by the skin library and otherwise ignored.
    if (SkinLibraryModel* library = welcomeModels_.skinLibrary)
        library->applyDefaultFolderIfNeeded();
    // 4.
    WindowDockingCoordinator& coordinator = docking();
    coordinator.registerController(player());
    coordinator.registerController(equalizer());
    coordinator.registerController(playlist());
    // 5.–8.
    coordinator.restoreOrDefaultLayout();
    player().show(nullptr);
    observeEQWindow();
    observePlaylistWindow();
    coordinator.ensureOnScreen();
    // 9.
    welcome();
    QMetaObject::invokeMethod(this, &AppDelegate::finishLaunch, Qt::QueuedConnection);
}

void AppDelegate::finishLaunch()
{
    const QList<QWidget*> skinned = {&player().window(), &equalizer().window(), &playlist().window()};
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (skinned.contains(window))
            continue;
        const QString id = window->objectName();
        if (id.startsWith(QStringLiteral("library")) || id.startsWith(QStringLiteral("skins")))
            window->close();
    }
    switch (decision_) {
    case LibraryBrowser::FirstRunDecision::skip:
        break;
    case LibraryBrowser::FirstRunDecision::markCompleted:
        model_->defaults().set(LibraryBrowser::FirstRunPolicy::defaultsKey(),
                               qint64(LibraryBrowser::FirstRunPolicy::currentVersion));
        break;
    case LibraryBrowser::FirstRunDecision::welcome: {
        SkinLibraryModel* library = welcomeModels_.skinLibrary;
        const std::optional<QUrl> folder = library ? library->folderURL() : std::nullopt;
        welcome().show(folder ? SkinBrowser::DefaultSkinsFolder::hasNoSkins(folder->toLocalFile()) : false);
        break;
    }
    }
    Q_EMIT launchFinished();
}

// MARK: Following the open flags

void AppDelegate::observeEQWindow()
{
    connect(model_.get(), &PlayerModel::isEQWindowOpenChanged, this, [this] {
        if (eqFollowPending_)
            return;
        eqFollowPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                eqFollowPending_ = false;
                followEQWindow();
            },
            Qt::QueuedConnection);
    });
    followEQWindow();
}

void AppDelegate::observePlaylistWindow()
{
    connect(model_.get(), &PlayerModel::isPlaylistWindowOpenChanged, this, [this] {
        if (playlistFollowPending_)
            return;
        playlistFollowPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                playlistFollowPending_ = false;
                followPlaylistWindow();
            },
            Qt::QueuedConnection);
    });
    followPlaylistWindow();
}

void AppDelegate::followEQWindow()
{
    if (model_->isEQWindowOpen())
        equalizer().show(&player().window());
    else if (equalizer().window().isVisible())
        equalizer().hide();
}

void AppDelegate::followPlaylistWindow()
{
    if (model_->isPlaylistWindowOpen())
        showPlaylist();
    else if (playlist().window().isVisible())
        playlist().hide();
}

void AppDelegate::showPlaylist()
{
    QWidget& below = equalizer().window().isVisible() ? static_cast<QWidget&>(equalizer().window())
                                                      : static_cast<QWidget&>(player().window());
    playlist().show(&below);
}

// MARK: Open, reopen, quit

void AppDelegate::open(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    model_->open(urls, false);
    player().show(nullptr);
}

void AppDelegate::reopen()
{
    player().show(nullptr);
    if (model_->isEQWindowOpen())
        equalizer().show(&player().window());
    if (model_->isPlaylistWindowOpen())
        showPlaylist();
}

void AppDelegate::willTerminate()
{
    if (docking_)
        docking_->layoutDidChange();
    if (LocalPlayback::QueueAutosaver* autosaver = model_->queueAutosaver())
        autosaver->flush();
    if (SendspinController* sendspin = model_->sendspinController())
        sendspin->shutdown();
    // Last: the settings the steps above changed, with any still waiting for their write.
    model_->defaults().flush();
}

} // namespace Tavlen
