// The application's one observable state object: what the skinned windows show (volume, balance,
// time mode, the transient notice, the slider texts), the preferences behind them, and the actions
// that turn window, menu and media-key input into transport commands on the output the user
// addresses. It holds the objects the windows reach through it: the window flags (WindowState),
// the outputs (OutputsController: selection, following, one owner of playback, server changes),
// the equalizer's actions (EqualizerController) and the playlist window's model.
//
// Its code is split by concern: PlayerModel.cpp (state, preferences, notices, the command stream
// and failure notices), PlayerModelStatus.cpp (time display, marquee, placeholder, track info,
// HTML playlist), PlayerModelFavorites.cpp (favourite marks), PlayerModelFiles.cpp (opening,
// import, skin loading), PlayerModelMainMenu.cpp (main menu, hotkeys), PlayerModelPlaylistFiles.cpp
// and PlayerModelQueueSave.cpp (playlist and queue files), PlayerModelPlaylistActions.cpp (adding
// to server playlists), PlayerModelWindowState.cpp (what the window state mirrors),
// PlayerModelReactions.cpp (the hooks installed on the collaborators at construction) and
// PlayerModelLaunch.cpp (construction and launch).
//
// Command stream: every transport action becomes a (command, output) pair pushed into an
// unbounded channel, paired with the selected output at the moment of the action. One consumer task
// takes the pairs in order, asks the router for the backend of the output and awaits its
// transport call before it takes the next: one command in flight, strict order. A failure
// becomes a notice (showBackendFailure), except a balance change a remote output refuses as
// unsupported(remoteOutputs), which is dropped.
//
//   idle ──push──▶ in flight (backend.transport awaited) ──answer/error──▶ idle | next pair
//   any ──model destroyed──▶ channel finished ──▶ consumer ends on its next turn
//
// Notice: none ──post(n)──▶ shown(n) ──post(m)──▶ shown(m) ──shownAt(m) + 3 s──▶ none. Each post
// restarts the expiry timer; a timer clears only the notice it was armed for.
//
// Threads: main thread only. Tasks the model starts hold it by QPointer and check it after every
// await.
#pragma once

#include "AudioCore/Import/PlaylistFile.h"
#include "AudioCore/StatusNotice.h"
#include "AudioCore/TrackInfo.h"
#include "LibraryBrowser/ThisMacFeed.h"
#include "LocalPlayback/LocalPlaybackStack.h"
#include "MusicBackendKit/LibraryPlaylist.h"
#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/NowPlaying.h"
#include "MusicBackendKit/OutputDevice.h"
#include "MusicBackendKit/TransportCommand.h"
#include "SkinKit/Display/MainWindowStatus.h"
#include "SkinKit/Display/TimeMode.h"
#include "SkinKit/Menus/MainMenuCommand.h"
#include "SkinKit/Menus/MainMenuState.h"
#include "SkinKit/Menus/WinampHotkey.h"
#include "SkinKit/Skin.h"
#include "Support/Channel.h"
#include "Support/ClockTimer.h"
#include "Support/LatestOnly.h"
#include "Support/SharedCompletion.h"
#include "MainWindowBase.h"
#include "SkinsSource.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace AudioCore {
class EQState;
class NowPlayingBridge;
class Player;
struct EQPreset;
struct PlaybackFailure;
struct Track;
}
namespace MusicBackendKit {
class MusicBackend;
}
namespace LibraryBrowser {
class LibraryBrowserModel;
class LibraryFallbackController;
class LibrarySourceController;
class OutputPickerModel;
class PlaybackRouter;
class ThisMacFeedState;
struct FirstRunState;
}
namespace MusicAssistantKit {
class MusicAssistantBackend;
class MusicAssistantSelectionController;
}
namespace Support {
class Clock;
class Defaults;
class Sleeper;
}

namespace Tavlen {

class EqualizerController;
class OutputsController;
class PanelService;
class PlaylistModel;
class SendspinController;
class SkinBrowsers;
class SkinLibraryModel;
class SoftwareUpdater;
class VisualizerModel;
class WindowState;
class Workspace;

class PlayerModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPickingPlaylist READ isPickingPlaylist WRITE setPickingPlaylist NOTIFY
                   isPickingPlaylistChanged)
    Q_PROPERTY(float volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(float balance READ balance NOTIFY balanceChanged)

public:
    using Date = std::chrono::system_clock::time_point;
    using WallClock = std::function<Date()>;

    // Which slider is being dragged.
    struct SliderFocus {
        enum class Kind { position, equalizer, volume, balance };
        Kind kind = Kind::volume;
        double fraction = 0;          // position: 0…1 under the pointer
        std::optional<int> band;      // equalizer: 0…9, none for the preamp

        static SliderFocus position(double fraction) { return {Kind::position, fraction, std::nullopt}; }
        static SliderFocus equalizer(std::optional<int> band) { return {Kind::equalizer, 0, band}; }
        static SliderFocus volume() { return {Kind::volume, 0, std::nullopt}; }
        static SliderFocus balance() { return {Kind::balance, 0, std::nullopt}; }

        friend bool operator==(const SliderFocus&, const SliderFocus&) = default;
    };

    // What the model is built from. The stack, the selection and the Sendspin controller belong
    // to the builder and outlive the model; the model shares the rest for its life, and a test
    // keeps its own handles to the fakes.
    struct Dependencies {
        LocalPlayback::LocalPlaybackStack& localPlayback;  // its player must be set
        std::shared_ptr<AudioCore::NowPlayingBridge> nowPlayingBridge;  // over the stack's player
        std::shared_ptr<LibraryBrowser::ThisMacFeedState> feedState;
        std::shared_ptr<LibraryBrowser::PlaybackRouter> router;
        std::shared_ptr<VisualizerModel> visualizer;
        std::shared_ptr<LibraryBrowser::LibrarySourceController> librarySources;
        std::shared_ptr<PanelService> panels;
        std::shared_ptr<Workspace> workspace;
        Support::Clock& clock;       // steady: notice instants
        Support::Sleeper& sleeper;   // steady: notice expiry, waits
        WallClock wallClock;         // dates of now playing and the time display
        Support::Defaults& defaults;
        QString temporaryFolder;     // per user, private: the HTML playlist goes here
        std::shared_ptr<SkinLibraryModel> skinLibrary;
        // The Skins window's grid models; the main menu steps through the library grid's skins.
        SkinBrowsers& skinBrowsers;
        std::shared_ptr<LibraryBrowser::LibraryFallbackController> fallback;
        std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> musicAssistant;
        std::shared_ptr<LibraryBrowser::OutputPickerModel> outputPicker;
        // Chooses the Music Assistant server in use; started at launch.
        MusicAssistantKit::MusicAssistantSelectionController& serverSelection;
        // The saved queue was unreadable and set aside before the launch: the launch says so once.
        bool savedQueueSetAside = false;
        // Whether a verified Music Assistant server is stored; the launch connects only then.
        std::function<bool()> hasVerifiedServer;
        // Follows the server's Sendspin endpoint; started at launch. None where a test drives
        // the Sendspin player itself.
        SendspinController* sendspinController = nullptr;
    };

    // Reads the preferences, then runs the launch (PlayerModelLaunch.cpp): installs the Now
    // Playing bridge and the reactions, restores the stored volume and balance, applies the stored
    // equalizer, starts the command consumer, the visualizer and the fallback, loads the last skin.
    explicit PlayerModel(Dependencies dependencies, QObject* parent = nullptr);
    // Finishes the command stream, so the consumer ends on its next turn.
    ~PlayerModel() override;

    // Collaborators.
    AudioCore::Player& player() const;
    LibraryBrowser::ThisMacFeedState& feedState() const { return *feedState_; }
    // The active library's browser model, as it is now; null without one.
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library() const;
    // Playlist window model: the application's one, over the player and the defaults store. Its
    // outputChanged() is called whenever the selected output or This Mac's feed changes.
    PlaylistModel& playlist() const { return *playlist_; }
    // Output selection, following, one owner of playback and server changes.
    OutputsController& outputs() const { return *outputs_; }
    // The visualizer the main window and its shade strip show.
    VisualizerModel& visualizer() const { return *visualizer_; }

    // State ---------------------------------------------------------------------------------
    const std::optional<SkinKit::Skin>& skin() const { return skin_; }
    void setSkin(std::optional<SkinKit::Skin> skin);
    const std::optional<MainWindowBase>& mainWindowBase() const { return mainWindowBase_; }
    const std::optional<QString>& skinName() const { return skinName_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<QString> message);
    const std::optional<AudioCore::StatusNotice>& notice() const { return notice_; }
    void setNotice(std::optional<AudioCore::StatusNotice> notice);
    std::optional<SkinsSource> pendingSkinsSource() const { return pendingSkinsSource_; }
    void setPendingSkinsSource(std::optional<SkinsSource> source);
    bool isPickingPlaylist() const { return isPickingPlaylist_; }
    void setPickingPlaylist(bool on);
    const std::optional<QString>& marqueeOverride() const { return marqueeOverride_; }
    void setMarqueeOverride(std::optional<QString> text);
    const std::optional<SliderFocus>& sliderFocus() const { return sliderFocus_; }
    void setSliderFocus(std::optional<SliderFocus> focus);
    float volume() const { return volume_; }
    void assignVolume(float volume);
    float balance() const { return balance_; }
    void assignBalance(float balance);
    SkinKit::TimeMode timeMode() const { return timeMode_; }

    // Player actions -----------------------------------------------------------------------------
    // Shows a notice until shownAt + 3 s, unless another is posted first.
    void post(const AudioCore::StatusNotice& notice);
    void setTimeMode(SkinKit::TimeMode mode);
    void toggleTimeMode();
    // Slider drags; NaN and infinities are ignored entirely.
    void setVolume(float volume);
    void setBalance(float balance);
    // Ask the selected output for the opposite of its shuffle or repeat state: the local
    // player's, or what the output's source last reported (unreported counts as off).
    void toggleShuffle();
    void toggleRepeat();
    // Where the position bar stands, 0…1; none while it is inactive.
    std::optional<double> positionFraction() const;
    void seek(double fraction);

    // The command stream -----------------------------------------------------------------------
    // Pairs the command with selectedOutput now and queues it; never blocks, never drops.
    void send(const MusicBackendKit::TransportCommand& command);

    // Status, marquee and track info --------------------------------------------------------------
    SkinKit::MainWindowStatus mainWindowStatus(Date at) const;
    // The notice (its text, then " - " and its detail), else the slider text, else what plays.
    QString marqueeText() const;
    // The notice (its text, then an em dash and its detail), else the skin error, else the hint.
    QString placeholderText() const;
    std::optional<Date> remoteClockAnchor() const;
    std::optional<AudioCore::TrackInfo> currentTrackInfo() const;
    void showFileInfo(const AudioCore::Track& track);
    // Writes "Tavlen Playlist.html" (0600) into the private temporary folder and opens it; when no
    // browser could be started, a notice names the page's path.
    void generateHTMLPlaylist();

    // Failure notices -----------------------------------------------------------------------------
    void showPlaybackFailure(const AudioCore::PlaybackFailure& failure);
    // Silent for Support::CancelledError.
    void showBackendFailure(std::exception_ptr error);

    // Equalizer: its sliders' steps show in the marquee, its file failures as notices.
    EqualizerController& equalizer() const { return *equalizer_; }

    // Favourites -----------------------------------------------------------------------------------
    // The values of the map (the callers' last known marks) are not used.
    void setFavorite(const QHash<MusicBackendKit::MediaID, std::optional<bool>>& items, bool favorite);
    bool canFavoriteCurrentTrack() const;
    void favoriteCurrentTrack();

    // Skin-drawn views (PlayerModelViews.cpp) -------------------------------------------------------
    // The end of a slider drag, released or cut off: sliderFocus none, then marqueeOverride none,
    // each written only when set.
    void endSliderDrag();

    // Opening files and skins -----------------------------------------------------------------------
    // File URLs: the first ".wsz" (any case) loads as the skin, later ones are ignored; every other
    // item goes to the import, in order (a URL that is no local file is left out). True when the
    // list held a skin or any other item.
    bool open(const QList<QUrl>& urls, bool replace);
    void openFiles(bool replace);
    // Refused, without a panel, unless the selection is This Mac alone.
    void openFolder();
    void openSkin();
    // Imports local paths into the local queue: gated before and after the load, skipped notice,
    // feed back to local, the others stopped, then clear, enqueue and play by the replace rules.
    void importLocalFiles(const QStringList& paths, bool replace);
    // Parses and renders the archive on a worker; only the newest request is applied.
    void loadSkin(const QString& path);
    // Posts a notice shown now.
    void postNow(QString text, std::optional<QString> detail = std::nullopt);

    // Skins ---------------------------------------------------------------------------------------
    // The Skins window's grid models and the application's skin library controller.
    SkinBrowsers& skinBrowsers() const { return skinBrowsers_; }
    SkinLibraryModel& skinLibrary() const { return *skinLibrary_; }

    // Main menu and hotkeys -----------------------------------------------------------------------
    // The application's updater, which the main menu's "Check for Updates…" reads and starts; set
    // by the app shell, it must outlive this model. None leaves the item disabled.
    void setUpdater(SoftwareUpdater* updater) { updater_ = updater; }
    SkinKit::MainMenuState mainMenuState() const;
    // Shuffle and repeat check marks: only while This Mac plays its own queue.
    bool isShuffleChecked() const;
    bool isRepeatChecked() const;
    void perform(SkinKit::MainMenuCommand command);
    void perform(SkinKit::WinampHotkey hotkey);
    // One volume step (0.01) up or down, sent without marquee text or slider focus.
    void nudgeVolume(bool up);
    // A volume set from outside the sliders (the desktop's media controls), clamped to 0…1 and
    // sent like a step; NaN and infinities are ignored.
    void sendVolume(float volume);

    // Playlist files ------------------------------------------------------------------------------
    // Replaces the local queue with a playlist file's tracks (gated).
    void loadPlaylistFile();
    // Writes the local queue as M3U8, M3U or PLS, atomically.
    void savePlaylistFile();
    // Picks server playlists, opens a playlist file, or refuses, by where the queue lives.
    void loadList();
    // Saves the selected output's queue as a server playlist, as a playlist file, or refuses.
    void saveQueue();
    // The queue can be saved or loaded here (its target is not refused).
    bool canSaveQueue() const;
    // Writes a server playlist's M3U text to a chosen ".m3u8" file.
    void exportLibraryPlaylist(const MusicBackendKit::LibraryPlaylist& playlist);
    // Creates a server playlist from a chosen M3U or M3U8 file.
    void importLibraryPlaylist();

    // App shell ----------------------------------------------------------------------------------
    // The windows' flags (scale, shades, always on top, open windows) and what the skinned window
    // controllers and the docking coordinator read and drive; it lives as long as the model.
    WindowState& windowState() const { return *windowState_; }
    // The collaborators the shell builds its windows over.
    Support::Defaults& defaults() const { return defaults_; }
    Workspace& workspace() const { return *workspace_; }


    // Launch (PlayerModelLaunch.cpp) -------------------------------------------------------------

    // Library window: adding to playlists (Browser/PlayerModelPlaylistActions.cpp) ---------------
    // Adds the items to the playlist through the playlists model of the library active now, in a
    // task that holds that library's browser model until it ends; posts the outcome's text as a
    // notice (nothing once this model is gone). Returns at once.
    void addToPlaylist(QList<MusicBackendKit::MediaID> items, MusicBackendKit::LibraryPlaylist playlist);
    // Creates the playlist and adds the items the same way; posts the text that comes back (the
    // add notice or the failure), nothing after creating without items. Returns at once.
    void createPlaylist(QString name, QList<MusicBackendKit::MediaID> items);

Q_SIGNALS:
    void skinChanged();
    void mainWindowBaseChanged();
    void skinNameChanged();
    void errorMessageChanged();
    void noticeChanged();
    void pendingSkinsSourceChanged();
    void isPickingPlaylistChanged();
    void marqueeOverrideChanged();
    void sliderFocusChanged();
    void volumeChanged();
    void balanceChanged();
    void timeModeChanged();
    // The active library: library() and its browser model answer the new one.
    void libraryChanged();

private:
    struct CommandPair {
        MusicBackendKit::TransportCommand command;
        MusicBackendKit::OutputDevice::ID output;
    };

    void setMainWindowBase(std::optional<MainWindowBase> base);
    void setSkinName(std::optional<QString> name);
    // "Switch the output to This Mac to play local files." unless the selection is This Mac alone.
    std::optional<QString> localFilesRefusal() const;
    static QString htmlPlaylistFileName() { return QStringLiteral("Tavlen Playlist.html"); }

    template <typename T>
    void assign(T& field, T value, void (PlayerModel::*changed)())
    {
        if (field == value)
            return;
        field = std::move(value);
        Q_EMIT (this->*changed)();
    }
    void assignTimeMode(SkinKit::TimeMode mode);
    void readPreferences();
    // This computer's volume and balance are kept under "volume" (0…1) and "balance" (−1…+1),
    // written at each change while This Mac is the selected output; a remote output's levels are
    // not stored. The launch hands stored levels that are numbers in range to the local player.
    void rememberVolume(float volume);
    void rememberBalance(float balance);
    void restoreStoredLevels();
    AudioCore::StatusNotice noticeNow(QString text, std::optional<QString> detail) const;

    static QCoro::Task<void> consumeCommands(Support::Channel<CommandPair> channel, QPointer<PlayerModel> model);
    static QCoro::Task<void> runSetFavorite(QPointer<PlayerModel> model,
                                            std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library,
                                            MusicBackendKit::MediaID item, bool favorite);
    static QCoro::Task<void> runFavoriteCurrentTrack(QPointer<PlayerModel> model,
                                                     std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                                     MusicBackendKit::OutputDevice::ID output);

    // Skins: loading, the two skin grids, and the reactions the launch installs.
    struct LoadedSkin {
        SkinKit::Skin skin;
        std::optional<MainWindowBase> base;
    };
    static LoadedSkin readSkin(const QString& path);
    void applyLoadedSkin(const QString& path, LoadedSkin loaded);
    void applySkinFailure(const QString& path, const QString& description);
    void seekStep(bool forward);
    // The reactions, each installed by the launch at its own step.
    void installPlayerReaction();
    void installPlaylistReactions();
    void installSkinReactions();
    void installFallbackReaction();
    static QCoro::Task<void> runLoadSkin(QPointer<PlayerModel> model, QString path, Support::LatestOnly::Ticket ticket);
    static QCoro::Task<void> runImport(QPointer<PlayerModel> model, QStringList paths, bool replace);
    static QCoro::Task<void> runOpenPanel(QPointer<PlayerModel> model, std::shared_ptr<PanelService> panels,
                                          int purpose, bool replace);
    std::shared_ptr<SkinLibraryModel> skinLibrary_;
    SkinBrowsers& skinBrowsers_;
    Support::LatestOnly skinLoads_;
    SoftwareUpdater* updater_ = nullptr;
    std::shared_ptr<LibraryBrowser::LibraryFallbackController> fallback_;

    // Collaborators; the stack belongs to the builder and outlives the model.
    LocalPlayback::LocalPlaybackStack& localPlayback_;
    std::shared_ptr<AudioCore::NowPlayingBridge> nowPlayingBridge_;
    std::shared_ptr<LibraryBrowser::ThisMacFeedState> feedState_;
    std::shared_ptr<LibraryBrowser::PlaybackRouter> router_;
    std::shared_ptr<VisualizerModel> visualizer_;
    std::shared_ptr<LibraryBrowser::LibrarySourceController> librarySources_;
    std::shared_ptr<PanelService> panels_;
    std::shared_ptr<Workspace> workspace_;
    Support::Clock& clock_;
    Support::Sleeper& sleeper_;
    WallClock wallClock_;
    Support::Defaults& defaults_;
    QString temporaryFolder_;
    // Playlist window model: after the local playback stack, so it goes before the player.
    std::unique_ptr<PlaylistModel> playlist_;
    // The outputs' controller: after the playlist model, whose remote queue it follows.
    std::unique_ptr<OutputsController> outputs_;
    std::unique_ptr<EqualizerController> equalizer_;

    // Observable state.
    std::optional<SkinKit::Skin> skin_;
    std::optional<MainWindowBase> mainWindowBase_;
    std::optional<QString> skinName_;
    std::optional<QString> errorMessage_;
    std::optional<AudioCore::StatusNotice> notice_;
    std::optional<SkinsSource> pendingSkinsSource_;
    bool isPickingPlaylist_ = false;
    std::optional<QString> marqueeOverride_;
    std::optional<SliderFocus> sliderFocus_;
    float volume_ = 1.0f;
    float balance_ = 0.0f;
    SkinKit::TimeMode timeMode_ = SkinKit::TimeMode::elapsed;
    // The windows' flags, read from the preferences at construction, and the mirror of the skin
    // and the playlist steps they show, kept current with the requests followed
    // (PlayerModelWindowState.cpp).
    void connectWindowState();
    std::unique_ptr<WindowState> windowState_;

    // Not observed.
    Support::ClockTimer noticeTimer_;
    std::optional<Support::ChannelSender<CommandPair>> commandStream_;

    // Launch.
    void launch();
    void startVisualizer();
    void loadLastSkin();
    bool savedQueueSetAside_ = false;
    std::function<bool()> hasVerifiedServer_;
    QPointer<MusicAssistantKit::MusicAssistantSelectionController> serverSelection_;
    SendspinController* sendspinController_ = nullptr;
};

} // namespace Tavlen
