// The music source served by one Music Assistant server at a time, through a protocol client
// it builds for each connection. It keeps what belongs to that connection (the client, the
// server's address, token and configuration, caches of totals and players, the connection-state
// subscribers) and maps every failure onto the contract's MusicBackendError.
//
// Threads: everything runs on the main thread; an operation interleaves with others only at its
// co_awaits. Every task and callback started here holds the backend weakly and checks it after
// each wait. Destroying the backend stops everything: the state forwarding and a running
// connect are cancelled, the command-list fetch ends and the client is dropped (its destructor
// closes the socket with 1000).
//
// Connection states (of the backend, not of the client):
//
//   no client ──connect() succeeds──▶ client held ──disconnect()──▶ no client
//        ▲                                 │
//        └──connect() to another server ───┘ (old client torn down, new one fails)
//
//   connect()     tears down a held client for a new configuration, builds, connects, stores
//   disconnect()  drops the client and every cache; subscribers receive `disconnected`
//
// Every connect() and disconnect() raises the connect generation and cancels the connect that
// runs: a connect that finds its generation moved on after one of its waits changes nothing
// more, disconnects the client it built and ends with CancelledError ("superseded").
//
// Definitions: MusicAssistantBackend.cpp (core, This Mac's player), …Library.cpp (browsing,
// search, artwork), …Outputs.cpp (outputs, playback, transport, transfer, grouping),
// …NowPlaying.cpp (now-playing streams), …Queue.cpp (remote queue streams and edits),
// …Favorites.cpp, …Playlists.cpp, …Radio.cpp, …Discover.cpp (recommendations),
// …LibraryChanges.cpp (library change streams), …Activity.cpp (playback activity).
#pragma once

#include "MusicAssistantKit/Backend/MANowPlayingPolicy.h"
#include "MusicAssistantKit/Backend/MAQueuePolicy.h"
#include "MusicAssistantKit/Backend/MusicAssistantSendspinEndpoint.h"
#include "MusicAssistantKit/Client/ConnectionState.h"
#include "MusicAssistantKit/Client/MusicAssistantClient.h"
#include "MusicAssistantKit/Commands/MAServerCommandProbe.h"
#include "MusicAssistantKit/MAMediaKind.h"
#include "MusicAssistantKit/MAURI.h"
#include "MusicAssistantKit/Models/MAServerEvent.h"
#include "MusicAssistantKit/Models/MAPlayer.h"
#include "MusicAssistantKit/MusicAssistantToken.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerAddress.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerConfiguration.h"

#include "MusicBackendKit/MusicBackend.h"
#include "MusicBackendKit/OutputActivity.h"

#include "Support/CancellationSource.h"
#include "Support/Channel.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QDebug;

namespace Support {
class Sleeper;
}

namespace MusicAssistantKit {

class MAHTTPTransport;
class MAWebSocketTransportFactory;

class MusicAssistantBackend : public MusicBackendKit::MusicBackend,
                              public std::enable_shared_from_this<MusicAssistantBackend> {
public:
    using ConnectionState = MusicAssistantKit::ConnectionState;
    using Configuration = MusicAssistantServerConfiguration;
    using NowPlaying = MusicBackendKit::NowPlaying;
    using OutputID = MusicBackendKit::OutputDevice::ID;
    // The server to use now, or none. Called on the main thread; may wait.
    using ServerProvider = std::function<QCoro::Task<std::optional<Configuration>>()>;
    // The token stored for a configuration, or none. May throw: a UserFacingError's description
    // becomes the failure's text.
    using TokenProvider = std::function<QCoro::Task<std::optional<MusicAssistantToken>>(const Configuration&)>;
    using VerifiedServerTest = std::function<bool()>;
    using AddressProvider = std::function<QCoro::Task<std::optional<MusicAssistantServerAddress>>()>;
    using AddressTokenProvider =
        std::function<QCoro::Task<std::optional<MusicAssistantToken>>(const MusicAssistantServerAddress&)>;
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    static const QString thisMacNotRegisteredText;
    static const QString thisMacPendingText;
    static const QString thisMacUnavailableText;

    // Server mode: the configuration comes from `server` and must be verified.
    static std::shared_ptr<MusicAssistantBackend> createForServer(
        ServerProvider server, TokenProvider token, VerifiedServerTest hasVerifiedServer,
        std::shared_ptr<MAWebSocketTransportFactory> transports, std::shared_ptr<MAHTTPTransport> http,
        Support::Sleeper& clock, MANowPlayingPolicy policy = MANowPlayingPolicy::standard(),
        WallClock wallClock = &std::chrono::system_clock::now);
    // Address mode: a configuration "Music Assistant" made up around the given address.
    static std::shared_ptr<MusicAssistantBackend> createForAddress(
        AddressProvider address, AddressTokenProvider token,
        std::shared_ptr<MAWebSocketTransportFactory> transports, std::shared_ptr<MAHTTPTransport> http,
        Support::Sleeper& clock, MANowPlayingPolicy policy = MANowPlayingPolicy::standard(),
        WallClock wallClock = &std::chrono::system_clock::now);

    ~MusicAssistantBackend() override;
    MusicAssistantBackend(const MusicAssistantBackend&) = delete;
    MusicAssistantBackend& operator=(const MusicAssistantBackend&) = delete;

    // MusicBackend: identity and connection
    QString sourceID() const override;
    QString displayName() const override;
    MusicBackendKit::BackendCapabilities capabilities() const override;
    QCoro::Task<void> connect(Token token) override;
    QCoro::Task<void> disconnect(Token token) override;

    // MusicBackend: browsing
    using MusicBackend::albums;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryArtist>> artists(MusicBackendKit::PageRequest page,
                                                                              Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryAlbum>> albums(
        std::optional<MusicBackendKit::MediaID> artist, MusicBackendKit::PageRequest page, Token token) override;
    QCoro::Task<QList<MusicBackendKit::LibraryTrack>> tracks(MusicBackendKit::MediaID album, Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryPlaylist>> playlists(
        MusicBackendKit::PageRequest page, Token token) override;
    QCoro::Task<QList<MusicBackendKit::LibraryTrack>> tracksOfPlaylist(MusicBackendKit::MediaID playlist,
                                                                      Token token) override;
    QCoro::Task<MusicBackendKit::SearchResults> search(QString query, qint64 limit, Token token) override;
    // Artwork bodies are read up to 16 MiB: an image at the proxy's original size (size 0) takes
    // a few MiB.
    static constexpr qsizetype maxArtworkBytes = 16 * 1024 * 1024;
    QCoro::Task<QByteArray> artwork(MusicBackendKit::ArtworkRef ref, qint64 maxPixels, Token token) override;

    // MusicBackend: outputs and playback
    QCoro::Task<QList<MusicBackendKit::OutputDevice>> outputs(Token token) override;
    QCoro::Task<void> play(QList<MusicBackendKit::MediaID> items, OutputID on, MusicBackendKit::PlayMode mode,
                           Token token) override;
    QCoro::Task<void> transport(MusicBackendKit::TransportCommand command, OutputID on, Token token) override;
    QCoro::Task<void> transfer(OutputID from, OutputID to, bool autoPlay, Token token) override;
    QCoro::Task<void> setGroupMembers(OutputID leader, QList<OutputID> adding, QList<OutputID> removing,
                                      Token token) override;
    // A new stream of what `on` plays (newest value only): the snapshots of a live watch while
    // connected, one idle snapshot when not. Defined in MusicAssistantBackendNowPlaying.cpp.
    Support::Channel<NowPlaying> nowPlaying(OutputID on) override;


    // Connection, outside the contract
    // A client is held (it may be reconnecting by itself).
    bool isConnected() const { return client_ != nullptr; }
    // `disconnected` at once without a client; the held client's states otherwise (every
    // subscriber then receives the current state again). Never finished by the backend.
    Support::Channel<ConnectionState> connectionStates();
    // Whether the configured server answers "/info" within 5 s as the expected server; builds
    // no client and changes nothing.
    QCoro::Task<void> probe(Support::CancellationToken cancel = {});
    // Base URL and token of the live connection, while the held client is connected to the
    // server the configuration's server id names and its link is proven; none otherwise (no
    // client, reconnecting, a configuration never verified, a link not answered since a sleep).
    std::optional<MusicAssistantSendspinEndpoint> sendspinEndpoint() const;
    // The machine is going to sleep: the link of every client the backend holds or builds counts
    // as unproven (no Sendspin endpoint) until the server answers a ping sent after the wake
    // (proveLink()'s, or a keep-alive ping once the machine has slept and woken), or answers a
    // keep-alive ping and `sleepPending` then says that the sleep was called off, or a reconnect
    // made once the sleep is over checks the server again. The sleep is held by the backend: a
    // client still connecting hears it, and one built while it is not over starts doubted (see
    // MusicAssistantClient and MachineSleep). Whatever was or was not announced, a link proven
    // before the machine was suspended gives no endpoint until its server answers again.
    void linkMayBeStale(MusicAssistantClient::SleepPending sleepPending = {});
    // The machine woke: the sleep is over, and the held server is pinged at once. True when it
    // answers on the held link; false when that link is lost, replaced or doubted again first, or
    // no client is held.
    // Without `pingNow`: waits for the next answer that proves the link, sending nothing.
    QCoro::Task<bool> proveLink(bool pingNow = true);

    // The contract's error for any failure: cancellation, MusicBackendError and QueueEditError
    // unchanged, MusicAssistantError by case, anything else "The Music Assistant request failed.".
    static std::exception_ptr map(std::exception_ptr error);

    // This Mac's Sendspin player
    // The Sendspin client id of This Mac's player; none while it is not a player.
    void setLocalSendspinClientID(std::optional<QString> id);
    // The record that is the player of that Sendspin client: by player id or by a "sendspin"
    // output protocol; the first available candidate, else the first.
    static std::optional<MAPlayer> localPlayer(const QList<MAPlayer>& players, const QString& clientID);
    // This Mac's player record, from the cache or "players/all". Unmapped errors; CancelledError
    // when the client id changed meanwhile.
    QCoro::Task<MAPlayer> resolveLocalPlayer(Token token = {});
    // Resolves This Mac's player id, retrying every 2 s for at most 30 s while the server is
    // still setting it up; one idle This Mac snapshot goes to `idle` on the first failure.
    // None when it gives up or is cancelled. Never throws.
    QCoro::Task<std::optional<QString>> awaitLocalPlayerID(Support::ChannelSender<NowPlaying> idle,
                                                          Token token = {});

    // The server's command list (for the later operations)
    bool supports(QStringView command) const;
    QCoro::Task<MAJSON> perform(MARequest request, Token token = {});
    std::exception_ptr noteUnsupported(std::exception_ptr error, const QString& command);
    QCoro::Task<void> awaitCommandProbe(Token token = {});

    // Inspection for tests and diagnostics
    const QHash<QString, qint64>& counts() const { return counts_; }
    const QHash<QString, MAPlayer>& players() const { return players_; }
    const std::optional<QString>& localPlayerID() const { return localPlayerID_; }
    const MANowPlayingPolicy& policy() const { return policy_; }

private:
    enum class Mode { address, server };
    // A listing's items in reply order and the total, when known.
    template <typename T>
    struct Listing {
        QList<T> items;
        std::optional<qint64> total;
    };

    MusicAssistantBackend(Mode mode, ServerProvider server, TokenProvider token, VerifiedServerTest hasVerifiedServer,
                          std::shared_ptr<MAWebSocketTransportFactory> transports,
                          std::shared_ptr<MAHTTPTransport> http, Support::Sleeper& clock, MANowPlayingPolicy policy,
                          WallClock wallClock);

    QCoro::Task<Configuration> requireConfiguration();
    QCoro::Task<void> connectAttempt(quint64 generation, Support::CancellationToken cancel);
    quint64 supersedeConnect(const Token& callerToken);
    std::shared_ptr<MusicAssistantClient> makeClient(const QUrl& baseURL);
    void broadcast(const ConnectionState& state);
    void forwardStates(const std::shared_ptr<MusicAssistantClient>& client);
    void clearConnectionCaches();

    // Hooks the live watches fill in (now playing, activity, library changes).
    void stopWatchers();
    void restartWatchers();
    void stopActivity(bool yieldEmpty);
    void restartActivity();
    void restartLibraryChanges();
    void cancelLibraryFollower();

    // Browsing
    template <typename T>
    QCoro::Task<Listing<T>> listing(MAMediaKind kind, MusicBackendKit::PageRequest page, bool albumArtistsOnly,
                                 Token token);

    // Outputs
    QCoro::Task<MAPlayer> requireOutput(OutputID id, Token token);
    QCoro::Task<MAPlayer> resolveOutput(OutputID id, Token token);
    static QCoro::Task<QString> activeQueueID(QString playerID, std::shared_ptr<MusicAssistantClient> client,
                                              Token token);
    QCoro::Task<QString> queueID(OutputID output, std::shared_ptr<MusicAssistantClient> client, Token token);

    const Mode mode_;
    const ServerProvider serverProvider_;
    const TokenProvider tokenProvider_;
    const VerifiedServerTest hasVerifiedServer_;
    const std::shared_ptr<MAWebSocketTransportFactory> transports_;
    const std::shared_ptr<MAHTTPTransport> http_;
    Support::Sleeper& clock_;
    const std::shared_ptr<MachineSleep> sleep_; // the sleep every client built here shares
    const MANowPlayingPolicy policy_;
    const WallClock wallClock_;

    std::shared_ptr<MusicAssistantClient> client_;
    std::optional<QUrl> connectedBaseURL_;
    std::optional<MusicAssistantToken> connectedToken_;
    std::optional<Configuration> connectedConfiguration_;
    QHash<QString, qint64> counts_;
    QHash<QString, MAPlayer> players_;
    std::optional<QString> localClientID_;
    std::optional<QString> localPlayerID_;

    std::map<quint64, Support::ChannelSender<ConnectionState>> stateSenders_;
    quint64 nextSubscriberID_ = 0;
    std::unique_ptr<Support::CancellationSource> stateForward_;

    quint64 connectGeneration_ = 0;
    std::unique_ptr<Support::CancellationSource> connectCancel_;

    std::unique_ptr<MAServerCommandProbe> commandProbe_;

    // --- Live now playing and remote queues (MusicAssistantBackendNowPlaying.cpp,
    // MusicAssistantBackendQueue.cpp) ---
public:
    // MusicBackend: remote queues
    // A new stream of the output's server queue (newest value only): an empty snapshot while
    // not connected, the snapshots of a queue watch while connected. Never finished here.
    Support::Channel<MusicBackendKit::RemoteQueueSnapshot> queue(OutputID on) override;
    // One command at a time, each awaited; deletes in descending index. A server refusal that
    // names an index error or the buffer is QueueEditError::buffered(); the rest goes through map.
    QCoro::Task<void> edit(MusicBackendKit::QueueEdit edit, OutputID on, Token token) override;
    // The trimmed name must not be empty (checked first, also when not connected).
    QCoro::Task<void> saveQueueAsPlaylist(OutputID on, QString name, Token token) override;

    static const QString playlistNameMissingText;
    static const QString emptyQueueText;
    static const QString nothingToSaveText;
    // The details of a server error, lowercased, contain "indexerror" or "buffer".
    static bool isBufferedRefusal(const QString& details);
    // Code 8, or details that, lowercased, contain "empty queue" or "queueempty".
    static bool isEmptyQueueRefusal(qint64 code, const QString& details);

    const MAQueuePolicy& queuePolicy() const { return queuePolicy_; }
    // Open streams, for tests and diagnostics.
    qsizetype nowPlayingWatcherCount() const { return qsizetype(watchers_.size()); }
    qsizetype queueWatcherCount() const { return qsizetype(queueWatchers_.size()); }

private:
    // One open now-playing stream; its task runs the watch (or waits for This Mac's player).
    // Dropping the record cancels the task.
    struct Watcher {
        Watcher(OutputID output, Support::ChannelSender<NowPlaying> sender)
            : output(std::move(output)), sender(std::move(sender)) {}
        OutputID output;
        Support::ChannelSender<NowPlaying> sender;
        std::optional<Support::CancellationSource> task;
        ~Watcher();
    };
    // One open queue stream; its task runs the queue watch while a client is held.
    struct QueueWatcher {
        QueueWatcher(OutputID output, Support::ChannelSender<MusicBackendKit::RemoteQueueSnapshot> sender)
            : output(std::move(output)), sender(std::move(sender)) {}
        OutputID output;
        Support::ChannelSender<MusicBackendKit::RemoteQueueSnapshot> sender;
        std::optional<Support::CancellationSource> task;
        ~QueueWatcher();
    };
    void startWatcher(quint64 key);
    void startQueueWatcher(quint64 key);
    void restartQueueWatchers();
    void stopQueueWatchers();
    void restartLocalWatchers();
    // Stores a player a watch fetched, while the watch's client is still the one held.
    std::function<void(const MAPlayer&)> playerCache(const std::shared_ptr<MusicAssistantClient>& client);
    static QCoro::Task<void> runLocalNowPlayingWatch(std::weak_ptr<MusicAssistantBackend> weak,
                                                     std::shared_ptr<MusicAssistantClient> client,
                                                     Support::ChannelSender<NowPlaying> sender,
                                                     Support::CancellationToken token);
    static QCoro::Task<QString> resolveWatchedQueueID(std::weak_ptr<MusicAssistantBackend> weak, OutputID output,
                                                      std::shared_ptr<MusicAssistantClient> client,
                                                      Support::CancellationToken token);

    const MAQueuePolicy queuePolicy_ = MAQueuePolicy::standard();
    std::map<quint64, Watcher> watchers_;
    std::map<quint64, QueueWatcher> queueWatchers_;
    quint64 nextWatcherKey_ = 0;
    // --- end of live now playing and remote queues ---

    // --- Favourites, playlists, radio, recommendations, library changes and playback activity
    // (MusicAssistantBackendFavorites.cpp, …Playlists.cpp, …Radio.cpp, …Discover.cpp,
    // …LibraryChanges.cpp, …Activity.cpp) ---
public:
    // MusicBackend: favourites. Marking sends the id's raw value unchanged; unmarking takes only
    // "library" URIs (refused before the connection is looked at). Counts and pages ask the
    // server every time; a page's item and count requests run together, a failed count leaves
    // the total open.
    QCoro::Task<void> setFavorite(MusicBackendKit::MediaID item, bool isFavorite, Token token) override;
    QCoro::Task<void> favoriteCurrentTrack(OutputID on, Token token) override;
    QCoro::Task<std::optional<qint64>> favoriteCount(MusicBackendKit::MediaKind kind, Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryTrack>> favoriteTracks(MusicBackendKit::PageRequest page,
                                                                                    Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryAlbum>> favoriteAlbums(MusicBackendKit::PageRequest page,
                                                                                    Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryArtist>> favoriteArtists(
        MusicBackendKit::PageRequest page, Token token) override;
    // Reorder rights from the command list known now; a running command probe is not awaited.
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryPlaylist>> favoritePlaylists(
        MusicBackendKit::PageRequest page, Token token) override;

    // MusicBackend: radio. Elements that do not read are skipped; the next offset counts the
    // elements the server sent, not the stations that read.
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryRadio>> radios(MusicBackendKit::PageRequest page,
                                                                            Token token) override;
    // A reply that is no station gives the station made of the address and name passed.
    QCoro::Task<MusicBackendKit::LibraryRadio> addRadio(QString url, QString name, Token token) override;
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryRadio>> favoriteRadios(
        MusicBackendKit::PageRequest page, Token token) override;

    // MusicBackend: playlist editing. Rename, delete, add, remove, move and export look the
    // playlist up first (by its URI), then send one command (by its library id). Server
    // refusals that name a scope or permission become forbidden with the server's text.
    QCoro::Task<MusicBackendKit::LibraryPlaylist> createPlaylist(QString name, Token token) override;
    QCoro::Task<void> renamePlaylist(MusicBackendKit::MediaID playlist, QString name, Token token) override;
    QCoro::Task<void> deletePlaylist(MusicBackendKit::MediaID playlist, Token token) override;
    QCoro::Task<void> add(QList<MusicBackendKit::MediaID> items, MusicBackendKit::MediaID playlist,
                          Token token) override;
    QCoro::Task<QString> exportPlaylist(MusicBackendKit::MediaID playlist, Token token) override;
    QCoro::Task<MusicBackendKit::LibraryPlaylist> importPlaylist(QString m3u, Token token) override;
    QCoro::Task<void> remove(QList<qint64> positions, MusicBackendKit::MediaID playlist, Token token) override;
    QCoro::Task<void> movePlaylistTrack(MusicBackendKit::MediaID playlist, qint64 from, qint64 to,
                                        Token token) override;

    // MusicBackend: recommendations, in the server's order.
    QCoro::Task<QList<MusicBackendKit::RecommendationRow>> recommendationRows(Token token) override;
    QCoro::Task<QList<MusicBackendKit::RecommendationItem>> recommendationItems(MusicBackendKit::RecommendationRow row,
                                                                               Token token) override;
    // Records come back at once; a bare reference is asked for by its URI.
    QCoro::Task<MusicBackendKit::RecommendationItem> resolve(MusicBackendKit::RecommendationItem item,
                                                             Token token) override;

    // MusicBackend: a new stream of the held server's library changes (newest 64 kept). Never
    // finished here; silent while no client is held.
    Support::Channel<MusicBackendKit::LibraryChange> libraryChanges() override;

    // A new stream of what every server output does (newest list only): the held server's
    // lists while connected, one empty list when not, an empty list when the connection goes.
    // Never finished here.
    Support::Channel<QList<MusicBackendKit::OutputActivity>> playbackActivity();

    static const QString unfavoriteNeedsLibraryText;
    static const QString playlistNeedsNameText;
    static const QString playlistFileEmptyText;
    static const QString unreadableAnswerText;
    // The details of a server error, lowercased, contain "scope" or "permission".
    static bool isPermissionRefusal(const QString& details);

    // Inspection for tests and diagnostics
    qsizetype libraryChangeSubscriberCount() const { return qsizetype(libraryChangeContinuations_.size()); }
    bool isFollowingLibraryChanges() const { return libraryChangeTask_.has_value(); }
    qsizetype activitySubscriberCount() const { return qsizetype(activityContinuations_.size()); }
    bool isWatchingActivity() const { return activityTask_.has_value(); }
    bool isActivityRefetchPending() const { return activityRefetch_.has_value(); }
    // Server events of the connection the activity follower has looked at, refetching or not.
    qint64 activityEventsSeen() const { return activityEventsSeen_; }
    const QList<MusicBackendKit::OutputActivity>& lastActivity() const { return lastActivity_; }

private:
    // A looked-up playlist: its parsed URI, the server's object as received, and its record.
    struct FetchedPlaylist {
        MAURI uri;
        MAJSON object;
        MusicBackendKit::LibraryPlaylist playlist;
    };

    template <typename Record, typename Mapped>
    QCoro::Task<MusicBackendKit::Page<Mapped>> favoriteListing(MAMediaKind kind, MusicBackendKit::PageRequest page,
                                                              std::function<Mapped(const Record&)> mapRecord, Token token);
    QCoro::Task<MusicBackendKit::Page<MusicBackendKit::LibraryRadio>> radioListing(MARequest list, MARequest count,
                                                                                  MusicBackendKit::PageRequest page,
                                                                                  Token token);
    QCoro::Task<MAJSON> write(MARequest request, Token token);
    QCoro::Task<FetchedPlaylist> fetchPlaylist(MusicBackendKit::MediaID id, Token token);
    QCoro::Task<QString> editablePlaylistID(MusicBackendKit::MediaID id, Token token);

    void removeLibraryChangeContinuation(quint64 key);
    void libraryEvent(const MAServerEvent& event, const std::shared_ptr<MusicAssistantClient>& client);
    static QCoro::Task<void> followLibraryChanges(std::weak_ptr<MusicAssistantBackend> weak,
                                                  std::shared_ptr<MusicAssistantClient> client,
                                                  Support::CancellationToken token);

    void removeActivityContinuation(quint64 key);
    void activityEvent(const MAServerEvent& event, const std::shared_ptr<MusicAssistantClient>& client);
    void cancelActivityTasks();
    static QCoro::Task<void> watchActivity(std::weak_ptr<MusicAssistantBackend> weak,
                                           std::shared_ptr<MusicAssistantClient> client,
                                           Support::CancellationToken token);
    static QCoro::Task<void> activityEventLoop(std::weak_ptr<MusicAssistantBackend> weak,
                                               std::shared_ptr<MusicAssistantClient> client,
                                               Support::Channel<MAServerEvent> events,
                                               Support::CancellationToken token);
    static QCoro::Task<void> activityStateLoop(std::weak_ptr<MusicAssistantBackend> weak,
                                               std::shared_ptr<MusicAssistantClient> client,
                                               Support::Channel<ConnectionState> states,
                                               Support::CancellationToken token);
    static QCoro::Task<void> activityRefetch(std::weak_ptr<MusicAssistantBackend> weak,
                                             std::shared_ptr<MusicAssistantClient> client,
                                             Support::CancellationToken token);
    static QCoro::Task<void> snapshotActivity(std::weak_ptr<MusicAssistantBackend> weak,
                                              std::shared_ptr<MusicAssistantClient> client,
                                              Support::CancellationToken token);

    std::map<quint64, Support::ChannelSender<MusicBackendKit::LibraryChange>> libraryChangeContinuations_;
    std::optional<Support::CancellationSource> libraryChangeTask_;
    std::map<quint64, Support::ChannelSender<QList<MusicBackendKit::OutputActivity>>> activityContinuations_;
    QList<MusicBackendKit::OutputActivity> lastActivity_;
    std::optional<Support::CancellationSource> activityTask_;
    // The pending debounced refetch; cancelled with activityTask_.
    std::optional<Support::CancellationSource> activityRefetch_;
    qint64 activityEventsSeen_ = 0;
    quint64 nextLibraryActivityKey_ = 0;
    // --- end of favourites, playlists, radio, recommendations, library changes and activity ---
};

// "MusicAssistantBackend"
QDebug operator<<(QDebug debug, const MusicAssistantBackend& backend);

} // namespace MusicAssistantKit
