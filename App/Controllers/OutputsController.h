// Which output the transport, the library and the playlist window address, and what follows from
// it: moving the running playback when the output changes, the output picker's grouping steps,
// library play on the selected output, following what the selected output plays (now playing,
// the server's queue, the system's Now Playing centre), one owner of playback, and keeping all of
// it consistent with the Music Assistant server the selection controller chose.
//
// Its code is split by concern: OutputsController.cpp (selection, transfers, the picker's steps,
// refreshing the outputs, library play), OutputsControllerFollowing.cpp (now playing and the
// remote queue), OutputsControllerOwnership.cpp (adoption, stopping the other owners, the Sendspin
// stream's reactions, quit stop) and OutputsControllerServers.cpp (server changes, the launch
// connection and the connection watch).
//
// Selected output. setSelectedOutput() applies the change rules whoever calls it:
//
//   output A ──setSelectedOutput(B ≠ A)──▶ output B
//     grouping ← B alone unless B already leads it; previousTarget ← A; observeNowPlaying()
//
// selectOutput() decides with OutputMove what happens to the running playback:
//   select     → only the selection changes
//   keepLocal  → the selection changes, the local player keeps playing ("… stays on This Mac")
//   transfer   → the selection changes, then a transfer from A to B joins the transfer chain
//
// Chains, in order: transfers and the picker's step lists are each a chain of SharedCompletions.
// A new link awaits the previous link first, so they run strictly in the order asked for; nothing
// cancels a link, and a link whose controller has gone ends at its next check. A move step waits
// for the transfer it started before the next step.
//
//   idle ──selectOutput (transfer)──▶ transferring(link n) ──backend answers──▶ idle | link n+1
//   idle ──applyOutputSelection──▶ stepping(list n) ──last step / first failure──▶ idle | list n+1
//
// Following: each observeNowPlaying() (a change of output or of This Mac's feed) cancels the
// previous now-playing and queue tasks and starts new ones on the backend that serves the
// selected output; a value that arrives after a restart is dropped by its token check.
//
// One owner:
//   server player starts by itself ──activity──▶ adopt(it) ──This Mac sounds──▶ stop This Mac
//   library play / local row / import ──▶ stopOthers(target) ──stops, one by one──▶ play
//   Sendspin stream starts unasked ──▶ feed ← Music Assistant, adopt(This Mac), stop the others
//   quit ──▶ stopPlaybackForQuit(): the server players this app drives, bounded by 1.5 s
//
// Server changes (the selection's changed signal; the composition root stops the Sendspin
// session first):
//   none chosen       → the active Music Assistant library is disconnected and reported
//   Music Assistant active   → This Mac alone, disconnect, reload the library, refresh outputs
//   music folder active      → the fallback retries; when connected: This Mac alone, reconnect,
//                              refresh outputs
//   a server replaced another → "Music Assistant: <name>"
// Connection watch: connected ↔ disconnected/failed sets musicAssistantIsConnected; one
// reconnecting spell of 10 s or a failure gives the server up (activeServerDropped).
//
// What the controller needs of the player model goes out as signals the model connects: notices
// (notice), backend failures (failed) and the volume a remote output reports (volumeReported).
//
// Threads: main thread only. Tasks it starts hold it by QPointer and check it after every await.
#pragma once

#include "AudioCore/NowPlaying/NowPlayingSnapshot.h"
#include "LibraryBrowser/OutputSelection.h"
#include "LibraryBrowser/PlaybackOwnership.h"
#include "LibraryBrowser/ThisMacFeed.h"
#include "MusicAssistantKit/Client/ConnectionState.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerConfiguration.h"
#include "MusicBackendKit/NowPlaying.h"
#include "MusicBackendKit/OutputActivity.h"
#include "MusicBackendKit/OutputDevice.h"
#include "MusicBackendKit/PlayRequest.h"
#include "MusicBackendKit/RemoteQueueSnapshot.h"
#include "Support/CancellationSource.h"
#include "Support/Channel.h"
#include "Support/ClockTimer.h"
#include "Support/LatestOnly.h"
#include "Support/SharedCompletion.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace AudioCore {
class NowPlayingBridge;
class Player;
}
namespace MusicBackendKit {
class MusicBackend;
}
namespace LibraryBrowser {
class LibraryFallbackController;
class LibrarySourceController;
class OutputPickerModel;
class PlaybackRouter;
class ThisMacFeedState;
}
namespace MusicAssistantKit {
class MusicAssistantBackend;
class MusicAssistantSelectionController;
}
namespace SendspinPlayback {
class SendspinPlayer;
}
namespace Support {
class Defaults;
class Sleeper;
}

namespace Tavlen {

class PlaylistModel;

class OutputsController final : public QObject {
    Q_OBJECT

public:
    using Date = std::chrono::system_clock::time_point;
    using WallClock = std::function<Date()>;
    using Completion = Support::SharedCompletion<void>;

    // What the controller works over; all outlive it or are shared for its life.
    struct Dependencies {
        AudioCore::Player& player;
        SendspinPlayback::SendspinPlayer* sendspin = nullptr;  // This Mac's, when the stack has one
        std::shared_ptr<AudioCore::NowPlayingBridge> nowPlayingBridge;  // may be null
        std::shared_ptr<LibraryBrowser::ThisMacFeedState> feedState;
        std::shared_ptr<LibraryBrowser::PlaybackRouter> router;
        std::shared_ptr<LibraryBrowser::LibrarySourceController> librarySources;
        std::shared_ptr<LibraryBrowser::LibraryFallbackController> fallback;
        std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> musicAssistant;
        std::shared_ptr<LibraryBrowser::OutputPickerModel> outputPicker;
        MusicAssistantKit::MusicAssistantSelectionController& serverSelection;
        PlaylistModel& playlist;  // its remote queue is the one followed here
        Support::Defaults& defaults;
        Support::Sleeper& sleeper;  // the quit stop's bound and the server drop delay
        WallClock wallClock;        // dates of now playing
    };

    // Selects This Mac alone with an idle now playing; connects the Sendspin player's stream
    // signals and the selection's changed signal. Starts no task.
    explicit OutputsController(Dependencies dependencies, QObject* parent = nullptr);
    // The following and watch tasks end on their next turn.
    ~OutputsController() override;

    // State ---------------------------------------------------------------------------------------
    const MusicBackendKit::OutputDevice::ID& selectedOutput() const { return selectedOutput_; }
    // The change rules of the header's diagram; an equal output changes nothing.
    void setSelectedOutput(MusicBackendKit::OutputDevice::ID output);
    const LibraryBrowser::OutputSelection& outputSelection() const { return outputSelection_; }
    void setOutputSelection(LibraryBrowser::OutputSelection selection);
    const MusicBackendKit::NowPlaying& nowPlaying() const { return nowPlaying_; }
    void setNowPlaying(MusicBackendKit::NowPlaying nowPlaying);
    // This Mac is selected and its feed is local.
    bool playsOwnQueue() const;
    const std::optional<MusicBackendKit::OutputDevice::ID>& previousTarget() const { return previousTarget_; }
    bool ownStreamRequested() const { return ownStreamRequested_; }
    // The latest transfer's and step list's completions; none before the first.
    const std::optional<Completion>& outputMoveTask() const { return outputMoveTask_; }
    const std::optional<Completion>& outputSelectionTask() const { return outputSelectionTask_; }
    const QList<MusicBackendKit::OutputActivity>& activity() const { return activity_; }
    bool activityAfterConnect() const { return activityAfterConnect_; }
    bool musicAssistantIsConnected() const { return musicAssistantIsConnected_; }

    // Output selection and library play (OutputsController.cpp) ----------------------------------
    // Moves, keeps or only selects the running playback; transfers run strictly in order.
    void selectOutput(const MusicBackendKit::OutputDevice::ID& id);
    // The picker's new grouping at once, then its steps in a task after the previous list's.
    void applyOutputSelection(LibraryBrowser::OutputSelection selection,
                              QList<LibraryBrowser::OutputSelection::Step> steps);
    // Lists the outputs again and reconciles the selection with them.
    QCoro::Task<void> refreshOutputs();
    // Plays or appends library items on the selected output; none does nothing.
    void playFromLibrary(std::optional<MusicBackendKit::PlayRequest> request);
    // The feed after the event; a change re-follows now playing.
    void applyFeed(const LibraryBrowser::ThisMacFeedEvent& event);
    // Whole grapheme clusters of `text` while its UTF-16 length stays within `limit`; no
    // ellipsis; "" for a limit of 0 or less.
    static QString truncated(const QString& text, qsizetype limit);

    // Following what the selected output plays (OutputsControllerFollowing.cpp) -------------------
    // Follows the selected output's now playing (and its queue) again.
    void observeNowPlaying();
    // Restarts the following of the queue only.
    void observeQueue();
    // Shows a remote value in the system's Now Playing centre, its artwork fetched once per
    // reference.
    void publishExternal(const MusicBackendKit::NowPlaying& value);
    // What the centre shows for a remote value at `date`; none while it is stopped. Times are
    // finite and never negative.
    static std::optional<AudioCore::NowPlayingSnapshot> systemSnapshot(const MusicBackendKit::NowPlaying& value,
                                                                       Date date);
    // Plays a row of the selected output's server queue.
    void playRemoteQueueRow(int row);

    // One owner (OutputsControllerOwnership.cpp) --------------------------------------------------
    // Follows the server's playback activity; once at launch.
    void watchPlaybackActivity();
    // Makes an output that plays by itself the selected output.
    void adopt(const MusicBackendKit::OutputDevice::ID& id);
    // Stops the outputs other than `target`; none when nothing is to be stopped.
    std::optional<Completion> stopOthers(const MusicBackendKit::OutputDevice::ID& target);
    // A Sendspin stream has started on This Mac.
    void streamStarted();
    // When This Mac plays a Music Assistant stream: the feed back to local, now playing followed
    // again. Otherwise nothing.
    void takeThisMacBackToItsQueue();
    // The stops sent at quit, bounded by 1.5 s on the injected sleeper; none when nothing is to
    // be stopped.
    std::optional<Completion> stopPlaybackForQuit();

    // Servers (OutputsControllerServers.cpp) ------------------------------------------------------
    void musicAssistantServerChanged(const std::optional<MusicAssistantKit::MusicAssistantServerConfiguration>& from,
                                     const std::optional<MusicAssistantKit::MusicAssistantServerConfiguration>& to);
    void activeMusicAssistantServerChanged();
    // The launch connection: the selection chooses the server, the backend connects to it, and
    // on success the outputs are listed again. A failure ends it silently.
    void connectAtLaunch();
    // Follows the backend's connection states; once at launch.
    void watchMusicAssistantConnection();

Q_SIGNALS:
    void selectedOutputChanged();
    void outputSelectionChanged();
    void nowPlayingChanged();
    // A notice for the windows, shown now.
    void notice(const QString& text, const std::optional<QString>& detail);
    // A backend call failed; the model shows it (silent for a cancellation).
    void failed(std::exception_ptr error);
    // The volume the followed output reported, clamped to 0…1.
    void volumeReported(float volume);

private:
    struct ExternalArtwork {
        MusicBackendKit::ArtworkRef ref;
        std::optional<QByteArray> data;
    };
    void postNow(const QString& text) { Q_EMIT notice(text, std::nullopt); }
    bool sendspinStreaming() const;
    // After a failed request for This Mac: the feed by the Sendspin player's streaming state,
    // and the own-stream flag cleared.
    void resetFeedAfterFailedRequest();
    // This Mac alone, with "Output switched to This Mac" when another output was selected.
    void resetOutputToThisMac();
    void handleActivity(QList<MusicBackendKit::OutputActivity> list);
    void applyConnectionState(const MusicAssistantKit::ConnectionState& state);
    static QCoro::Task<void> runTransfer(QPointer<OutputsController> self, std::optional<Completion> previous,
                                         std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                         MusicBackendKit::OutputDevice::ID from, MusicBackendKit::OutputDevice::ID to,
                                         bool autoPlay, Completion done);
    static QCoro::Task<void> runOutputSteps(QPointer<OutputsController> self, std::optional<Completion> previous,
                                            QList<LibraryBrowser::OutputSelection::Step> steps,
                                            std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                            LibraryBrowser::OutputSelection old, Completion done);
    static QCoro::Task<void> runLibraryPlay(QPointer<OutputsController> self, std::optional<Completion> stops,
                                            std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                            MusicBackendKit::PlayRequest request, MusicBackendKit::OutputDevice::ID output,
                                            bool ownStream, QString sourceID);
    static QCoro::Task<void> followNowPlaying(QPointer<OutputsController> self,
                                              Support::Channel<MusicBackendKit::NowPlaying> stream,
                                              Support::CancellationToken token, bool external);
    static QCoro::Task<void> followQueue(QPointer<OutputsController> self,
                                         Support::Channel<MusicBackendKit::RemoteQueueSnapshot> stream,
                                         Support::CancellationToken token);
    static QCoro::Task<void> fetchExternalArtwork(QPointer<OutputsController> self,
                                                  std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                                  MusicBackendKit::ArtworkRef ref, Support::LatestOnly::Ticket ticket);
    static QCoro::Task<void> runRemoteRow(QPointer<OutputsController> self,
                                          std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                          MusicBackendKit::OutputDevice::ID output, int row);
    static QCoro::Task<void> followActivity(QPointer<OutputsController> self,
                                            Support::Channel<QList<MusicBackendKit::OutputActivity>> stream,
                                            Support::CancellationToken token);
    static QCoro::Task<void> runStops(QList<LibraryBrowser::PlaybackOwnership::Stop> stops,
                                      std::shared_ptr<MusicBackendKit::MusicBackend> remote,
                                      std::shared_ptr<MusicBackendKit::MusicBackend> local, Completion done);
    static QCoro::Task<void> runQuitStop(QList<MusicBackendKit::OutputDevice::ID> targets,
                                         std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                         Support::Sleeper& sleeper, Completion done);
    static QCoro::Task<void> stopThisMacOnServer(std::shared_ptr<MusicBackendKit::MusicBackend> remote);
    static QCoro::Task<void> followConnection(QPointer<OutputsController> self,
                                              Support::Channel<MusicAssistantKit::ConnectionState> stream,
                                              Support::CancellationToken token);
    static QCoro::Task<void> runLaunchConnection(QPointer<OutputsController> self,
                                                 QPointer<MusicAssistantKit::MusicAssistantSelectionController> selection,
                                                 std::shared_ptr<MusicBackendKit::MusicBackend> remote);
    static QCoro::Task<void> reloadForNewServer(std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                                std::shared_ptr<LibraryBrowser::LibrarySourceController> sources,
                                                std::shared_ptr<LibraryBrowser::OutputPickerModel> picker,
                                                QString sourceID);
    static QCoro::Task<void> reconnectToNewServer(QPointer<OutputsController> self,
                                                  std::shared_ptr<MusicBackendKit::MusicBackend> backend);
    static QCoro::Task<void> disconnectFromServer(std::shared_ptr<MusicBackendKit::MusicBackend> backend);

    // Collaborators.
    AudioCore::Player& player_;
    SendspinPlayback::SendspinPlayer* sendspin_ = nullptr;
    std::shared_ptr<AudioCore::NowPlayingBridge> nowPlayingBridge_;
    std::shared_ptr<LibraryBrowser::ThisMacFeedState> feedState_;
    std::shared_ptr<LibraryBrowser::PlaybackRouter> router_;
    std::shared_ptr<LibraryBrowser::LibrarySourceController> librarySources_;
    std::shared_ptr<LibraryBrowser::LibraryFallbackController> fallback_;
    std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> musicAssistant_;
    std::shared_ptr<LibraryBrowser::OutputPickerModel> outputPicker_;
    QPointer<MusicAssistantKit::MusicAssistantSelectionController> serverSelection_;
    PlaylistModel& playlist_;
    Support::Defaults& defaults_;
    Support::Sleeper& sleeper_;
    WallClock wallClock_;

    // Observable state.
    MusicBackendKit::OutputDevice::ID selectedOutput_;
    LibraryBrowser::OutputSelection outputSelection_;
    MusicBackendKit::NowPlaying nowPlaying_;

    // Transfers, following and ownership.
    std::optional<MusicBackendKit::OutputDevice::ID> previousTarget_;
    bool ownStreamRequested_ = false;
    std::optional<Completion> outputMoveTask_;
    std::optional<Completion> outputSelectionTask_;
    Support::CancellationSource nowPlayingTask_;  // cancelled by the next restart
    Support::CancellationSource queueTask_;
    std::optional<ExternalArtwork> externalArtwork_;
    Support::LatestOnly externalArtworkTask_;
    QList<MusicBackendKit::OutputActivity> activity_;
    bool activityAfterConnect_ = true;
    bool musicAssistantIsConnected_ = false;
    Support::CancellationSource activityTask_;
    Support::CancellationSource maDropTask_;
    Support::ClockTimer maDropTimer_;
};

} // namespace Tavlen
