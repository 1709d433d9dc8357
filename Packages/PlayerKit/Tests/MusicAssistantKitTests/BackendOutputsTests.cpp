// Outputs, playback, transport, transfer and grouping, and This Mac's Sendspin player, against
// the scripted server.
#include "BackendFixture.h"

#include "MusicAssistantKit/Models/MAPlayer.h"

#include "Support/CancellationSource.h"

#include <cmath>
#include <limits>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using namespace NetworkTestSupport::MusicAssistantJSON;
using MusicAssistantKit::MAJSON;
using MusicAssistantKit::MAPlayer;
using MusicAssistantKit::MusicAssistantBackend;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::OutputDevice;
using MusicBackendKit::PlayMode;
using MusicBackendKit::TransportCommand;
using NetworkTestSupport::Started;
using NetworkTestSupport::spinUntil;

// Checks how the backend turns players into outputs and sends play, transport, transfer and
// grouping commands, and how it finds This Mac's Sendspin player, with the fixture connected
// before each test. playersAre and playerIs script the players/all list and one player's
// players/get answer, and lastArgs reads the arguments of the most recent request for a command.
// The pending-attempt helpers let the retry tests tell attempts apart: each players/all answer
// carries a marker player named after its attempt, and seeing that marker in players() shows that
// the answer was stored.
class BackendOutputsTest : public BackendTest {
protected:
    void SetUp() override { connectNow(); }

    void playersAre(const QJsonArray& players) { server.script(u"players/all"_s, Script::result(jsonText(players))); }
    void playerIs(const QString& id, const QJsonObject& record)
    {
        server.script(u"players/get"_s, u"player_id"_s, id, Script::result(jsonText(record)));
    }

    static OutputDevice::ID output(const QString& id) { return OutputDevice::ID(id); }
    static const OutputDevice::ID& thisMac() { return OutputDevice::thisMacID(); }

    // constLast needs at least one request for the command to have been sent, so callers run the
    // command first.
    MAJSON lastArgs(const QString& command) const { return server.requestsOf(command).constLast().args; }

    // "players/all" lists no player of This Mac, only another one and a marker of the attempt.
    void pendingAttemptAnswers(int attempt)
    {
        playersAre({player(u"other"_s), player(u"attempt-%1"_s.arg(attempt))});
    }
    // The backend has stored the answer of that attempt: it sleeps before the next one.
    bool attemptAnswered(int attempt)
    {
        return spinUntil([&] { return backend->players().contains(u"attempt-%1"_s.arg(attempt)); });
    }
};

TEST_F(BackendOutputsTest, PlayersBecomeOutputs)
{
    backend->setLocalSendspinClientID(u"mac-client"_s);
    // Disabled and hidden players are left out, as is the player whose Sendspin protocol matches
    // This Mac's client id; dup appears twice in outputs but the cache keeps the later record, so
    // players() holds 8 entries.
    playersAre({
        player(u"off"_s, {{"enabled", false}}),
        player(u"hidden"_s, {{"hide_in_ui", true}}),
        player(u"kitchen"_s, {{"display_name", ""}, {"name", "Kitchen"}, {"can_group_with", QJsonArray{"mac-player", "x"}}}),
        player(u"g1"_s, {{"type", "group"}, {"available", false}}),
        player(u"p1"_s, {{"type", "player"}, {"group_members", QJsonArray{"a"}}, {"can_group_with", QJsonArray{}}}),
        player(u"g2"_s, {{"group_members", QJsonArray{"a"}}, {"display_name", "Shown"}}),
        player(u"mac-player"_s, {{"output_protocols", QJsonArray{sendspinProtocol(u"mac-client"_s)}}}),
        player(u"dup"_s, {{"name", "first"}}),
        player(u"dup"_s, {{"name", "second"}}),
    });
    const auto outputs = TestSupport::runTask(backend->outputs({}));
    QStringList ids;
    for (const auto& device : outputs)
        ids.append(device.id.rawValue);
    EXPECT_EQ(ids, (QStringList{u"kitchen"_s, u"g1"_s, u"p1"_s, u"g2"_s, u"dup"_s, u"dup"_s}));
    EXPECT_EQ(outputs[0].name, u"Kitchen"_s);
    // kitchen's can_group_with names mac-player, which becomes This Mac's id, next to x.
    EXPECT_EQ(outputs[0].groupableWith, (QSet<OutputDevice::ID>{thisMac(), output(u"x"_s)}));
    EXPECT_FALSE(outputs[0].isGroup);
    EXPECT_TRUE(outputs[1].isGroup);
    EXPECT_FALSE(outputs[1].isAvailable);
    // A missing can_group_with gives no groupable set at all, while p1's empty list gives an empty
    // set.
    EXPECT_FALSE(outputs[1].groupableWith);
    EXPECT_FALSE(outputs[2].isGroup);
    EXPECT_EQ(outputs[2].groupableWith, QSet<OutputDevice::ID>{});
    EXPECT_TRUE(outputs[3].isGroup);
    EXPECT_EQ(outputs[3].name, u"Shown"_s);
    EXPECT_EQ(outputs[0].kind, OutputDevice::Kind::remote);
    EXPECT_EQ(backend->players().value(u"dup"_s).name, u"second"_s);
    EXPECT_EQ(backend->players().size(), 8);

    // Without a client id mac-player counts as an ordinary output, so 7 outputs remain and it is
    // among them.
    backend->setLocalSendspinClientID(std::nullopt);
    const auto without = TestSupport::runTask(backend->outputs({}));
    EXPECT_EQ(without.size(), 7);
    EXPECT_TRUE(std::any_of(without.cbegin(), without.cend(), [](const auto& d) { return d.id.rawValue == u"mac-player"; }));
}

TEST_F(BackendOutputsTest, PlaySendsThePlayersOwnQueue)
{
    playerIs(u"kitchen"_s, player(u"kitchen"_s, {{"active_group", "g"}}));
    server.script(u"player_queues/play_media"_s, Script::result(u"null"_s));
    const QList<MediaID> items{MediaID(MediaKind::track, u"library://track/1"_s),
                               MediaID(MediaKind::album, u"library://album/2"_s),
                               MediaID(MediaKind::track, u"library://track/3"_s)};
    // replace(0) sends no start item; replace(2) names the third item; replace(3) lies past the
    // end and again sends none; append sends option add.
    TestSupport::runTask(backend->play(items, output(u"kitchen"_s), PlayMode::replace(0), {}));
    // The queue is the player's own id, not its active_group g.
    EXPECT_EQ(lastArgs(u"player_queues/play_media"_s)[u"queue_id"], MAJSON(u"kitchen"_s));
    EXPECT_FALSE(lastArgs(u"player_queues/play_media"_s)[u"start_item"]);
    EXPECT_EQ(lastArgs(u"player_queues/play_media"_s)[u"option"], MAJSON(u"replace"_s));
    EXPECT_EQ(lastArgs(u"player_queues/play_media"_s)[u"media"],
              MAJSON::array({MAJSON(u"library://track/1"_s), MAJSON(u"library://album/2"_s), MAJSON(u"library://track/3"_s)}));
    TestSupport::runTask(backend->play(items, output(u"kitchen"_s), PlayMode::replace(2), {}));
    EXPECT_EQ(lastArgs(u"player_queues/play_media"_s)[u"start_item"], MAJSON(u"library://track/3"_s));
    TestSupport::runTask(backend->play(items, output(u"kitchen"_s), PlayMode::replace(3), {}));
    EXPECT_FALSE(lastArgs(u"player_queues/play_media"_s)[u"start_item"]);
    TestSupport::runTask(backend->play(items, output(u"kitchen"_s), PlayMode::append(), {}));
    EXPECT_EQ(lastArgs(u"player_queues/play_media"_s)[u"option"], MAJSON(u"add"_s));
    EXPECT_FALSE(lastArgs(u"player_queues/play_media"_s)[u"start_item"]);
    // Four plays but a single players/get: later plays read the kitchen record the first one
    // fetched.
    EXPECT_EQ(server.requestsOf(u"players/get"_s).size(), 1);

    // After disconnect an empty item list finishes without error, while a non-empty one fails as
    // notConnected.
    TestSupport::runTask(backend->disconnect({}));
    TestSupport::runTask(backend->play({}, output(u"kitchen"_s), PlayMode::replace(0), {}));
    EXPECT_EQ(backendFailure(backend->play(items, output(u"kitchen"_s), PlayMode::append(), {})),
              MusicBackendError::notConnected());
}

TEST_F(BackendOutputsTest, SeekAndVolumeBecomeWholeNumbers)
{
    playerIs(u"kitchen"_s, player(u"kitchen"_s, {{"volume_level", 20}}));
    server.script(u"players/cmd/seek"_s, Script::result(u"null"_s));
    server.script(u"players/cmd/volume_set"_s, Script::result(u"null"_s));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Seek positions round to whole seconds (12.5 to 13), clamp at 0 from below, turn NaN into 0
    // and cap 1e300 at 2^53.
    const QList<std::pair<double, qint64>> seeks{{12.5, 13}, {-3, 0}, {nan, 0}, {1e300, 9007199254740992}};
    for (const auto& [seconds, position] : seeks) {
        TestSupport::runTask(backend->transport(TransportCommand::seek(seconds), output(u"kitchen"_s), {}));
        EXPECT_EQ(lastArgs(u"players/cmd/seek"_s)[u"position"], MAJSON(position)) << seconds;
    }
    // Volume levels scale by 100 and clamp to 0 through 100: 0.5 to 50, 1.2 to 100, -0.3 to 0, NaN
    // to 0, and a huge float to 100.
    const QList<std::pair<float, qint64>> levels{
        {0.5f, 50}, {1.2f, 100}, {-0.3f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {3.4e38f, 100}};
    for (const auto& [level, percent] : levels) {
        TestSupport::runTask(backend->transport(TransportCommand::setVolume(level), output(u"kitchen"_s), {}));
        EXPECT_EQ(lastArgs(u"players/cmd/volume_set"_s)[u"volume_level"], MAJSON(percent)) << level;
    }
}

TEST_F(BackendOutputsTest, CommandsGoToTheCommandTarget)
{
    // member is synced to leader, so its commands go to leader; grouped is also synced but has an
    // active group, whose active-queue lookup answers null.
    playerIs(u"member"_s, player(u"member"_s, {{"synced_to", "leader"}, {"volume_level", 10}}));
    playerIs(u"grouped"_s, player(u"grouped"_s, {{"synced_to", "leader"}, {"active_group", "group"}}));
    server.script(u"player_queues/get_active_queue"_s, u"player_id"_s, u"leader"_s,
                  Script::result(jsonText(queue(u"leader-queue"_s))));
    server.script(u"player_queues/get_active_queue"_s, u"player_id"_s, u"group"_s, Script::result(u"null"_s));
    for (const QString& command : {u"player_queues/next"_s, u"player_queues/previous"_s, u"players/cmd/play"_s,
                                   u"players/cmd/pause"_s, u"players/cmd/play_pause"_s, u"players/cmd/stop"_s,
                                   u"players/cmd/shuffle"_s, u"players/cmd/repeat"_s, u"players/cmd/volume_set"_s})
        server.script(command, Script::result(u"null"_s));

    // next asks for leader's active queue and sends its id, leader-queue.
    TestSupport::runTask(backend->transport(TransportCommand::next(), output(u"member"_s), {}));
    EXPECT_EQ(lastArgs(u"player_queues/get_active_queue"_s)[u"player_id"], MAJSON(u"leader"_s));
    EXPECT_EQ(lastArgs(u"player_queues/next"_s)[u"queue_id"], MAJSON(u"leader-queue"_s));
    // For grouped, the group's null active queue leaves the group id itself as queue_id.
    TestSupport::runTask(backend->transport(TransportCommand::previous(), output(u"grouped"_s), {}));
    EXPECT_EQ(lastArgs(u"player_queues/previous"_s)[u"queue_id"], MAJSON(u"group"_s));

    const QList<std::pair<TransportCommand, QString>> plain{
        {TransportCommand::play(), u"players/cmd/play"_s},
        {TransportCommand::pause(), u"players/cmd/pause"_s},
        {TransportCommand::togglePlayPause(), u"players/cmd/play_pause"_s},
        {TransportCommand::stop(), u"players/cmd/stop"_s},
        {TransportCommand::setShuffle(true), u"players/cmd/shuffle"_s},
        {TransportCommand::setRepeat(true), u"players/cmd/repeat"_s},
    };
    // Every plain command is addressed to leader, not to member.
    for (const auto& [command, wire] : plain) {
        TestSupport::runTask(backend->transport(command, output(u"member"_s), {}));
        EXPECT_EQ(lastArgs(wire)[u"player_id"], MAJSON(u"leader"_s)) << wire.toStdString();
    }
    EXPECT_EQ(lastArgs(u"players/cmd/shuffle"_s)[u"shuffle_enabled"], MAJSON(true));
    EXPECT_EQ(lastArgs(u"players/cmd/repeat"_s)[u"repeat_mode"], MAJSON(u"all"_s));
    TestSupport::runTask(backend->transport(TransportCommand::setRepeat(false), output(u"member"_s), {}));
    EXPECT_EQ(lastArgs(u"players/cmd/repeat"_s)[u"repeat_mode"], MAJSON(u"off"_s));
    // Volume is the exception: it is set on member itself.
    TestSupport::runTask(backend->transport(TransportCommand::setVolume(0.5f), output(u"member"_s), {}));
    EXPECT_EQ(lastArgs(u"players/cmd/volume_set"_s)[u"player_id"], MAJSON(u"member"_s));
    // Two players/get, one per output, so each record is reused across the later commands.
    EXPECT_EQ(server.requestsOf(u"players/get"_s).size(), 2);
    // Every request the commands sent had a scripted answer.
    EXPECT_TRUE(server.unscripted.isEmpty());
}

TEST_F(BackendOutputsTest, UnsupportedAndUnknownOutputsSendNoCommand)
{
    playerIs(u"mute"_s, player(u"mute"_s));
    playerIs(u"fixed"_s, player(u"fixed"_s, {{"volume_level", 30}, {"supported_features", QJsonArray{"pause"}}}));
    // The later null answer makes gone an unknown output.
    playerIs(u"gone"_s, QJsonObject());
    server.script(u"players/get"_s, u"player_id"_s, u"gone"_s, Script::result(u"null"_s));
    const MusicBackendError remote = MusicBackendError::unsupported(BackendCapabilities::remoteOutputs);
    // mute has no volume to set and fixed lists only pause, so both volume and balance fail as
    // unsupported remote outputs.
    EXPECT_EQ(backendFailure(backend->transport(TransportCommand::setVolume(0.5f), output(u"mute"_s), {})), remote);
    EXPECT_EQ(backendFailure(backend->transport(TransportCommand::setVolume(0.5f), output(u"fixed"_s), {})), remote);
    EXPECT_EQ(backendFailure(backend->transport(TransportCommand::setBalance(0.5f), output(u"fixed"_s), {})), remote);
    EXPECT_EQ(backendFailure(backend->transport(TransportCommand::play(), output(u"gone"_s), {})),
              MusicBackendError::unknownOutput(output(u"gone"_s)));
    const qsizetype before = server.requests.size();
    const MusicBackendError local = MusicBackendError::unsupported(BackendCapabilities::localOutput);
    // This Mac's volume and balance fail as an unsupported local output before any request is
    // sent.
    EXPECT_EQ(backendFailure(backend->transport(TransportCommand::setVolume(0.5f), thisMac(), {})), local);
    EXPECT_EQ(backendFailure(backend->transport(TransportCommand::setBalance(0.1f), thisMac(), {})), local);
    EXPECT_EQ(server.requests.size(), before);
    // Only the three fetches reached the server, one per remote output, and no command followed
    // them.
    EXPECT_EQ(commandsOf(server), (QStringList{u"players/get"_s, u"players/get"_s, u"players/get"_s}));
}

TEST_F(BackendOutputsTest, TransferMovesTheSourcesActiveQueue)
{
    playerIs(u"a"_s, player(u"a"_s));
    playerIs(u"b"_s, player(u"b"_s));
    server.script(u"player_queues/get_active_queue"_s, u"player_id"_s, u"a"_s, Script::result(jsonText(queue(u"q-a"_s))));
    server.script(u"player_queues/transfer"_s, Script::result(u"null"_s));
    // Transfer looks up a's active queue q-a and sends it as the source, with b's own id as the
    // target.
    TestSupport::runTask(backend->transfer(output(u"a"_s), output(u"b"_s), false, {}));
    EXPECT_EQ(lastArgs(u"player_queues/transfer"_s),
              MAJSON::object({{u"auto_play"_s, false}, {u"source_queue_id"_s, u"q-a"_s}, {u"target_queue_id"_s, u"b"_s}}));
    TestSupport::runTask(backend->transfer(output(u"a"_s), output(u"b"_s), true, {}));
    EXPECT_EQ(lastArgs(u"player_queues/transfer"_s)[u"auto_play"], MAJSON(true));

    // When the source's active queue already is the target b, transfer sends nothing, so the count
    // stays at 2.
    server.script(u"player_queues/get_active_queue"_s, u"player_id"_s, u"a"_s, Script::result(jsonText(queue(u"b"_s))));
    TestSupport::runTask(backend->transfer(output(u"a"_s), output(u"b"_s), true, {}));
    EXPECT_EQ(server.requestsOf(u"player_queues/transfer"_s).size(), 2);

    // Without a client id This Mac cannot be a target, and the transfer fails before sending.
    EXPECT_EQ(backendFailure(backend->transfer(output(u"a"_s), thisMac(), true, {})),
              MusicBackendError::backend(MusicAssistantBackend::thisMacNotRegisteredText));
    EXPECT_EQ(server.requestsOf(u"player_queues/transfer"_s).size(), 2);

    TestSupport::runTask(backend->disconnect({}));
    // A transfer onto the same output and an empty member change both finish without error even
    // while disconnected.
    TestSupport::runTask(backend->transfer(output(u"a"_s), output(u"a"_s), true, {}));
    TestSupport::runTask(backend->setGroupMembers(output(u"a"_s), {}, {}, {}));
}

TEST_F(BackendOutputsTest, GroupingResolvesMembersAndEvictsThemAfterSuccess)
{
    backend->setLocalSendspinClientID(u"mac-client"_s);
    playersAre({player(u"leader"_s), player(u"m1"_s), player(u"mac-player"_s, {{"output_protocols", QJsonArray{sendspinProtocol(u"mac-client"_s)}}})});
    TestSupport::runTask(backend->outputs({}));
    // A failing set_members reports a backend error and leaves the cache as it was; This Mac is
    // sent as its resolved player, mac-player.
    server.script(u"players/cmd/set_members"_s, Script::error(5));
    EXPECT_EQ(backendFailure(backend->setGroupMembers(output(u"leader"_s), {thisMac(), output(u"m1"_s)}, {}, {}))->kind(),
              MusicBackendError::Kind::backend);
    EXPECT_TRUE(backend->players().contains(u"leader"_s));
    EXPECT_EQ(lastArgs(u"players/cmd/set_members"_s),
              MAJSON::object({{u"player_ids_to_add"_s, MAJSON::array({MAJSON(u"mac-player"_s), MAJSON(u"m1"_s)})},
                              {u"target_player"_s, u"leader"_s}}));

    server.script(u"players/cmd/set_members"_s, Script::result(u"null"_s));
    // After success the target and the changed members leave players(), while the untouched
    // mac-player stays.
    TestSupport::runTask(backend->setGroupMembers(output(u"leader"_s), {}, {output(u"m1"_s)}, {}));
    EXPECT_EQ(lastArgs(u"players/cmd/set_members"_s),
              MAJSON::object({{u"player_ids_to_remove"_s, MAJSON::array({MAJSON(u"m1"_s)})}, {u"target_player"_s, u"leader"_s}}));
    EXPECT_FALSE(backend->players().contains(u"leader"_s));
    EXPECT_FALSE(backend->players().contains(u"m1"_s));
    EXPECT_TRUE(backend->players().contains(u"mac-player"_s));

    server.script(u"players/get"_s, u"player_id"_s, u"nobody"_s, Script::result(u"null"_s));
    playerIs(u"leader"_s, player(u"leader"_s));
    // An unknown member fails before set_members is sent, so its request count stays at 2.
    EXPECT_EQ(backendFailure(backend->setGroupMembers(output(u"leader"_s), {output(u"nobody"_s)}, {}, {})),
              MusicBackendError::unknownOutput(output(u"nobody"_s)));
    EXPECT_EQ(server.requestsOf(u"players/cmd/set_members"_s).size(), 2);
    // The first players/get ever sent is for leader, because the earlier calls used the records
    // stored by outputs.
    EXPECT_EQ(server.requestsOf(u"players/get"_s).constFirst().args[u"player_id"], MAJSON(u"leader"_s));
}

TEST(BackendLocalPlayer, TheRuleFindsThisMacsPlayer)
{
    const auto record = [](const QString& id, bool available, QList<MusicAssistantKit::MAOutputProtocol> protocols = {}) {
        MAPlayer player;
        player.playerID = id;
        player.name = id;
        player.available = available;
        if (!protocols.isEmpty())
            player.outputProtocols = protocols;
        return player;
    };
    const MusicAssistantKit::MAOutputProtocol sendspin{u"client"_s, std::nullopt, u"sendspin"_s, std::nullopt, std::nullopt, std::nullopt};
    const MusicAssistantKit::MAOutputProtocol airplay{u"client"_s, std::nullopt, u"airplay"_s, std::nullopt, std::nullopt, std::nullopt};
    // A player whose id equals the client id wins; otherwise a sendspin protocol with that client
    // id matches and an airplay one does not; an available match beats an earlier unavailable one,
    // and with none available the first match is taken.
    const struct {
        const char* id;
        QList<MAPlayer> players;
        std::optional<QString> expected;
    } cases[] = {
        {"own id", {record(u"x"_s, true), record(u"client"_s, true)}, u"client"_s},
        {"sendspin protocol", {record(u"p"_s, true, {sendspin})}, u"p"_s},
        {"other domain", {record(u"p"_s, true, {airplay})}, std::nullopt},
        {"first available", {record(u"a"_s, false, {sendspin}), record(u"b"_s, true, {sendspin})}, u"b"_s},
        {"none available", {record(u"a"_s, false, {sendspin}), record(u"b"_s, false, {sendspin})}, u"a"_s},
    };
    for (const auto& row : cases) {
        const auto found = MusicAssistantBackend::localPlayer(row.players, u"client"_s);
        EXPECT_EQ(found ? std::optional<QString>(found->playerID) : std::nullopt, row.expected) << row.id;
    }
}

TEST_F(BackendOutputsTest, ResolvingThisMacsPlayer)
{
    // Without a client id resolution fails as not registered; with one but no match, as pending;
    // with only an unavailable match, as unavailable, and none of these stores an id.
    EXPECT_EQ(backendFailure(backend->resolveLocalPlayer()), MusicBackendError::backend(MusicAssistantBackend::thisMacNotRegisteredText));
    backend->setLocalSendspinClientID(u"client"_s);
    playersAre({player(u"other"_s)});
    EXPECT_EQ(backendFailure(backend->resolveLocalPlayer()), MusicBackendError::backend(MusicAssistantBackend::thisMacPendingText));
    playersAre({player(u"client"_s, {{"available", false}})});
    EXPECT_EQ(backendFailure(backend->resolveLocalPlayer()),
              MusicBackendError::backend(MusicAssistantBackend::thisMacUnavailableText));
    EXPECT_FALSE(backend->localPlayerID());
    playersAre({player(u"client"_s)});
    // Once resolved the id is kept, and a second resolve sends no players/all.
    EXPECT_EQ(TestSupport::runTask(backend->resolveLocalPlayer()).playerID, u"client"_s);
    EXPECT_EQ(backend->localPlayerID(), u"client"_s);
    const qsizetype fetches = server.requestsOf(u"players/all"_s).size();
    EXPECT_EQ(TestSupport::runTask(backend->resolveLocalPlayer()).playerID, u"client"_s);
    EXPECT_EQ(server.requestsOf(u"players/all"_s).size(), fetches);

    // A client id that changes while "players/all" is under way ends the resolution.
    backend->setLocalSendspinClientID(u"other-client"_s);
    server.script(u"players/all"_s, Script::held(jsonText(QJsonArray{player(u"other-client"_s)})));
    Started<MAPlayer> resolving(backend->resolveLocalPlayer());
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 1; }));
    backend->setLocalSendspinClientID(u"third"_s);
    server.releaseHeld();
    // It ends as a cancellation and stores no id.
    ASSERT_TRUE(resolving.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(resolving.failure()));
    EXPECT_FALSE(backend->localPlayerID());
}

TEST_F(BackendOutputsTest, AwaitingThisMacsPlayerRetriesEveryTwoSeconds)
{
    backend->setLocalSendspinClientID(u"client"_s);
    pendingAttemptAnswers(1);
    // The sender gets one idle This Mac snapshot, on the first attempt that finds no player.
    auto [snapshots, sender] = Support::Channel<MusicBackendKit::NowPlaying>::make(Support::ChannelBuffering::unbounded());
    NetworkTestSupport::ChannelRecorder<MusicBackendKit::NowPlaying> idle(std::move(snapshots));
    Started<std::optional<QString>> waiting(backend->awaitLocalPlayerID(sender));
    ASSERT_TRUE(attemptAnswered(1));
    const auto snapshot = idle.takeNext();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(*snapshot, MusicBackendKit::NowPlaying::idle(thisMac(), fixedDate));
    // Each further attempt waits a two-second clock step after the last one.
    for (int attempt = 2; attempt <= 3; ++attempt) {
        pendingAttemptAnswers(attempt);
        clock.advance(2s);
        ASSERT_TRUE(attemptAnswered(attempt));
    }
    // After the third attempt one second is not enough for a fourth, but the next second is, and
    // the wait returns client with no further idle snapshot.
    playersAre({player(u"client"_s)});
    clock.advance(1s);
    TestSupport::runPending();
    NetworkTestSupport::spinFor(10);
    EXPECT_EQ(server.requestsOf(u"players/all"_s).size(), 3);
    clock.advance(1s);
    ASSERT_TRUE(waiting.waitDone());
    EXPECT_EQ(waiting.value(), u"client"_s);
    EXPECT_EQ(server.requestsOf(u"players/all"_s).size(), 4);
    EXPECT_TRUE(idle.noneArrives());
}

TEST_F(BackendOutputsTest, AwaitingThisMacsPlayerGivesUpAfterThirtySeconds)
{
    backend->setLocalSendspinClientID(u"client"_s);
    pendingAttemptAnswers(1);
    auto [snapshots, sender] = Support::Channel<MusicBackendKit::NowPlaying>::make(Support::ChannelBuffering::unbounded());
    NetworkTestSupport::ChannelRecorder<MusicBackendKit::NowPlaying> idle(std::move(snapshots));
    Started<std::optional<QString>> waiting(backend->awaitLocalPlayerID(sender));
    // Sixteen attempts two seconds apart span 30 seconds; after the sixteenth the wait gives up
    // with nullopt.
    for (int attempt = 1; attempt <= 16; ++attempt) {
        ASSERT_TRUE(attemptAnswered(attempt)) << attempt;
        if (attempt < 16) {
            pendingAttemptAnswers(attempt + 1);
            advanceServing(2s);
        }
    }
    ASSERT_TRUE(waiting.waitDone());
    EXPECT_EQ(waiting.value(), std::nullopt);
    EXPECT_EQ(server.requestsOf(u"players/all"_s).size(), 16);
    // Exactly one idle snapshot is sent for the whole wait.
    EXPECT_TRUE(idle.takeNext());
    EXPECT_TRUE(idle.noneArrives());

    // A cancelled wait also returns nullopt, after its own single idle snapshot.
    Support::CancellationSource cancel;
    pendingAttemptAnswers(17);
    Started<std::optional<QString>> cancelled(backend->awaitLocalPlayerID(sender, cancel.token()));
    ASSERT_TRUE(attemptAnswered(17));
    ASSERT_TRUE(idle.takeNext());
    cancel.cancel();
    ASSERT_TRUE(cancelled.waitDone());
    EXPECT_EQ(cancelled.value(), std::nullopt);
    EXPECT_TRUE(idle.noneArrives());

    // With no client id the wait ends at once with nullopt, still sending an idle snapshot.
    backend->setLocalSendspinClientID(std::nullopt);
    Started<std::optional<QString>> unregistered(backend->awaitLocalPlayerID(sender));
    ASSERT_TRUE(unregistered.waitDone());
    EXPECT_EQ(unregistered.value(), std::nullopt);
    EXPECT_TRUE(idle.takeNext());
}
