// The application's one observable state object: what the skinned windows show (flags, scale,
// volume, balance, time mode, the transient notice, the slider texts), the preferences behind
// them, and the actions that turn window, menu and media-key input into transport commands on the
// output the user addresses.
//
// Its code is split by concern: PlayerModel.cpp (state, preferences, notices, the command stream
// and failure notices), PlayerModelStatus.cpp (time display, marquee, placeholder, track info,
// HTML playlist), PlayerModelEqualizer.cpp (equalizer sliders, presets, preset files) and
// PlayerModelFavorites.cpp (favourite marks).
// Files, skins, menus and reactions: PlayerModelFiles.cpp (opening, import, skin loading),
// PlayerModelSkinBrowsers.cpp, PlayerModelMainMenu.cpp (main menu, hotkeys), PlayerModelPlaylistFiles.cpp
// and PlayerModelQueueSave.cpp (playlist and queue files), PlayerModelReactions.cpp (the hooks
// installed on the collaborators at construction), PlayerModelOwnershipSeams.cpp (until one-owner
// playback and following land).
//
// Command stream: every transport action becomes a (command, output) pair pushed into an
// unbounded channel, paired with `selectedOutput` at the moment of the action. One consumer task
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

#include "LibraryBrowser/OutputSelection.h"
#include "LocalPlayback/LocalPlaybackStack.h"
#include "MainWindowBase.h"
#include "MusicBackendKit/LibraryPlaylist.h"
#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/NowPlaying.h"
#include "MusicBackendKit/OutputDevice.h"
#include "MusicBackendKit/TransportCommand.h"
#include "SkinKit/Display/MainWindowStatus.h"
#include "SkinKit/Display/TimeMode.h"
#include "SkinKit/Skin.h"
#include "SkinsSource.h"
#include "AudioCore/StatusNotice.h"
#include "AudioCore/TrackInfo.h"
#include "Support/Channel.h"
#include "Support/ClockTimer.h"
// Files, skins, menus and reactions
#include "AudioCore/Import/PlaylistFile.h"
#include "Ports/MuseumBrowserActions.h"
#include "Ports/SkinBrowserActions.h"
#include "SkinKit/Menus/MainMenuCommand.h"
#include "SkinKit/Menus/MainMenuState.h"
#include "SkinKit/Menus/WinampHotkey.h"
#include "Support/LatestOnly.h"
#include <QList>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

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
class PlaybackRouter;
class ThisMacFeedState;
}
namespace Support {
class Clock;
class Defaults;
class Sleeper;
}

namespace Tavlen {

class LibraryPort;
class LibrarySourcesPort;
class NowPlayingRouting;
class PanelService;
class VisualizerPort;
class Workspace;
// Files, skins, menus and reactions
class MuseumBrowserPort;
class SkinBrowserPort;
class SkinLibraryPort;
class FallbackPort;
// Playlist window model
class PlaylistModel;

class PlayerModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
    Q_PROPERTY(bool isAlwaysOnTop READ isAlwaysOnTop WRITE setAlwaysOnTop NOTIFY isAlwaysOnTopChanged)
    Q_PROPERTY(bool isDoubleSize READ isDoubleSize WRITE setDoubleSize NOTIFY isDoubleSizeChanged)
    Q_PROPERTY(bool isMainWindowShaded READ isMainWindowShaded WRITE setMainWindowShaded NOTIFY
                   isMainWindowShadedChanged)
    Q_PROPERTY(bool isEQWindowShaded READ isEQWindowShaded WRITE setEQWindowShaded NOTIFY
                   isEQWindowShadedChanged)
    Q_PROPERTY(bool isPickingPlaylist READ isPickingPlaylist WRITE setPickingPlaylist NOTIFY
                   isPickingPlaylistChanged)
    Q_PROPERTY(bool isPlaylistWindowShaded READ isPlaylistWindowShaded WRITE setPlaylistWindowShaded
                   NOTIFY isPlaylistWindowShadedChanged)
    Q_PROPERTY(float volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(float balance READ balance NOTIFY balanceChanged)
    Q_PROPERTY(bool isEQWindowOpen READ isEQWindowOpen WRITE assignEQWindowOpen NOTIFY isEQWindowOpenChanged)
    Q_PROPERTY(bool isPlaylistWindowOpen READ isPlaylistWindowOpen WRITE assignPlaylistWindowOpen NOTIFY
                   isPlaylistWindowOpenChanged)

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

    // What the model is built from. It keeps every collaborator for its life; a test keeps its
    // own handles to the fakes.
    struct Dependencies {
        LocalPlayback::LocalPlaybackStack localPlayback;  // its player must be set
        std::shared_ptr<AudioCore::NowPlayingBridge> nowPlayingBridge;  // over the stack's player
        std::shared_ptr<LibraryBrowser::ThisMacFeedState> feedState;
        std::shared_ptr<LibraryBrowser::PlaybackRouter> router;
        std::shared_ptr<VisualizerPort> visualizer;
        std::shared_ptr<LibrarySourcesPort> librarySources;
        std::shared_ptr<PanelService> panels;
        std::shared_ptr<Workspace> workspace;
        Support::Clock& clock;       // steady: notice instants
        Support::Sleeper& sleeper;   // steady: notice expiry, waits
        WallClock wallClock;         // dates of now playing and the time display
        Support::Defaults& defaults;
        QString temporaryFolder;     // per user, private: the HTML playlist goes here
        // Files, skins, menus and reactions
        std::shared_ptr<SkinLibraryPort> skinLibrary;
        // Build the two skin browser models on first access.
        std::function<std::shared_ptr<SkinBrowserPort>(SkinBrowserActions)> makeSkinBrowser;
        std::function<std::shared_ptr<MuseumBrowserPort>(MuseumBrowserActions)> makeMuseumBrowser;
        std::shared_ptr<FallbackPort> fallback;
    };

    // Reads the preferences, makes the command stream, starts its consumer and makes the
    // routing object the Now Playing bridge's command target.
    explicit PlayerModel(Dependencies dependencies, QObject* parent = nullptr);
    // Finishes the command stream, so the consumer ends on its next turn.
    ~PlayerModel() override;

    // Collaborators.
    AudioCore::Player& player() const;
    LibraryBrowser::ThisMacFeedState& feedState() const { return *feedState_; }
    LibraryBrowser::PlaybackRouter& router() const { return *router_; }
    // The active library, as it is now; null without one.
    std::shared_ptr<LibraryPort> library() const;
    // Playlist window model: the application's one, over the player and the defaults store. The
    // model calls its outputChanged() whenever the selected output or This Mac's feed changes.
    PlaylistModel& playlist() const { return *playlist_; }

    // State ---------------------------------------------------------------------------------
    const std::optional<SkinKit::Skin>& skin() const { return skin_; }
    void setSkin(std::optional<SkinKit::Skin> skin);
    const std::optional<MainWindowBase>& mainWindowBase() const { return mainWindowBase_; }
    void setMainWindowBase(std::optional<MainWindowBase> base);
    const std::optional<QString>& skinName() const { return skinName_; }
    void setSkinName(std::optional<QString> name);
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<QString> message);
    const std::optional<AudioCore::StatusNotice>& notice() const { return notice_; }
    void setNotice(std::optional<AudioCore::StatusNotice> notice);
    std::optional<SkinsSource> pendingSkinsSource() const { return pendingSkinsSource_; }
    void setPendingSkinsSource(std::optional<SkinsSource> source);
    const MusicBackendKit::OutputDevice::ID& selectedOutput() const { return selectedOutput_; }
    void setSelectedOutput(MusicBackendKit::OutputDevice::ID output);
    const LibraryBrowser::OutputSelection& outputSelection() const { return outputSelection_; }
    void setOutputSelection(LibraryBrowser::OutputSelection selection);
    const MusicBackendKit::NowPlaying& nowPlaying() const { return nowPlaying_; }
    void setNowPlaying(MusicBackendKit::NowPlaying nowPlaying);
    double scale() const { return scale_; }
    // Always hands the scale to the visualizer and lays it out, also when unchanged.
    void setScale(double scale);
    bool isAlwaysOnTop() const { return isAlwaysOnTop_; }
    void setAlwaysOnTop(bool on);
    bool isDoubleSize() const { return isDoubleSize_; }
    void setDoubleSize(bool on);
    bool isMainWindowShaded() const { return isMainWindowShaded_; }
    void setMainWindowShaded(bool on);
    bool isEQWindowShaded() const { return isEQWindowShaded_; }
    void setEQWindowShaded(bool on);
    bool isPickingPlaylist() const { return isPickingPlaylist_; }
    void setPickingPlaylist(bool on);
    bool isPlaylistWindowShaded() const { return isPlaylistWindowShaded_; }
    void setPlaylistWindowShaded(bool on);
    const std::optional<QString>& marqueeOverride() const { return marqueeOverride_; }
    void setMarqueeOverride(std::optional<QString> text);
    const std::optional<SliderFocus>& sliderFocus() const { return sliderFocus_; }
    void setSliderFocus(std::optional<SliderFocus> focus);
    float volume() const { return volume_; }
    void assignVolume(float volume);
    float balance() const { return balance_; }
    void assignBalance(float balance);
    bool isEQWindowOpen() const { return isEQWindowOpen_; }
    // Direct assignment: changes the window, stores nothing.
    void assignEQWindowOpen(bool open);
    bool isPlaylistWindowOpen() const { return isPlaylistWindowOpen_; }
    void assignPlaylistWindowOpen(bool open);
    SkinKit::TimeMode timeMode() const { return timeMode_; }

    // This Mac is selected and its feed is local.
    bool playsOwnQueue() const;

    // Actions (6.101) ----------------------------------------------------------------------------
    // Shows a notice until shownAt + 3 s, unless another is posted first.
    void post(const AudioCore::StatusNotice& notice);
    void setEQWindowOpen(bool open);
    void setPlaylistWindowOpen(bool open);
    void toggleAlwaysOnTop();
    void toggleDoubleSize();
    void toggleMainWindowShade();
    void toggleEQWindowShade();
    void togglePlaylistWindowShade();
    void setTimeMode(SkinKit::TimeMode mode);
    void toggleTimeMode();
    // Slider drags; NaN and infinities are ignored entirely.
    void setVolume(float volume);
    void setBalance(float balance);
    void toggleShuffle();
    void toggleRepeat();
    // Where the position bar stands, 0…1; none while it is inactive.
    std::optional<double> positionFraction() const;
    void seek(double fraction);

    // Command stream (6.103) -------------------------------------------------------------------
    // Pairs the command with selectedOutput now and queues it; never blocks, never drops.
    void send(const MusicBackendKit::TransportCommand& command);

    // Status, marquee, track info (6.104) ---------------------------------------------------------
    SkinKit::MainWindowStatus mainWindowStatus(Date at) const;
    QString marqueeText() const;
    QString placeholderText() const;
    std::optional<Date> remoteClockAnchor() const;
    std::optional<AudioCore::TrackInfo> currentTrackInfo() const;
    void showFileInfo(const AudioCore::Track& track);
    // Writes "Tavlen Playlist.html" (0600) into the private temporary folder and opens it.
    void generateHTMLPlaylist();

    // Failure notices (6.105) ---------------------------------------------------------------------
    void showPlaybackFailure(const AudioCore::PlaybackFailure& failure);
    // Silent for Support::CancelledError.
    void showBackendFailure(std::exception_ptr error);

    // Equalizer (6.112) ---------------------------------------------------------------------------
    // Slider values are percentages, 0 (−12 dB) … 100 (+12 dB); 45 < value < 55 snaps to 0 dB.
    void setEQBand(int band, double value);
    void setEQPreamp(double value);
    // Stores the player's equalizer under "equalizer".
    void persistEQ();
    void toggleEQEnabled();
    // Sets all ten gains from a level of the same percentage scale (no snapping).
    void setAllEQBands(double level);
    void applyEQPreset(const AudioCore::EQPreset& preset);
    void loadEQF();
    void saveEQF();

    // Favourites (6.113) ---------------------------------------------------------------------------
    // The values of the map (the callers' last known marks) are not used.
    void setFavorite(const QHash<MusicBackendKit::MediaID, std::optional<bool>>& items, bool favorite);
    bool canFavoriteCurrentTrack() const;
    void favoriteCurrentTrack();

    // Skin-drawn views (PlayerModelViews.cpp) -------------------------------------------------------
    // The end of a slider drag, released or cut off: sliderFocus none, then marqueeOverride none,
    // each written only when set.
    void endSliderDrag();

    // Opening files and skins (6.109) ---------------------------------------------------------------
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
    // "Switch the output to This Mac to play local files." unless the selection is This Mac alone.
    std::optional<QString> localFilesRefusal() const;
    // Seams of one-owner playback and now-playing following, filled by that work: stop the outputs
    // other than `target`, and follow the selected output's now playing again.
    void stopOthers(const MusicBackendKit::OutputDevice::ID& target);
    void observeNowPlaying();
    void playRemoteQueueRow(int row);
    // When This Mac plays a Music Assistant stream: the feed back to local, now playing followed
    // again. Otherwise nothing.
    void takeThisMacBackToItsQueue();

    // Skin browsers (6.110) -----------------------------------------------------------------------
    // Built on first access through the factories, then kept.
    SkinBrowserPort& skinBrowser() const;
    MuseumBrowserPort& museumBrowser();
    bool museumBrowserCreated() const { return museumBrowser_ != nullptr; }
    // Moves a downloaded museum skin inside the skins folder to the trash through the skin
    // browser; anything else sets its trash error "“<name>” is not in the skins folder.".
    void trashDownloadedMuseumSkin(const QString& path);
    static QString museumShowsNSFWKey() { return QStringLiteral("museumShowsNSFW"); }

    // Main menu and hotkeys (6.111) ---------------------------------------------------------------
    // Handed over by the app shell from the software-update wrapper.
    struct UpdateActions {
        std::function<bool()> canCheck;
        std::function<void()> check;
    };
    void setUpdateActions(std::optional<UpdateActions> actions) { updateActions_ = std::move(actions); }
    SkinKit::MainMenuState mainMenuState() const;
    // Shuffle and repeat check marks: only while This Mac plays its own queue.
    bool isShuffleChecked() const;
    bool isRepeatChecked() const;
    void perform(SkinKit::MainMenuCommand command);
    void perform(SkinKit::WinampHotkey hotkey);
    // One volume step (0.01) up or down, sent without marquee text or slider focus.
    void nudgeVolume(bool up);

    // Playlist files (6.114) ----------------------------------------------------------------------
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
    // ".pls" in any case gives PLS; every other name M3U.
    static AudioCore::PlaylistFile::Format playlistFormat(const QString& path);

    // The slider gain of a percentage, as the equalizer sliders map it.
    static float equalizerGain(double value);
    static QString htmlPlaylistFileName() { return QStringLiteral("Tavlen Playlist.html"); }

Q_SIGNALS:
    void skinChanged();
    void mainWindowBaseChanged();
    void skinNameChanged();
    void errorMessageChanged();
    void noticeChanged();
    void pendingSkinsSourceChanged();
    void selectedOutputChanged();
    void outputSelectionChanged();
    void nowPlayingChanged();
    void scaleChanged();
    void isAlwaysOnTopChanged();
    void isDoubleSizeChanged();
    void isMainWindowShadedChanged();
    void isEQWindowShadedChanged();
    void isPickingPlaylistChanged();
    void isPlaylistWindowShadedChanged();
    void marqueeOverrideChanged();
    void sliderFocusChanged();
    void volumeChanged();
    void balanceChanged();
    void isEQWindowOpenChanged();
    void isPlaylistWindowOpenChanged();
    void timeModeChanged();

private:
    struct CommandPair {
        MusicBackendKit::TransportCommand command;
        MusicBackendKit::OutputDevice::ID output;
    };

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
    AudioCore::StatusNotice noticeNow(QString text, std::optional<QString> detail) const;
    void applyEQ(const AudioCore::EQState& eq);

    static QCoro::Task<void> consumeCommands(Support::Channel<CommandPair> channel, QPointer<PlayerModel> model);
    static QCoro::Task<void> runLoadEQF(QPointer<PlayerModel> model, std::shared_ptr<PanelService> panels);
    static QCoro::Task<void> runSaveEQF(QPointer<PlayerModel> model, std::shared_ptr<PanelService> panels,
                                        AudioCore::EQState state);
    static QCoro::Task<void> runSetFavorite(QPointer<PlayerModel> model, std::shared_ptr<LibraryPort> library,
                                            MusicBackendKit::MediaID item, bool favorite);
    static QCoro::Task<void> runFavoriteCurrentTrack(QPointer<PlayerModel> model,
                                                     std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                                     MusicBackendKit::OutputDevice::ID output);

    // Files, skins, menus and reactions
    struct LoadedSkin {
        SkinKit::Skin skin;
        std::optional<MainWindowBase> base;
    };
    static LoadedSkin readSkin(const QString& path);
    void applyLoadedSkin(const QString& path, LoadedSkin loaded);
    void applySkinFailure(const QString& path, const QString& description);
    void seekStep(bool forward);
    void installReactions();
    static QCoro::Task<void> runLoadSkin(QPointer<PlayerModel> model, QString path, Support::LatestOnly::Ticket ticket);
    static QCoro::Task<void> runImport(QPointer<PlayerModel> model, QStringList paths, bool replace);
    static QCoro::Task<void> runOpenPanel(QPointer<PlayerModel> model, std::shared_ptr<PanelService> panels,
                                          int purpose, bool replace);
    std::shared_ptr<SkinLibraryPort> skinLibrary_;
    std::function<std::shared_ptr<SkinBrowserPort>(SkinBrowserActions)> makeSkinBrowser_;
    std::function<std::shared_ptr<MuseumBrowserPort>(MuseumBrowserActions)> makeMuseumBrowser_;
    mutable std::shared_ptr<SkinBrowserPort> skinBrowser_;
    std::shared_ptr<MuseumBrowserPort> museumBrowser_;
    Support::LatestOnly skinLoads_;
    std::optional<UpdateActions> updateActions_;
    std::shared_ptr<FallbackPort> fallback_;
    bool fallbackRefreshPending_ = false;

    // Collaborators; the bridge goes before the local playback stack whose player it observes.
    LocalPlayback::LocalPlaybackStack localPlayback_;
    std::shared_ptr<AudioCore::NowPlayingBridge> nowPlayingBridge_;
    std::shared_ptr<LibraryBrowser::ThisMacFeedState> feedState_;
    std::shared_ptr<LibraryBrowser::PlaybackRouter> router_;
    std::shared_ptr<VisualizerPort> visualizer_;
    std::shared_ptr<LibrarySourcesPort> librarySources_;
    std::shared_ptr<PanelService> panels_;
    std::shared_ptr<Workspace> workspace_;
    Support::Clock& clock_;
    Support::Sleeper& sleeper_;
    WallClock wallClock_;
    Support::Defaults& defaults_;
    QString temporaryFolder_;
    // Playlist window model: after the local playback stack, so it goes before the player.
    std::unique_ptr<PlaylistModel> playlist_;

    // Observable state.
    std::optional<SkinKit::Skin> skin_;
    std::optional<MainWindowBase> mainWindowBase_;
    std::optional<QString> skinName_;
    std::optional<QString> errorMessage_;
    std::optional<AudioCore::StatusNotice> notice_;
    std::optional<SkinsSource> pendingSkinsSource_;
    MusicBackendKit::OutputDevice::ID selectedOutput_;
    LibraryBrowser::OutputSelection outputSelection_;
    MusicBackendKit::NowPlaying nowPlaying_;
    double scale_ = 1;
    bool isAlwaysOnTop_ = false;
    bool isDoubleSize_ = false;
    bool isMainWindowShaded_ = false;
    bool isEQWindowShaded_ = false;
    bool isPickingPlaylist_ = false;
    bool isPlaylistWindowShaded_ = false;
    std::optional<QString> marqueeOverride_;
    std::optional<SliderFocus> sliderFocus_;
    float volume_ = 1.0f;
    float balance_ = 0.0f;
    bool isEQWindowOpen_ = false;
    bool isPlaylistWindowOpen_ = false;
    SkinKit::TimeMode timeMode_ = SkinKit::TimeMode::elapsed;

    // Not observed.
    Support::ClockTimer noticeTimer_;
    std::optional<Support::ChannelSender<CommandPair>> commandStream_;
    NowPlayingRouting* nowPlayingRouting_ = nullptr;  // a child of the model
};

} // namespace Tavlen
