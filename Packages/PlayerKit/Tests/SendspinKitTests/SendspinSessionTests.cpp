// The session against the fake server on 127.0.0.1, in virtual time: the normal connection and
// its clock, handshake failures, closes, audio and commands, the run loop's back-off, stop and
// start, redaction and destruction.
#include "Printing.h"
#include "SendspinKit/Messages/SendspinOutgoing.h"
#include "SendspinKit/Messages/SendspinClientHello.h"
#include "SendspinSessionRig.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SendspinKit;
using namespace SendspinKitTestSupport;
using namespace SendspinSessionTesting;
using namespace NetworkTestSupport;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The exact client/state text expected after a successful handshake with the rig's defaults:
// available, the rig's 150 ms buffer and 300 ms lead time, volume 100 and not muted. It is
// compared whole, so key order and spacing must match the session's encoding.
const QString sendspinAuthOKState =
    uR"({"payload":{"available":true,"player":{"min_buffer_ms":150,"muted":false,"required_lead_time_ms":300,"static_delay_ms":0,"supported_commands":[],"volume":100}},"type":"client/state"})"_s;

// True once the collector coroutine has appended a Synchronized event to the rig's shared list.
// The list only grows while the event loop runs, so this reads what settle() or spinUntil() has
// let through so far.
bool sendspinIsSynchronized(const SendspinSessionRig& rig)
{
    return !rig.eventsOf<SendspinEvent::Synchronized>().isEmpty();
}

// Starts the rig and runs it until the clock has converged.
void sendspinSynchronize(SendspinSessionRig& rig)
{
    // Starting settles the handshake first, so the loop begins with the auth and hello frames
    // already at the server.
    rig.start();
    // At most 400 slices of 100 ms, that is 40 s of virtual time. The loop stops after the first
    // slice that yields a Synchronized event.
    for (int slice = 0; slice < 400 && !sendspinIsSynchronized(rig); ++slice)
        rig.advance(100ms);
    ASSERT_TRUE(sendspinIsSynchronized(rig));
}

} // namespace

TEST(SendspinSessionConnection, ANormalConnectionAuthenticatesSynchronisesAndReportsItsState)
{
    // 200 ppm of drift in the exchange model, with its 2000 µs jitter.
    SendspinSessionRig rig(200);
    rig.start();
    // Real-time spinning only: the first two frames, auth then hello, must reach the server
    // without any virtual time passing.
    ASSERT_TRUE(spinUntil([&] { return rig.server.received.size() >= 2; }));
    EXPECT_EQ(rig.server.received[0], uR"({"client_id":"tavlen-test","token":"T","type":"auth"})"_s);
    // Compared against the encoder's own output for the rig's configuration, so this holds
    // whatever the hello encoding is.
    EXPECT_EQ(rig.server.received[1], SendspinOutgoing::encode(rig.configuration.hello()));

    for (int slice = 0; slice < 400 && !sendspinIsSynchronized(rig); ++slice)
        rig.advance(100ms);
    ASSERT_TRUE(sendspinIsSynchronized(rig));
    // The state can trail the Synchronized event on the socket, so wait until the server has it.
    ASSERT_TRUE(spinUntil([&] { return rig.server.receivedOfType(u"client/state"_s).size() == 1; }));

    // Two bursts of eight, then the state, sent before synchronized was emitted.
    EXPECT_EQ(rig.server.receivedOfType(u"client/time"_s).size(), 16);
    // The state is the last frame, after the sixteen time requests.
    EXPECT_EQ(rig.server.received.last(), sendspinAuthOKState);
    // Exactly two events so far: Connected, carrying the server's hello, then Synchronized.
    ASSERT_EQ(rig.events->size(), 2);
    ASSERT_TRUE(rig.events->at(0).as<SendspinEvent::Connected>());
    EXPECT_EQ(rig.events->at(0).as<SendspinEvent::Connected>()->hello.name, u"Test Server"_s);
    EXPECT_TRUE(rig.events->at(1).as<SendspinEvent::Synchronized>());
    EXPECT_EQ(rig.session->phase(), SendspinSession::Phase::running);
    EXPECT_TRUE(rig.session->isAvailable());

    // The burst that converged ended now: the next starts 10 s later.
    rig.advance(9999ms, 1ms * 9999);
    EXPECT_EQ(rig.server.receivedOfType(u"client/time"_s).size(), 16);
    // The one remaining millisecond reaches 10 s, and a third burst of eight goes out: 16 + 8 =
    // 24.
    rig.advance(1ms);
    EXPECT_EQ(rig.server.receivedOfType(u"client/time"_s).size(), 24);
    EXPECT_EQ(rig.events->size(), 2); // later bursts emit nothing
}

TEST(SendspinSessionConnection, TheClockFollowsADriftingServerWithinAHundredMicroseconds)
{
    // Drift of both signs, each in a fresh rig.
    for (const double ppm : {200.0, -200.0}) {
        SCOPED_TRACE(ppm);
        SendspinSessionRig rig(ppm);
        rig.start();
        // Five minutes of warm-up, so errors from convergence do not enter the measurement.
        rig.advance(5min);
        double sumOfSquares = 0;
        int samples = 0;
        // 3000 slices of 100 ms, five more minutes of virtual time, one sample per slice.
        for (int slice = 0; slice < 3000; ++slice) {
            rig.advance(100ms);
            const qint64 c = rig.localNowMicros();
            // The model maps local time c to true server time, rounded to whole microseconds, and
            // the session maps it back. A perfect estimate returns c.
            const std::optional<qint64> local = rig.session->localMicros(std::llround(rig.model.serverMicros(double(c))));
            ASSERT_TRUE(local.has_value());
            const double error = double(*local - c);
            sumOfSquares += error * error;
            ++samples;
        }
        // Root mean square error at most 100 µs. Every sample off by 50 µs would give exactly 50.
        EXPECT_LE(std::sqrt(sumOfSquares / samples), 100.0);
    }
}

// One table row: id names the instance, script sets up the fake server before start, wait is the
// virtual time until the error is due, and expected is the Disconnected error.
struct SendspinHandshakeCase {
    const char* id;
    std::function<void(FakeSendspinServer&)> script;
    std::chrono::milliseconds wait;
    SendspinError expected;
};

class SendspinHandshakeFailure : public testing::TestWithParam<SendspinHandshakeCase> {};

TEST_P(SendspinHandshakeFailure, EndsTheConnectionWithItsError)
{
    SendspinSessionRig rig;
    // Scripted before start, so the first and only connection sees the server's behaviour.
    GetParam().script(rig.server);
    rig.start();
    // Extra settling condition: some frame, at least the auth, must have reached the server before
    // virtual time moves.
    rig.quiet = [&] { return !rig.server.received.isEmpty(); };
    // Virtual time up to 1 ms before the deadline, in one slice. With a wait of 1 ms the total is
    // 0, so advance() only settles once. With 10000 ms it is one 9999 ms slice.
    rig.advance(GetParam().wait - 1ms, 1ms * (GetParam().wait.count() - 1));
    // Cleared so later settles do not depend on it.
    rig.quiet = {};
    const bool timed = GetParam().expected.kind() == SendspinError::Kind::timeout;
    // Only time-outs wait on virtual time. Every other case must end through socket I/O alone.
    if (timed) {
        EXPECT_TRUE(rig.eventsOf<SendspinEvent::Disconnected>().isEmpty());
        // The final millisecond reaches the deadline exactly.
        rig.advance(1ms);
    }
    ASSERT_TRUE(spinUntil([&] { return !rig.eventsOf<SendspinEvent::Disconnected>().isEmpty(); }));
    EXPECT_EQ(rig.eventsOf<SendspinEvent::Disconnected>().first().error, GetParam().expected);
    // This only constrains roleRejected: in that case no Connected event may have been emitted.
    // Every other case passes regardless.
    EXPECT_TRUE(rig.eventsOf<SendspinEvent::Connected>().isEmpty() ||
                GetParam().expected.kind() != SendspinError::Kind::roleRejected);
    // Not established: the next attempt comes 1 s later (attempt 1), then 2 s after that.
    EXPECT_EQ(rig.recorder->attemptMillis.size(), 1);
    // Only the time-out cases check the close code.
    if (timed) {
        // The session ended it while the socket was open: closed with 1000, without close().
        ASSERT_TRUE(spinUntil([&] { return !rig.server.closeCodes.isEmpty(); }));
        // 1000 is the WebSocket normal-closure code.
        EXPECT_EQ(rig.server.closeCodes.first(), 1000);
    }
}

// Each instance is named by its id, so ids must be unique and valid as gtest names. The two 10000
// ms rows time out in the auth and server/hello steps. The roles list without a player role yields
// roleRejected.
INSTANTIATE_TEST_SUITE_P(
    Table, SendspinHandshakeFailure,
    testing::Values(
        SendspinHandshakeCase{"AuthReplyArray", [](FakeSendspinServer& s) { s.authReply = u"[]"_s; }, 1ms,
                              SendspinError::handshake(u"unexpected auth reply"_s)},
        SendspinHandshakeCase{"AuthReplyOtherType",
                              [](FakeSendspinServer& s) { s.authReply = uR"({"type":"nope"})"_s; }, 1ms,
                              SendspinError::handshake(u"unexpected auth reply"_s)},
        SendspinHandshakeCase{"AuthReplyNotJSON", [](FakeSendspinServer& s) { s.authReply = u"hello"_s; }, 1ms,
                              SendspinError::handshake(u"unexpected auth reply"_s)},
        SendspinHandshakeCase{"ClosedDuringAuth",
                              [](FakeSendspinServer& s) { s.authClose = std::pair<int, QString>{1001, {}}; }, 1ms,
                              SendspinError::handshake(u"closed during auth"_s)},
        SendspinHandshakeCase{"WrongToken", [](FakeSendspinServer& s) { s.expectedToken = u"other"_s; }, 1ms,
                              SendspinError::unauthorized(u"bad token"_s)},
        SendspinHandshakeCase{"SilentAuth", [](FakeSendspinServer& s) { s.authReply.reset(); }, 10000ms,
                              SendspinError::timeout(u"auth"_s)},
        SendspinHandshakeCase{"NoServerHello", [](FakeSendspinServer& s) { s.answerHello = false; }, 10000ms,
                              SendspinError::timeout(u"server/hello"_s)},
        SendspinHandshakeCase{"OtherRole",
                              [](FakeSendspinServer& s) { s.roles = {u"controller@v1"_s}; }, 1ms,
                              SendspinError::roleRejected()}),
    [](const testing::TestParamInfo<SendspinHandshakeCase>& info) { return std::string(info.param.id); });

TEST(SendspinSessionConnection, AnAuthDeadlineAfterTheTokenWasAcceptedIsIgnored)
{
    SendspinSessionRig rig;
    // The server answers neither auth nor hello on its own.
    rig.server.authReply.reset();
    rig.server.answerHello = false;
    rig.start();
    rig.quiet = [&] { return !rig.server.received.isEmpty(); };
    // 9 s in, before the 10 s auth deadline.
    rig.advance(9s);
    // The test accepts the token by hand, at 9 s.
    rig.server.sendText(uR"({"type":"auth_ok"})"_s);
    // The hello, the second frame, goes out in reply to auth_ok.
    ASSERT_TRUE(spinUntil([&] { return rig.server.received.size() == 2; }));
    // The auth deadline would have been at 10 s; the hello deadline is 10 s after the hello.
    rig.advance(9999ms, 1ms * 9999);
    EXPECT_TRUE(rig.eventsOf<SendspinEvent::Disconnected>().isEmpty());
    // At 19 s, 10 s after the hello, its deadline fires.
    rig.advance(1ms);
    ASSERT_TRUE(spinUntil([&] { return !rig.eventsOf<SendspinEvent::Disconnected>().isEmpty(); }));
    EXPECT_EQ(rig.eventsOf<SendspinEvent::Disconnected>().first().error, SendspinError::timeout(u"server/hello"_s));
}

TEST(SendspinSessionConnection, AServerCloseWhileRunningIsATransportErrorWithItsCode)
{
    SendspinSessionRig rig;
    // Synchronized, so the connection counts as established.
    sendspinSynchronize(rig);
    rig.server.closeCurrent(1001);
    ASSERT_TRUE(spinUntil([&] { return !rig.eventsOf<SendspinEvent::Disconnected>().isEmpty(); }));
    // The server's close code appears in the error text.
    EXPECT_EQ(rig.eventsOf<SendspinEvent::Disconnected>().first().error, SendspinError::transport(u"closed 1001"_s));
    // Established: the back-off restarts at 1 s, then 2 s and 5 s while reconnects keep failing.
    rig.server.authClose = std::pair<int, QString>{1001, {}};
    // Milliseconds since the rig's start. The clock starts at 1000 s, the same point the recorder
    // measures from.
    const qint64 droppedAt = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 rig.clock.now() - (Support::ManualClock::TimePoint{} + 1000s))
                                 .count();
    // Eight seconds in 1 ms slices, so attempts are timed to the millisecond. After the drop they
    // come at 1000, 3000 and 8000 ms, and the last falls exactly at the end.
    rig.advance(8s, 1ms);
    ASSERT_EQ(rig.recorder->attemptMillis.size(), 4);
    EXPECT_EQ(rig.recorder->attemptMillis[1] - droppedAt, 1000);
    EXPECT_EQ(rig.recorder->attemptMillis[2] - rig.recorder->attemptMillis[1], 2000);
    EXPECT_EQ(rig.recorder->attemptMillis[3] - rig.recorder->attemptMillis[2], 5000);
}

TEST(SendspinSessionConnection, TimeRepliesForAnotherExchangeAreIgnored)
{
    SendspinSessionRig rig;
    // Every reply carries the override value 42, which matches no pending exchange.
    // exchangeSettled() treats this as settled, since no matching reply can come.
    rig.server.replyTransmittedOverride = 42;
    rig.start();
    // Three seconds in 1 ms slices: enough for the first exchange to time out and the second to
    // start.
    rig.advance(3s, 1ms);
    // Each exchange waited for its own reply until its 2 s time-out (armed once the request has
    // gone out; the server's answer moved the clock by its processing time meanwhile).
    ASSERT_GE(rig.server.timeRequests.size(), 2);
    // The server answered every request, yet none counted.
    EXPECT_EQ(rig.server.answered.size(), rig.server.timeRequests.size());
    // Request values are microseconds: the spacing is the 2 s time-out plus under 10 ms of
    // processing.
    EXPECT_GE(rig.server.timeRequests[1] - rig.server.timeRequests[0], 2'000'000);
    EXPECT_LT(rig.server.timeRequests[1] - rig.server.timeRequests[0], 2'010'000);
    // No exchange succeeded, so the session never leaves syncing.
    EXPECT_EQ(rig.session->phase(), SendspinSession::Phase::syncing);
}

TEST(SendspinSessionConnection, WithoutRepliesBurstsLastSixteenSecondsAndTheStateGoesOutOnce)
{
    SendspinSessionRig rig;
    // Requests reach the server but no reply comes back, so each exchange ends by its time-out.
    rig.server.dropTimeReplies = true;
    rig.start();
    ASSERT_TRUE(spinUntil([&] { return rig.server.timeRequests.size() == 1; }));
    // 3999 ms after the first request: no state yet.
    rig.advance(3999ms, 1ms);
    EXPECT_TRUE(rig.server.receivedOfType(u"client/state"_s).isEmpty());
    // At 4 s the state goes out once, marked unavailable.
    rig.advance(1ms);
    ASSERT_EQ(rig.server.receivedOfType(u"client/state"_s).size(), 1);
    EXPECT_TRUE(rig.server.receivedOfType(u"client/state"_s).first().contains(u"\"available\":false"_s));
    rig.advance(12s - 1ms, 1ms); // 16 s after server/hello, less a millisecond
    // Eight requests, one burst, each ending on its 2 s time-out: 8 × 2 s = 16 s.
    EXPECT_EQ(rig.server.timeRequests.size(), 8);
    rig.advance(1ms);
    EXPECT_EQ(rig.server.timeRequests.size(), 9); // the next burst at once
    // Forty more seconds in 2 s slices: the unavailable state is never repeated.
    rig.advance(40s, 2s);
    EXPECT_EQ(rig.server.receivedOfType(u"client/state"_s).size(), 1);
    EXPECT_EQ(rig.session->phase(), SendspinSession::Phase::syncing);
}

TEST(SendspinSessionConnection, AudioIsCountedUntilTheClockConvergesThenConverted)
{
    SendspinSessionRig rig;
    // Without replies the clock cannot converge, so audio cannot be converted yet.
    rig.server.dropTimeReplies = true;
    rig.start();
    // Server timestamps 5 and 6 µs; both chunks only count as dropped.
    rig.server.sendAudio(5, QByteArray("ab"));
    rig.server.sendAudio(6, QByteArray("cd"));
    rig.server.sendBinary(QByteArray(1, '\x04')); // too short: neither counted nor emitted
    rig.server.sendBinary(QByteArray("\x07xyz"));  // not audio
    // Two, so neither malformed frame was counted.
    ASSERT_TRUE(spinUntil([&] { return rig.session->droppedChunks() == 2; }));
    rig.server.dropTimeReplies = false;
    for (int slice = 0; slice < 400 && !sendspinIsSynchronized(rig); ++slice)
        rig.advance(100ms);
    ASSERT_TRUE(sendspinIsSynchronized(rig));

    // Half a second ahead of the server's current time.
    const qint64 serverMicros = rig.server.serverNowMicros() + 500000;
    rig.server.sendAudio(serverMicros, QByteArray("pcm"));
    // Extreme timestamps still keep their order after conversion: the minimum maps before the
    // normal chunk and the maximum after it.
    rig.server.sendAudio(std::numeric_limits<qint64>::min(), QByteArray("lo"));
    rig.server.sendAudio(std::numeric_limits<qint64>::max(), QByteArray("hi"));
    ASSERT_TRUE(spinUntil([&] { return rig.eventsOf<SendspinEvent::Audio>().size() == 3; }));
    const auto audio = rig.eventsOf<SendspinEvent::Audio>();
    // The chunk is passed through unchanged next to its local time.
    EXPECT_EQ(audio[0].chunk, (SendspinAudioChunk{serverMicros, QByteArray("pcm")}));
    // Same result as the session's own conversion at this moment.
    EXPECT_EQ(audio[0].localMicros, *rig.session->localMicros(serverMicros));
    EXPECT_LT(audio[1].localMicros, audio[0].localMicros);
    EXPECT_GT(audio[2].localMicros, audio[0].localMicros);
    // Still two: nothing received after convergence was dropped.
    EXPECT_EQ(rig.session->droppedChunks(), 2);
}

TEST(SendspinSessionConnection, ServerCommandsAndReports)
{
    SendspinSessionRig rig;
    sendspinSynchronize(rig);
    rig.server.sendVolume(150);
    rig.server.sendMute(true);
    // Neither this nor the next command adds an event, as the count of five shows.
    rig.server.sendText(uR"({"payload":{"player":{"command":"set_static_delay","static_delay_ms":5}},"type":"server/command"})"_s);
    rig.server.sendText(uR"({"payload":{"player":{"command":"next"}},"type":"server/command"})"_s);
    rig.server.sendGroupUpdate(u"playing"_s);
    // The group update is sent last; frames on one socket arrive in order, so waiting for it
    // covers the earlier ones.
    ASSERT_TRUE(spinUntil([&] { return !rig.eventsOf<SendspinEvent::GroupUpdated>().isEmpty(); }));
    EXPECT_EQ(rig.eventsOf<SendspinEvent::SetVolume>(), QList<SendspinEvent::SetVolume>{{150}});
    EXPECT_EQ(rig.eventsOf<SendspinEvent::SetMute>(), QList<SendspinEvent::SetMute>{{true}});
    EXPECT_EQ(rig.events->size(), 5); // connected, synchronized, volume, mute, group

    // A reported 150 goes out as volume 100.
    TestSupport::runTask(rig.session->report(150, false));
    ASSERT_TRUE(spinUntil([&] { return rig.server.receivedOfType(u"client/state"_s).size() == 2; }));
    EXPECT_TRUE(rig.server.receivedOfType(u"client/state"_s).last().contains(u"\"volume\":100"_s));
}

TEST(SendspinSessionConnection, AReportWhileDisconnectedIsStoredAndGoesOutWithTheNextState)
{
    SendspinSessionRig rig;
    // Made but not started, so there is no connection.
    rig.make();
    // -5 reads back as 0, and the values are stored without sending anything.
    TestSupport::runTask(rig.session->report(-5, true));
    EXPECT_EQ(rig.session->volume(), 0);
    EXPECT_TRUE(rig.session->isMuted());
    EXPECT_TRUE(rig.server.received.isEmpty());
    sendspinSynchronize(rig);
    // The first state after the handshake carries the stored volume and mute.
    EXPECT_TRUE(rig.server.received.last().contains(u"\"muted\":true"_s));
    EXPECT_TRUE(rig.server.received.last().contains(u"\"volume\":0"_s));
}

TEST(SendspinSessionRunLoop, AClosedPortIsRetriedOnTheBackOff)
{
    SendspinSessionRig rig;
    // Nothing listens on this port, so every attempt fails in the transport.
    rig.configuration.baseURL = QUrl(u"http://127.0.0.1:%1"_s.arg(closedLoopbackPort()));
    TestSupport::LogCapture log;
    // Settled only once each attempt has its Disconnected event.
    rig.quiet = [&] {
        return rig.eventsOf<SendspinEvent::Disconnected>().size() == rig.recorder->attemptMillis.size();
    };
    rig.start();
    // 78 s in 1 s slices, so attempts fall on whole seconds.
    rig.advance(78s, 1s);
    // Gaps of 1, 2, 5 and 10 s, then the 30 s cap: 0, 1000, 3000, 8000, 18000, 48000, 78000. The
    // last falls exactly at the end.
    EXPECT_EQ(rig.recorder->attemptMillis, (QList<qint64>{0, 1000, 3000, 8000, 18000, 48000, 78000}));
    const auto disconnects = rig.eventsOf<SendspinEvent::Disconnected>();
    ASSERT_EQ(disconnects.size(), 7);
    for (const auto& event : disconnects)
        EXPECT_EQ(event.error, SendspinError::transport(u"URLError -1004"_s));
    // Each failed attempt is logged once.
    EXPECT_EQ(log.lines().filter(u"Sendspin disconnected: transport(\"URLError -1004\")"_s).size(), 7);
    // The connecting line is logged once for all seven attempts.
    EXPECT_EQ(log.lines().filter(u"Sendspin connecting (scheme http, path prefix false)"_s).size(), 1);
}

// Every attempt asks for the endpoint at that moment, and once more when its socket has opened:
// an attempt without one opens no socket, sends nothing and emits nothing, and counts on the
// back-off like a failed one; the next endpoint's token is the one that goes out.
TEST(SendspinSessionRunLoop, EveryAttemptAsksForTheEndpointAndOneWithoutSendsNothing)
{
    SendspinSessionRig rig;
    // The first connection is closed during auth, which starts the back-off.
    rig.server.authClose = std::pair<int, QString>{1001, {}};
    std::optional<SendspinConnectionConfiguration::Endpoint> endpoint =
        SendspinConnectionConfiguration::Endpoint{rig.server.baseURL(), u"T"_s};
    int asked = 0;
    // Counts how often the session asks for the endpoint.
    rig.configuration.currentEndpoint = [&] {
        ++asked;
        return endpoint;
    };
    rig.start();
    ASSERT_TRUE(spinUntil([&] { return rig.eventsOf<SendspinEvent::Disconnected>().size() == 1; }));
    // Two asks: at the attempt and once its socket opened.
    EXPECT_EQ(asked, 2);

    // The attempts at 1 s and 3 s find no endpoint.
    endpoint.reset();
    rig.advance(3s);
    // One ask per attempt without an endpoint; with no socket there is no second.
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(rig.recorder->attemptMillis, QList<qint64>{0});
    EXPECT_EQ(rig.server.connections, 1);
    // Only the first auth frame was ever handed to a socket.
    EXPECT_EQ(*rig.recorder->sentTexts, 1);
    EXPECT_EQ(rig.eventsOf<SendspinEvent::Disconnected>().size(), 1);

    // The third back-off step (5 s) later, the attempt takes the endpoint it is given now.
    rig.server.authClose.reset();
    // Only the new token is accepted now.
    rig.server.expectedToken = u"T2"_s;
    endpoint = SendspinConnectionConfiguration::Endpoint{rig.server.baseURL(), u"T2"_s};
    // Reaches 8 s, the third back-off step after the 1 s and 3 s attempts.
    rig.advance(5s);
    ASSERT_TRUE(spinUntil([&] { return !rig.eventsOf<SendspinEvent::Connected>().isEmpty(); }));
    // Two more asks, as for the first attempt.
    EXPECT_EQ(asked, 6);
    EXPECT_EQ(rig.recorder->attemptMillis, (QList<qint64>{0, 8000}));
    EXPECT_EQ(rig.server.receivedOfType(u"auth"_s),
              (QStringList{uR"({"client_id":"tavlen-test","token":"T","type":"auth"})"_s,
                           uR"({"client_id":"tavlen-test","token":"T2","type":"auth"})"_s}));
}

TEST(SendspinSessionRunLoop, ARefusedTokenEndsTheSessionForGood)
{
    SendspinSessionRig rig;
    rig.server.expectedToken = u"other"_s;
    rig.start();
    ASSERT_TRUE(spinUntil([&] { return !rig.eventsOf<SendspinEvent::Disconnected>().isEmpty(); }));
    // Ten minutes in 10 s slices: no reconnect follows.
    rig.advance(10min, 10s);
    // The refusal is the only event.
    EXPECT_EQ(*rig.events, (QList<SendspinEvent>{SendspinEvent::Disconnected{SendspinError::unauthorized(u"bad token"_s)}}));
    EXPECT_EQ(rig.server.connections, 1);
    EXPECT_FALSE(rig.session->isRunning());
}

TEST(SendspinSessionRunLoop, LocalTimeIsUnknownUntilTwoBurstsAndAgainAfterAReconnect)
{
    SendspinSessionRig rig;
    rig.server.dropTimeReplies = true;
    rig.start();
    // Twenty seconds without replies: local time stays unknown.
    rig.advance(20s, 1s);
    EXPECT_FALSE(rig.session->localMicros(0).has_value());
    rig.server.dropTimeReplies = false;
    // Checked before each slice, so local time stays unknown until the very slice that
    // synchronizes.
    for (int slice = 0; slice < 400 && !sendspinIsSynchronized(rig); ++slice) {
        EXPECT_FALSE(rig.session->localMicros(0).has_value());
        rig.advance(100ms);
    }
    ASSERT_TRUE(rig.session->localMicros(0).has_value());
    rig.server.closeCurrent(1001);
    ASSERT_TRUE(spinUntil([&] { return !rig.eventsOf<SendspinEvent::Disconnected>().isEmpty(); }));
    // The estimate is dropped as soon as the connection ends.
    EXPECT_FALSE(rig.session->localMicros(0).has_value());
}

TEST(SendspinSessionStop, StoppingALiveConnectionSaysGoodbyeAndClosesNormally)
{
    SendspinSessionRig rig;
    sendspinSynchronize(rig);
    // Captures only lines logged from the stop on.
    TestSupport::LogCapture log;
    TestSupport::runTask(rig.session->stop(SendspinGoodbyeReason::userRequest));
    ASSERT_TRUE(spinUntil([&] { return !rig.server.closeCodes.isEmpty(); }));
    // The goodbye carries its reason and is the last frame before the close.
    EXPECT_EQ(rig.server.received.last(), uR"({"payload":{"reason":"user_request"},"type":"client/goodbye"})"_s);
    EXPECT_EQ(rig.server.closeCodes, QList<int>{1000});
    // Connected, Synchronized, then a Disconnected without an error.
    ASSERT_TRUE(spinUntil([&] { return rig.events->size() == 3; }));
    EXPECT_EQ(rig.events->last(), SendspinEvent(SendspinEvent::Disconnected{std::nullopt}));
    // A requested stop logs no disconnect.
    EXPECT_FALSE(log.contains(u"Sendspin disconnected"_s));
    EXPECT_FALSE(rig.session->isRunning());
}

TEST(SendspinSessionStop, StoppingDuringTheBackOffSendsNoGoodbye)
{
    SendspinSessionRig rig;
    rig.server.authClose = std::pair<int, QString>{1001, {}};
    rig.start();
    // The connection has ended, so the session is waiting out the 1 s back-off.
    ASSERT_TRUE(spinUntil([&] { return !rig.eventsOf<SendspinEvent::Disconnected>().isEmpty(); }));
    TestSupport::runTask(rig.session->stop(SendspinGoodbyeReason::restart));
    EXPECT_TRUE(rig.server.receivedOfType(u"client/goodbye"_s).isEmpty());
    // Stopping still ends with a Disconnected without an error.
    EXPECT_EQ(rig.events->last(), SendspinEvent(SendspinEvent::Disconnected{std::nullopt}));
    // A minute passes and no further connection opens.
    rig.advance(1min, 10s);
    EXPECT_EQ(rig.server.connections, 1);
}

TEST(SendspinSessionStop, StartTwiceOpensOneConnectionAndARestartUsesTheSameEvents)
{
    SendspinSessionRig rig;
    rig.make();
    TestSupport::runTask(rig.session->start());
    // A second start while running opens no second connection.
    TestSupport::runTask(rig.session->start());
    ASSERT_TRUE(spinUntil([&] { return !rig.eventsOf<SendspinEvent::Connected>().isEmpty(); }));
    EXPECT_EQ(rig.recorder->attemptMillis.size(), 1);
    TestSupport::runTask(rig.session->stop(SendspinGoodbyeReason::restart));
    TestSupport::runTask(rig.session->start());
    // The collector was started once in make(), so the restart's events arrive on the same list.
    ASSERT_TRUE(spinUntil([&] { return rig.eventsOf<SendspinEvent::Connected>().size() == 2; }));
    EXPECT_EQ(rig.server.connections, 2);
}

TEST(SendspinSessionStop, DestroyingARunningSessionClosesNormallyAndEndsTheEvents)
{
    SendspinSessionRig rig;
    sendspinSynchronize(rig);
    rig.session.reset();
    // Waits for the close and for the event channel to end, which stops the collector loop.
    ASSERT_TRUE(spinUntil([&] { return !rig.server.closeCodes.isEmpty() && *rig.eventsEnded; }));
    EXPECT_EQ(rig.server.closeCodes, QList<int>{1000});
    // Destruction sends no goodbye, unlike stop().
    EXPECT_TRUE(rig.server.receivedOfType(u"client/goodbye"_s).isEmpty());
}

TEST(SendspinSessionRedaction, TheTokenNeverReachesALogAnErrorOrAnEvent)
{
    const QString secret = u"SECRET-TOKEN-123"_s;
    // Created outside the rigs' scope, so it also captures their destructors.
    TestSupport::LogCapture log;
    {
        SendspinSessionRig rig(200, secret);
        // The secret is accepted, so it travels in real auth frames.
        rig.server.expectedToken = secret;
        sendspinSynchronize(rig);
        rig.server.closeCurrent(1001);
        ASSERT_TRUE(spinUntil([&] { return !rig.eventsOf<SendspinEvent::Disconnected>().isEmpty(); }));
        // Past the 1 s back-off, so a second connection authenticates with the secret.
        rig.advance(2s);
        ASSERT_TRUE(spinUntil([&] { return rig.eventsOf<SendspinEvent::Connected>().size() == 2; }));
        TestSupport::runTask(rig.session->stop(SendspinGoodbyeReason::shutdown));
        for (const auto& event : *rig.events) {
            if (const auto* disconnected = event.as<SendspinEvent::Disconnected>(); disconnected && disconnected->error) {
                EXPECT_FALSE(disconnected->error->description().contains(secret));
                EXPECT_FALSE(disconnected->error->caseText().contains(secret));
            }
        }
        // A second rig where the secret is refused, covering the unauthorized error.
        SendspinSessionRig refused(200, secret);
        refused.server.expectedToken = u"other"_s;
        refused.start();
        ASSERT_TRUE(spinUntil([&] { return !refused.eventsOf<SendspinEvent::Disconnected>().isEmpty(); }));
        EXPECT_FALSE(refused.eventsOf<SendspinEvent::Disconnected>().first().error->description().contains(secret));
    }
    // Shows the capture saw output at all, so the next check is not passing on an empty log.
    EXPECT_FALSE(log.lines().isEmpty());
    EXPECT_FALSE(log.contains(secret));
}
