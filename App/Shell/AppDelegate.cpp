/*
 * Wires the application shell. The constructor builds the menus, the factories for the registry's
 * library, settings and skins windows, the quit controller and the window placer. The three
 * skinned window controllers, the welcome controller and the docking coordinator are built lazily
 * by their accessors, so launch's call order decides when each exists. launch runs its steps
 * synchronously and then queues finishLaunch. Changes to the equalizer and playlist open flags are
 * folded into one queued follow call per turn. willTerminate flushes the saved state before the
 * quit controller ends the loop.
 */
#include "AppDelegate.h"

#include "Controllers/OutputsController.h"
#include "System/AppLog.h"
#include "AppMenus.h"
#include "AppServices.h"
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
#include "PlayerModel/WindowState.h"
#include "Playlist/PlaylistView.h"
#include "Playlist/PlaylistListInputView.h"
#include "Playlist/PlaylistResizeView.h"
#include "Playlist/PlaylistWindowOverlays.h"
#include "Shell/Updates/UpdateCommands.h"
#include "LocalPlayback/QueueAutosaver.h"
#include "Controllers/SendspinController.h"
#include "SkinBrowser/DefaultSkinsFolder.h"
#include "LibraryBrowser/FirstRunPolicy.h"
#include "Support/SystemClock.h"
#include "FolderBackendKit/FolderBackend.h"
#include "Controllers/SkinLibraryModel.h"
#include "SkinWidgets/SkinViewEnvironment.h"
#include "Shell/Welcome/WelcomeWindowController.h"
#include "Widgets/MenuMnemonicsWatcher.h"
#include "Window/QtDockingDesktop.h"
#include "Window/SkinWindow.h"
#include "Window/SkinWindowController.h"
#include "Window/WindowDockingCoordinator.h"
#include "WindowPlacer.h"
#include "WindowRegistry.h"
#include "SkinsWindow/SkinBrowserWindowView.h"
#include "LibraryWindow/ChooseLibraryFolder.h"
#include "LibraryWindow/LibraryWindowView.h"
#include "LibraryWindow/MusicAssistantSelectionState.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "FolderBackendKit/FolderSettingsModel.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "Settings/LibraryDiscoveryBanner.h"
#include "Settings/SettingsView.h"
#include "Widgets/QtPanelService.h"

#include "AudioCore/NowPlaying/MprisNowPlayingCenter.h"
#include "Support/Defaults.h"
#include "WindowDocking/WindowLayoutStore.h"

#include <QApplication>
#include <QPointer>
#include <QUrl>

namespace Tavlen {

// Every pointer points into `services`, which must outlive the delegate. Clock and sleeper are the
// same shared system clock object, and wallClock reads the system time on each call.
AppDelegate::Services AppDelegate::Services::of(AppServices& services)
{
    return Services{
        .model = services.model(),
        .clock = Support::SystemClock::shared(),
        .sleeper = Support::SystemClock::shared(),
        .wallClock = [] { return std::chrono::system_clock::now(); },
        .welcome = WelcomeModels::of(services),
        .panels = &services.panels(),
        .sources = &services.sources(),
        .fallback = &services.fallback(),
        .outputPicker = &services.outputPicker(),
        .musicAssistantID = services.musicAssistant().sourceID(),
        .folderSettings = &services.folderSettings(),
        .musicAssistantSettings = &services.musicAssistantSettings(),
        .selection = &services.selection(),
        .discovery = &services.discovery(),
        .sendspinController = &services.sendspinController(),
        .nowPlayingCenter = &services.nowPlayingCenter(),
        .queueAutosaver = services.queueAutosaver(),
        .workspace = &services.workspace(),
        .updater = &services.updater(),
    };
}

// model_ is set from services_.model, which is valid because services_ is declared, and so
// initialised, before it.
AppDelegate::AppDelegate(Services services, std::function<void()> terminate, QObject* parent)
    : QObject(parent), services_(std::move(services)), model_(&services_.model),
      desktop_(std::make_unique<QtDockingDesktop>()), registry_(std::make_unique<WindowRegistry>())
{
    // Every menu of the application, whoever builds it, gets its mnemonics as it opens.
    new MenuMnemonicsWatcher(this);
    // The updater's menu item, where there is an updater.
    if (services_.updater)
        updateCommands_ = std::make_unique<UpdateCommands>(*services_.updater);
    // The action lambdas dereference registry_ and quit_ only when they run. quit_ is assigned
    // further down, so the quit action is valid only once the constructor has finished.
    // updateCommands_ must exist before this line because the check action is taken from it.
    menus_ = std::make_unique<AppMenus>(*model_, AppMenus::Actions{
        .openSettings = [this] { registry_->openSettings(); },
        .quit = [this] { quit_->requestQuit(); },
        .openLibrary = [this] { registry_->open(QStringLiteral("library")); },
        .showPlayer = [this] { player().show(nullptr); },
        .showWelcome = [this] { welcome().show(false); },
        .checkForUpdates = updateCommands_ ? updateCommands_->checkForUpdates() : nullptr,
        .openWindow = [this](const QString& id) { registry_->open(id); },
    });
    registry_->setMenus(menus_.get());
    // Library window: the view over the library objects, with the server selection's state where
    // there is a selection, and the discovery banner where there are a discovery and a settings
    // model.
    registry_->setLibraryViewFactory([this](QWidget* window) -> QWidget* {
        // Without a fallback controller there is no library view; the factory returns null.
        if (!services_.fallback)
            return nullptr;
        // selectionState(window) is parented to the window, so the selection state ends with that
        // window.
        return new LibraryWindowView(*model_, *services_.fallback,
                                     LibraryWindowView::Environment{
                                         .sources = services_.sources,
                                         .outputPicker = services_.outputPicker,
                                         .musicAssistantID = services_.musicAssistantID,
                                         .musicAssistantSelection = selectionState(window),
                                         .makeDiscoveryBanner = discoveryBannerFactory(),
                                         .chooseMusicFolder = libraryFolderChooser(),
                                         .openSettings = [this] { registry_->openSettings(); },
                                     },
                                     window);
    });
    // Settings window: the four tabs over the application's objects and the updater.
    registry_->setSettingsViewFactory([this](QWidget* window) -> QWidget* {
        // Any of these pointers may be null. defaults is never null, since it comes from the
        // model.
        return new SettingsView(
            SettingsEnvironment{
                .musicAssistantSettings = services_.musicAssistantSettings,
                .musicAssistantSelection = services_.selection,
                .sendspinController = services_.sendspinController,
                .musicAssistantDiscovery = services_.discovery,
                .folderSettings = services_.folderSettings,
                .sources = services_.sources,
                .fallback = services_.fallback,
                .skinLibrary = services_.welcome.skinLibrary,
                .updater = services_.updater,
                .defaults = &model_->defaults(),
                .panels = services_.panels,
            },
            window);
    });
    // Skins window: the view over the player model's skin models.
    registry_->setSkinsViewFactory([this](QWidget* window) -> QWidget* {
        return new SkinBrowserWindowView(
            *model_, SkinBrowserWindowView::Environment{.openSettings = [this] { registry_->openSettings(); }}, window);
    });
    // willTerminate is one of the quit controller's steps, and it runs whenever a quit goes
    // through. That includes the quits from the menu, from the workspace and from closing the main
    // window.
    quit_ = std::make_unique<QuitController>(QuitController::Steps{
        .stopPlayback = [this] { return model_->outputs().stopPlaybackForQuit(); },
        .willTerminate = [this] { willTerminate(); },
        .terminate = std::move(terminate),
    });
    // The workspace is optional; without one, only the menu and the main window can ask to quit.
    if (DesktopWorkspace* workspace = services_.workspace)
        connect(workspace, &DesktopWorkspace::terminateRequested, this, [this] { quit_->requestQuit(); });
    // The desktop's media controls: Raise brings the player back as a reopen does.
    if (AudioCore::MprisNowPlayingCenter* centre = services_.nowPlayingCenter)
        DesktopMediaControls::connect(*centre, *model_, *this, [this] { reopen(); });
    // The ordinary windows open clear of the player's windows, each placed as it first shows.
    placer_ = std::make_unique<WindowPlacer>([this] {
        // The placer calls this each time it places a window, so it sees the controllers as they
        // are then. The list always has three entries, main, equalizer and playlist, with null for
        // a controller not yet built.
        QList<QWidget*> windows;
        for (SkinWindowController* controller : {player_.get(), equalizer_.get(), playlist_.get()})
            windows << (controller ? &controller->window() : nullptr);
        return windows;
    });
    connect(registry_.get(), &WindowRegistry::windowCreated, placer_.get(), &WindowPlacer::placeOnFirstShow);
    // The file info panel is a shared singleton; each window it creates gets the menu actions and
    // is placed like the registry's windows.
    connect(&FileInfoPanel::shared(), &FileInfoPanel::windowCreated, this, [this](QWidget& panel) {
        menus_->addActionsTo(panel);
        placer_->placeOnFirstShow(panel);
    });
    if (DesktopWorkspace* workspace = services_.workspace)
        connect(workspace, &DesktopWorkspace::windowCreated, placer_.get(), &WindowPlacer::placeOnFirstShow);
}

// Defaulted here, where every type held by unique_ptr is complete, rather than in the header where
// they are only declared.
AppDelegate::~AppDelegate() = default;

// The library window's discovery banner over the discovery and Music Assistant settings models;
// none where either is missing.
std::function<QWidget*(QWidget*)> AppDelegate::discoveryBannerFactory()
{
    MusicAssistantKit::MusicAssistantDiscoveryModel* discovery = services_.discovery;
    MusicAssistantKit::MusicAssistantSettingsModel* settings = services_.musicAssistantSettings;
    // The banner needs both models; with either one missing, the empty function means no banner.
    if (!discovery || !settings)
        return {};
    return [this, discovery, settings](QWidget* parent) -> QWidget* {
        return new LibraryDiscoveryBanner(*discovery, *settings, [this] { registry_->openSettings(); }, parent);
    };
}

// The library window's "Choose Music Folder…": the folder panel, the folder settings model and the
// fallback, as the welcome window chooses; nothing where a model is missing.
std::function<void()> AppDelegate::libraryFolderChooser()
{
    PanelService* panels = services_.panels;
    const QPointer<FolderBackendKit::FolderSettingsModel> folder = services_.folderSettings;
    // QPointer lets the chooser see null if the folder model or the fallback is destroyed after
    // this factory ran. The fallback may be null and is still passed on.
    const QPointer<LibraryBrowser::LibraryFallbackController> fallback = services_.fallback;
    if (!panels || !folder)
        return {};
    // The model owns defaults and outlives every window that holds this chooser.
    Support::Defaults* defaults = &model_->defaults();
    return [panels, folder, fallback, defaults] {
        // The verified-server check is a function, so it reads defaults each time the chooser
        // asks, not once when the chooser was made.
        [[maybe_unused]] QCoro::Task<void> choosing = chooseLibraryFolder(
            *panels, folder, fallback,
            [defaults] { return MusicAssistantKit::MusicAssistantServerStore::hasVerifiedServer(*defaults); });
    };
}

// The library window's view of the server selection, following the selection controller for as
// long as the window lives; nothing chosen where there is none.
MusicAssistantSelectionState* AppDelegate::selectionState(QWidget* window) const
{
    // The state exists even without a controller; its defaults then stand for nothing chosen.
    auto* state = new MusicAssistantSelectionState(window);
    MusicAssistantKit::MusicAssistantSelectionController* selection = services_.selection;
    if (!selection)
        return state;
    // Called now and through the connections below, which end with the controller.
    const auto update = [state, selection] {
        state->setHasCurrent(selection->current().has_value());
        state->setLibraryName(selection->libraryName());
    };
    // The first call fills the state now, because the signals fire only on later changes.
    update();
    // With `state` as context, the connections end when the window destroys the state, and also
    // when the controller goes.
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
        // The completion callback writes the same first-run key and version that finishLaunch's
        // markCompleted case writes.
        welcome_ = std::make_unique<WelcomeWindowController>(
            *model_, services_.welcome, *registry_, defaults, [&defaults] {
                defaults.set(LibraryBrowser::FirstRunPolicy::defaultsKey(),
                             qint64(LibraryBrowser::FirstRunPolicy::currentVersion));
            });
        // Each welcome window gets the menu actions and is placed clear of the skinned windows on
        // first show.
        connect(welcome_.get(), &WelcomeWindowController::windowCreated, this, [this](QWidget& window) {
            menus_->addActionsTo(window);
            placer_->placeOnFirstShow(window);
        });
    }
    return *welcome_;
}

WindowDockingCoordinator& AppDelegate::docking()
{
    if (!docking_) {
        // The layout store reads and writes under its default key in the model's defaults.
        docking_ = std::make_unique<WindowDockingCoordinator>(
            model_->windowState(),
            WindowDocking::WindowLayoutStore(model_->defaults(), WindowDocking::WindowLayoutStore::defaultKey()),
            *desktop_, model_->defaults());
    }
    return *docking_;
}

namespace {

SkinViewEnvironment appDelegateEnvironment(const AppDelegate::Services& services, SkinWindowController& host,
                                           WindowRegistry& registry)
{
    // A QPointer, so a view's openWindow does nothing once the registry is gone.
    const QPointer<WindowRegistry> registryPointer(&registry);
    PlayerModel& model = services.model;
    return SkinViewEnvironment{
        .model = model,
        .controller = &host,
        .visualizer = &model.visualizer(),
        .clock = services.clock,
        .sleeper = services.sleeper,
        .wallClock = services.wallClock,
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
                // The controller calls the factory with itself as host, so each view's environment
                // points back at its own controller.
                return MainWindowBinding::makePlayerView(appDelegateEnvironment(services_, host, *registry_));
            },
            *desktop_, services_.sleeper);
        // Closing the main window quits, as Ctrl+Q does, with the same saves: without a dock
        // there is no other way back to a player that has no window.
        connect(player_.get(), &SkinWindowController::closed, this, [this] { quit_->requestQuit(); });
        // prepare runs only once per controller, at creation, so the menus are attached once.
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
                return new EqualizerView(appDelegateEnvironment(services_, host, *registry_));
            },
            *desktop_, services_.sleeper);
        // Closing only clears the flag. The queued follow then sees it closed and hides the window
        // only if it is still visible.
        connect(equalizer_.get(), &SkinWindowController::closed, this, [this] { model_->windowState().setEQWindowOpen(false); });
        prepare(*equalizer_);
    }
    return *equalizer_;
}

SkinWindowController& AppDelegate::playlist()
{
    if (!playlist_) {
        WindowState& state = model_->windowState();
        // The playlist kind takes the step count current at creation; later step changes are not
        // read here.
        playlist_ = std::make_unique<SkinWindowController>(
            SkinWindowKind::playlist(state.playlistSteps()), state,
            [this](SkinWindowController& host) -> QWidget* {
                // Playlist window views: the skin-drawn root view.
                return new PlaylistView(appDelegateEnvironment(services_, host, *registry_));
            },
            *desktop_, services_.sleeper, PlaylistWindowOverlays::factory(model_->playlist()));
        connect(playlist_.get(), &SkinWindowController::closed, this, [this] { model_->windowState().setPlaylistWindowOpen(false); });
        prepare(*playlist_);
    }
    return *playlist_;
}

void AppDelegate::prepare(SkinWindowController& controller)
{
    // Each skinned window gets the shared application menus and has the menu actions added to it.
    controller.setApplicationMenus(menus_->menus());
    menus_->addActionsTo(controller.window());
}

// MARK: Launch

void AppDelegate::launch()
{
    // The first-run decision, from the facts before anything changes them.
    decision_ = LibraryBrowser::FirstRunPolicy::decide(firstRunState(model_->defaults()));
    // A failure is logged by the skin library and otherwise ignored.
    if (SkinLibraryModel* library = services_.welcome.skinLibrary)
        library->applyDefaultFolderIfNeeded();
    // Building docking first lets each controller register as soon as it is made. All three are
    // registered before the layout is restored, so the layout covers all of them.
    WindowDockingCoordinator& coordinator = docking();
    coordinator.registerController(player());
    coordinator.registerController(equalizer());
    coordinator.registerController(playlist());
    coordinator.restoreOrDefaultLayout();
    // Main is shown before the flags are followed because the equalizer and playlist are shown
    // below its window.
    player().show(nullptr);
    observeEQWindow();
    observePlaylistWindow();
    // Keeping windows on screen comes last, once every window the flags opened is shown.
    coordinator.ensureOnScreen();
    // The welcome window's controller now; closing and the decision's action after this turn.
    welcome();
    // Queued, so finishLaunch runs after the current event turn, when windows opened during these
    // steps already exist.
    QMetaObject::invokeMethod(this, &AppDelegate::finishLaunch, Qt::QueuedConnection);
}

void AppDelegate::finishLaunch()
{
    const QList<QWidget*> skinned = {&player().window(), &equalizer().window(), &playlist().window()};
    // Only windows whose object name begins with "library" or "skins" are closed. For example
    // "library" matches, while "welcome" and Settings do not. The skinned windows are skipped
    // explicitly.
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
        SkinLibraryModel* library = services_.welcome.skinLibrary;
        // No skin library or no folder gives nullopt, and the welcome window then opens with
        // false.
        const std::optional<QUrl> folder = library ? library->folderURL() : std::nullopt;
        welcome().show(folder ? SkinBrowser::DefaultSkinsFolder::hasNoSkins(folder->toLocalFile()) : false);
        break;
    }
    }
    // Emitted after every case, including skip.
    Q_EMIT launchFinished();
}

// MARK: Following the open flags

void AppDelegate::observeEQWindow()
{
    // Changes within one turn collapse into one queued call that reads the latest flag. For
    // example, open then close in the same turn makes one follow call, which sees closed.
    connect(&model_->windowState(), &WindowState::isEQWindowOpenChanged, this, [this] {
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
    // The immediate call matches the window to the flag as it stands at launch.
    followEQWindow();
}

void AppDelegate::observePlaylistWindow()
{
    connect(&model_->windowState(), &WindowState::isPlaylistWindowOpenChanged, this, [this] {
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
    // The equalizer is shown relative to the main window.
    if (model_->windowState().isEQWindowOpen())
        equalizer().show(&player().window());
    else if (equalizer().window().isVisible())
        equalizer().hide();
}

void AppDelegate::followPlaylistWindow()
{
    if (model_->windowState().isPlaylistWindowOpen())
        showPlaylist();
    else if (playlist().window().isVisible())
        playlist().hide();
}

void AppDelegate::showPlaylist()
{
    // Both branches are cast to QWidget& so the conditional has one common type.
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
    // false means the files are opened without replacing what is there, as the header's open(urls,
    // replace false) says.
    model_->open(urls, false);
    player().show(nullptr);
}

void AppDelegate::reopen()
{
    // Main comes first so the equalizer and playlist have a window to be shown below.
    player().show(nullptr);
    if (model_->windowState().isEQWindowOpen())
        equalizer().show(&player().window());
    if (model_->windowState().isPlaylistWindowOpen())
        showPlaylist();
}

void AppDelegate::willTerminate()
{
    // The layout is saved only if docking was ever built; otherwise there is nothing to save.
    if (docking_)
        docking_->layoutDidChange();
    if (LocalPlayback::QueueAutosaver* autosaver = services_.queueAutosaver)
        autosaver->flush();
    // Each optional service is closed only where it exists.
    if (SendspinController* sendspin = services_.sendspinController)
        sendspin->shutdown();
    // Last: the settings the steps above changed, with any still waiting for their write.
    model_->defaults().flush();
}

LibraryBrowser::FirstRunState AppDelegate::firstRunState(const Support::Defaults& defaults)
{
    LibraryBrowser::FirstRunState state;
    state.completedVersion =
        defaults.integerValue(LibraryBrowser::FirstRunPolicy::defaultsKey()).valueOr(0);
    // Only whether a string is stored counts here, not what it holds.
    state.hasSkinsFolder = defaults.stringValue(SkinLibraryModel::folderKey()).value().has_value();
    state.hasLastSkin = defaults.stringValue(QStringLiteral("lastSkinPath")).value().has_value();
    state.hasMusicFolder = FolderBackendKit::FolderBackend::storedFolder(defaults).has_value();
    state.hasVerifiedServer = MusicAssistantKit::MusicAssistantServerStore::hasVerifiedServer(defaults);
    return state;
}

} // namespace Tavlen
