// Connects the player to the system's media controls: publishes what plays to the Now Playing
// display and turns remote commands into calls on a command target (the player, or the
// application's router).
//
// Modes: local (every player event republishes the player's current track) and external
// (showExternal: a remote output's snapshot is shown and player events are ignored, until
// clearExternal). The cached artwork and the last requested track survive mode changes.
//
// Artwork: one slot. Each track is requested once in a row; a newer request cancels the older,
// and a result is kept only when its track is still current when it arrives.
//
// Commands: play, pause, toggle, stop, next and previous are enabled; change of position only
// while what is shown is playing or paused (not while its track loads, nor with nothing shown),
// set anew at each publication; seek and skip forward/backward are disabled. A handler posts
// its command to a main-thread call and answers success at once; an event without a position
// answers commandFailed.
//
// Main thread. The player and both centres must outlive the bridge.
#pragma once

#include "AudioCore/NowPlaying/NowPlayingArtwork.h"
#include "AudioCore/NowPlaying/NowPlayingCommand.h"
#include "AudioCore/NowPlaying/NowPlayingSnapshot.h"
#include "AudioCore/NowPlaying/RemoteCommandCenter.h"
#include "AudioCore/Player/PlayerEventToken.h"
#include "Support/CancellationSource.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

namespace AudioCore {

class NowPlayingInfoCenter;
class Player;
struct Track;

class NowPlayingBridge final : public QObject {
    Q_OBJECT

public:
    using ArtworkProvider = std::function<QCoro::Task<std::optional<QByteArray>>(const Track&)>;

    // An empty provider means EmbeddedArtworkLoader::artwork.
    NowPlayingBridge(Player& player, ArtworkProvider artwork, NowPlayingInfoCenter& infoCenter,
                     RemoteCommandCenter& commandCenter, QObject* parent = nullptr);
    ~NowPlayingBridge() override;

    // Registers the commands and the player observer, then publishes. Once.
    void install();
    // Removes every handler and the observer, cancels the artwork load, clears the display.
    void uninstall();

    // `target` must implement NowPlayingCommandTarget; it is held weakly. nullptr returns the
    // commands to the player.
    void setCommandTarget(QObject* target);

    void showExternal(const std::optional<NowPlayingSnapshot>& snapshot,
                      const std::optional<QByteArray>& artwork);
    void clearExternal();
    bool isShowingExternal() const { return external_.has_value(); }

private:
    struct CachedArtwork {
        QUuid trackID;
        NowPlayingArtwork artwork;
    };
    struct External {
        std::optional<NowPlayingSnapshot> snapshot;
        std::optional<NowPlayingArtwork> artwork;
    };

    void add(RemoteCommand command,
             std::function<std::optional<NowPlayingCommand>(const RemoteCommandEvent&)> map);
    void perform(const NowPlayingCommand& command);
    void publish();
    void publishExternal(const External& external);
    // Enables the change of position only while the shown item can move.
    void offerSeeking(const std::optional<NowPlayingSnapshot>& shown);
    std::optional<NowPlayingSnapshot> currentSnapshot() const;
    void loadArtworkIfNeeded();
    QCoro::Task<void> loadArtwork(Track track, Support::CancellationToken token);

    Player& player_;
    ArtworkProvider artworkProvider_;
    NowPlayingInfoCenter& infoCenter_;
    RemoteCommandCenter& commandCenter_;
    QPointer<QObject> target_;
    QList<std::pair<RemoteCommand, RemoteCommandToken>> tokens_;
    std::optional<CachedArtwork> artwork_;
    Support::CancellationSource artworkTask_;
    std::optional<QUuid> artworkRequestedFor_;
    bool installed_ = false;
    std::optional<PlayerEventToken> eventToken_;
    QMetaObject::Connection queueConnection_;
    std::optional<double> publishedDuration_; // of the last local publication
    std::optional<External> external_;
};

} // namespace AudioCore
