// The QWebSocket transport against a real server on 127.0.0.1: close frames, drops, refusals,
// the 4 MiB cap, cancellation, the plain-transport rule and the bounded opening.
#include "NetworkTestSupport/EventLoop.h"
#include "Printing.h"
#include "SendspinKit/Transport/URLSessionSendspinTransport.h"
#include "SendspinKitTestSupport/FakeSendspinServer.h"
#include "Support/CancellationSource.h"
#include "Support/ManualClock.h"

#include <gtest/gtest.h>

using namespace SendspinKit;
using namespace SendspinKitTestSupport;
using namespace NetworkTestSupport;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Keeps the host and port of the server's base URL but replaces its scheme with ws and its path
// with /sendspin, so every rig and silent-server test dials the same socket endpoint.
QUrl sendspinSocketURL(const QUrl& base)
{
    QUrl url = base;
    url.setScheme(u"ws"_s);
    url.setPath(u"/sendspin"_s);
    return url;
}

// Opens a transport to the server and waits until the server holds its socket.
struct SendspinTransportRig {
    // Virtual clock handed to the transport; no rig test advances it, so no opening timeout can
    // fire while a rig is in use.
    Support::ManualClock clock;
    FakeSendspinServer server;
    // Held through unique_ptr so a test can destroy the transport partway through with reset() and
    // then check the close code that destruction sends.
    std::unique_ptr<URLSessionSendspinTransport> transport;

    SendspinTransportRig()
    {
        // The server member is constructed before this body runs, so its baseURL is ready here;
        // open() checks later that the opening really succeeded.
        transport = std::make_unique<URLSessionSendspinTransport>(sendspinSocketURL(server.baseURL()), clock);
        transport->connect();
    }

    // Sends a text so the socket is known to be open at both ends.
    bool open()
    {
        // A finished send does not show that the server has taken the socket; spinning until the
        // server lists "hi" does, so closeCurrent, abortCurrent and sendText then act on this
        // connection.
        Started<void> sending(transport->send(u"hi"_s));
        return sending.waitDone() && !sending.failure() &&
               spinUntil([this] { return server.received.contains(u"hi"_s); });
    }

    SendspinFrame receive()
    {
        // The default token cannot cancel, so this receive ends only with a frame or a failure;
        // throwing when it never ends fails the test instead of reading a value that was never
        // set.
        Started<SendspinFrame> receiving(transport->receive({}));
        if (!receiving.waitDone())
            throw std::runtime_error("receive did not end");
        return receiving.value();
    }
};

// Gives nullopt when the receive never ends, and otherwise whatever failureAs extracts from its
// failure.
std::optional<SendspinError> sendspinReceiveFailure(SendspinTransport& transport)
{
    Started<SendspinFrame> receiving(transport.receive({}));
    if (!receiving.waitDone())
        return std::nullopt;
    return failureAs<SendspinError>(receiving.failure());
}

} // namespace

TEST(SendspinTransport, APeersCloseFrameGivesItsCodeAndReason)
{
    SendspinTransportRig rig;
    ASSERT_TRUE(rig.open());
    // An application code in the 4000 range, with a reason, must come back as a closed frame, not
    // as a failure.
    rig.server.closeCurrent(4001, u"bad token"_s);
    EXPECT_EQ(rig.receive(), SendspinFrame::makeClosed(4001, u"bad token"_s));
    // Every later receive gives the same frame.
    EXPECT_EQ(rig.receive(), SendspinFrame::makeClosed(4001, u"bad token"_s));
}

TEST(SendspinTransport, ACloseWithoutReasonGivesNoReason)
{
    SendspinTransportRig rig;
    ASSERT_TRUE(rig.open());
    // With no reason sent, the frame's reason is nullopt rather than an empty string.
    rig.server.closeCurrent(1001);
    EXPECT_EQ(rig.receive(), SendspinFrame::makeClosed(1001, std::nullopt));
}

TEST(SendspinTransport, FramesArriveInOrder)
{
    SendspinTransportRig rig;
    ASSERT_TRUE(rig.open());
    rig.server.sendText(u"one"_s);
    // The length argument makes the array hold exactly four bytes, and this binary frame must
    // arrive unchanged between the two texts.
    rig.server.sendBinary(QByteArray("\x04two", 4));
    rig.server.sendText(u"three"_s);
    EXPECT_EQ(rig.receive(), SendspinFrame::makeText(u"one"_s));
    EXPECT_EQ(rig.receive(), SendspinFrame::makeBinary(QByteArray("\x04two", 4)));
    EXPECT_EQ(rig.receive(), SendspinFrame::makeText(u"three"_s));
}

TEST(SendspinTransport, AnAbortedConnectionIsALostConnection)
{
    SendspinTransportRig rig;
    ASSERT_TRUE(rig.open());
    // Aborting drops the connection without a closing handshake, so receive reports a transport
    // error instead of a closed frame.
    rig.server.abortCurrent();
    EXPECT_EQ(sendspinReceiveFailure(*rig.transport), SendspinError::transport(u"URLError -1005"_s));
}

TEST(SendspinTransport, AClosedPortIsRefused)
{
    Support::ManualClock clock;
    // Nothing listens on closedLoopbackPort(), so the opening fails; the later send reports the
    // same error, so the failure stays in place for later calls.
    URLSessionSendspinTransport transport(QUrl(u"ws://127.0.0.1:%1/sendspin"_s.arg(closedLoopbackPort())), clock);
    transport.connect();
    EXPECT_EQ(sendspinReceiveFailure(transport), SendspinError::transport(u"URLError -1004"_s));
    Started<void> sending(transport.send(u"x"_s));
    ASSERT_TRUE(sending.waitDone());
    EXPECT_EQ(failureAs<SendspinError>(sending.failure()), SendspinError::transport(u"URLError -1004"_s));
}

TEST(SendspinTransport, FourMebibytesAreDeliveredAndOneByteMoreNever)
{
    SendspinTransportRig rig;
    ASSERT_TRUE(rig.open());
    // 4194304 = 4 × 1024 × 1024 bytes, exactly 4 MiB, the largest message that must still be
    // delivered.
    const QByteArray largest(4194304, 'a');
    rig.server.sendBinary(largest);
    const SendspinFrame frame = rig.receive();
    EXPECT_EQ(frame.kind, SendspinFrame::Kind::binary);
    EXPECT_EQ(frame.bytes.size(), 4194304);

    // One byte over the cap; either a SendspinError failure or a closed frame with code 1009
    // passes.
    rig.server.sendBinary(QByteArray(4194305, 'b'));
    Started<SendspinFrame> receiving(rig.transport->receive({}));
    ASSERT_TRUE(receiving.waitDone());
    if (receiving.failure()) {
        EXPECT_TRUE(failureAs<SendspinError>(receiving.failure()).has_value());
    } else {
        // Qt fails the connection itself with 1009 (message too big).
        EXPECT_EQ(receiving.value().kind, SendspinFrame::Kind::closed);
        EXPECT_EQ(receiving.value().code, 1009);
    }
}

TEST(SendspinTransport, CancellingAWaitingReceiveClosesWithNormalClosure)
{
    SendspinTransportRig rig;
    ASSERT_TRUE(rig.open());
    Support::CancellationSource cancel;
    Started<SendspinFrame> receiving(rig.transport->receive(cancel.token()));
    // With nothing sent by the server, 20 ms of spinning shows the receive is really waiting
    // before its token is cancelled.
    spinFor(20);
    ASSERT_FALSE(receiving.done());
    cancel.cancel();
    ASSERT_TRUE(receiving.waitDone());
    EXPECT_TRUE(isCancellation(receiving.failure()));
    rig.transport.reset(); // the socket lingers until the closing handshake ends
    ASSERT_TRUE(spinUntil([&] { return !rig.server.closeCodes.isEmpty(); }));
    // Exactly one code is expected: cancelling plus destroying must not close twice.
    EXPECT_EQ(rig.server.closeCodes, QList<int>{1000});
}

TEST(SendspinTransport, CloseSendsTheCodeAndLaterCallsAreDisconnected)
{
    SendspinTransportRig rig;
    ASSERT_TRUE(rig.open());
    Started<void> closing(rig.transport->close(1000));
    EXPECT_TRUE(closing.done()); // returns at once
    // After close, calls fail with "disconnected" rather than with a socket error.
    EXPECT_EQ(sendspinReceiveFailure(*rig.transport), SendspinError::transport(u"disconnected"_s));
    Started<void> sending(rig.transport->send(u"late"_s));
    ASSERT_TRUE(sending.waitDone());
    EXPECT_EQ(failureAs<SendspinError>(sending.failure()), SendspinError::transport(u"disconnected"_s));
    // Destroying a transport that was already closed must add no second close frame: closeCodes
    // must still hold a single 1000.
    rig.transport.reset();
    ASSERT_TRUE(spinUntil([&] { return !rig.server.closeCodes.isEmpty(); }));
    EXPECT_EQ(rig.server.closeCodes, QList<int>{1000});
}

TEST(SendspinTransport, DestroyingAnOpenTransportClosesWithNormalClosure)
{
    SendspinTransportRig rig;
    ASSERT_TRUE(rig.open());
    // With no close() call first, destruction alone must send 1000.
    rig.transport.reset();
    ASSERT_TRUE(spinUntil([&] { return !rig.server.closeCodes.isEmpty(); }));
    EXPECT_EQ(rig.server.closeCodes, QList<int>{1000});
}

TEST(SendspinTransport, APlainAddressOutsideTheLocalNetworkIsRefusedWithoutASocket)
{
    Support::ManualClock clock;
    // A plain ws address naming a host outside the local network.
    URLSessionSendspinTransport transport(QUrl(u"ws://music.example.com:8095/sendspin"_s), clock);
    transport.connect();
    // Refused before any lookup: both calls fail at once, and no timer waits for an opening.
    EXPECT_EQ(clock.pendingSleepCount(), 0);
    Started<void> sending(transport.send(u"x"_s));
    ASSERT_TRUE(sending.done());
    EXPECT_EQ(failureAs<SendspinError>(sending.failure()), SendspinError::transport(u"URLError -1022"_s));
    // The description puts the error string inside a fixed sentence.
    EXPECT_EQ(failureAs<SendspinError>(sending.failure())->description(),
              u"The Sendspin connection failed (URLError -1022)."_s);
    Started<SendspinFrame> receiving(transport.receive({}));
    ASSERT_TRUE(receiving.done());
    EXPECT_EQ(failureAs<SendspinError>(receiving.failure()), SendspinError::transport(u"URLError -1022"_s));
}

TEST(SendspinTransport, ASilentUpgradeTimesOutAfterTenVirtualSeconds)
{
    Support::ManualClock clock;
    // Accepts the TCP connection but never completes the opening, so only the transport's own
    // bound on the manual clock can end the wait.
    SilentUpgradeServer silent;
    URLSessionSendspinTransport transport(sendspinSocketURL(silent.baseURL()), clock);
    transport.connect();
    Started<void> sending(transport.send(u"x"_s));
    ASSERT_TRUE(spinUntil([&] { return silent.accepted == 1; }));
    // Real-time spinning lets the transport register its opening timer on the manual clock before
    // virtual time moves.
    spinFor(20);
    // 9999 ms is one short of the 10 s bound, so the send must still wait; the next 1 ms reaches
    // the deadline exactly.
    clock.advance(9999ms);
    spinFor(20);
    EXPECT_FALSE(sending.done());
    clock.advance(1ms);
    ASSERT_TRUE(sending.waitDone());
    EXPECT_EQ(failureAs<SendspinError>(sending.failure()), SendspinError::transport(u"URLError -1001"_s));
    // A receive after the timeout reports the same error, so the failure stays in place.
    EXPECT_EQ(sendspinReceiveFailure(transport), SendspinError::transport(u"URLError -1001"_s));
}

TEST(SendspinTransport, CloseEndsAWaitForTheOpeningAtOnce)
{
    Support::ManualClock clock;
    SilentUpgradeServer silent;
    URLSessionSendspinTransport transport(sendspinSocketURL(silent.baseURL()), clock);
    transport.connect();
    Started<void> sending(transport.send(u"x"_s));
    ASSERT_TRUE(spinUntil([&] { return silent.accepted == 1; }));
    // Close must end the pending send at once with "disconnected", with no clock advance needed.
    Started<void> closing(transport.close(1000));
    ASSERT_TRUE(sending.waitDone());
    EXPECT_EQ(failureAs<SendspinError>(sending.failure()), SendspinError::transport(u"disconnected"_s));
}
