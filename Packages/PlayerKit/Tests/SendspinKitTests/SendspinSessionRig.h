// A SendspinSession on the real QWebSocket transport against the fake server, all on one
// virtual clock: the session's clock (ManualSendspinClock), its timers and back-off, and the
// server's exchange model. advance() moves time in slices; before each slice it spins the event
// loop until socket I/O has settled (a condition, with a real-time guard so a broken test fails
// instead of hanging), so a time reply is always handled at the very t4 the model chose.
#pragma once

#include "NetworkTestSupport/EventLoop.h"
#include "SendspinKit/Session/SendspinSession.h"
#include "SendspinKit/Transport/URLSessionSendspinTransportFactory.h"
#include "SendspinKitTestSupport/FakeSendspinServer.h"
#include "SendspinKitTestSupport/ManualSendspinClock.h"
#include "SendspinKitTestSupport/SendspinExchangeModel.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"

#include <QList>

#include <chrono>
#include <functional>
#include <memory>

namespace SendspinSessionTesting {

using namespace std::chrono_literals;

// The real transport, counting the texts it has handed to its socket.
class SendspinCountingTransport final : public SendspinKit::SendspinTransport {
public:
    SendspinCountingTransport(std::unique_ptr<SendspinKit::SendspinTransport> real, std::shared_ptr<int> sent)
        : real_(std::move(real)), sent_(std::move(sent))
    {
    }

    void connect() override { real_->connect(); }
    QCoro::Task<void> opened() override { return real_->opened(); }
    QCoro::Task<void> send(QString text) override
    {
        std::shared_ptr<int> sent = sent_;
        auto sending = real_->send(std::move(text));
        co_await std::move(sending);
        ++*sent;
    }
    QCoro::Task<SendspinKit::SendspinFrame> receive(Support::CancellationToken token) override
    {
        return real_->receive(std::move(token));
    }
    QCoro::Task<void> close(int code) override { return real_->close(code); }

private:
    std::unique_ptr<SendspinKit::SendspinTransport> real_;
    std::shared_ptr<int> sent_;
};

// Every attempt's virtual time (ms since the rig's start), over the real factory.
class SendspinAttemptRecorder final : public SendspinKit::SendspinTransportFactory {
public:
    SendspinAttemptRecorder(Support::ManualClock& clock) : clock_(clock), start_(clock.now()), real_(&clock) {}

    QList<qint64> attemptMillis;
    std::shared_ptr<int> sentTexts = std::make_shared<int>(0);

    std::unique_ptr<SendspinKit::SendspinTransport> makeTransport(const QUrl& url) override
    {
        attemptMillis.append(std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now() - start_).count());
        return std::make_unique<SendspinCountingTransport>(real_.makeTransport(url), sentTexts);
    }

private:
    Support::ManualClock& clock_;
    Support::ManualClock::TimePoint start_;
    SendspinKit::URLSessionSendspinTransportFactory real_;
};

inline QCoro::Task<void> sendspinCollectEvents(Support::Channel<SendspinKit::SendspinEvent> channel,
                                               std::shared_ptr<QList<SendspinKit::SendspinEvent>> into,
                                               std::shared_ptr<bool> ended)
{
    for (;;) {
        auto taking = channel.next();
        std::optional<SendspinKit::SendspinEvent> event = co_await std::move(taking);
        if (!event)
            break;
        into->append(std::move(*event));
    }
    *ended = true;
}

struct SendspinSessionRig {
    static SendspinKitTestSupport::SendspinExchangeModel::Parameters exchangeParameters(double ppm)
    {
        SendspinKitTestSupport::SendspinExchangeModel::Parameters parameters;
        parameters.driftPPM = ppm;
        parameters.jitterMicros = 2000;
        parameters.c0Micros = 1000e6;
        return parameters;
    }

    explicit SendspinSessionRig(double ppm = 200, QString token = QStringLiteral("T"))
        : model(exchangeParameters(ppm)), server(&clock, &model),
          recorder(std::make_shared<SendspinAttemptRecorder>(clock))
    {
        configuration.baseURL = server.baseURL();
        configuration.token = std::move(token);
        configuration.clientID = QStringLiteral("tavlen-test");
        configuration.name = QStringLiteral("Test Mac");
        configuration.requiredLeadTimeMs = 300;
        configuration.minBufferMs = 150;
    }

    ~SendspinSessionRig()
    {
        session.reset();
        NetworkTestSupport::spinFor(1);
        // A socket the session left closing lingers up to its close bound on this clock: let it
        // run out, so no transport outlives the rig.
        clock.advance(std::chrono::seconds(10));
        TestSupport::runPending();
        NetworkTestSupport::spinFor(1);
    }

    // Makes the session (jitter 0) and starts reading its events; start() is the test's.
    SendspinKit::SendspinSession& make()
    {
        session = std::make_unique<SendspinKit::SendspinSession>(
            configuration, recorder, std::make_shared<SendspinKitTestSupport::ManualSendspinClock>(clock), clock,
            SendspinKit::SendspinReconnectPolicy{{1s, 2s, 5s, 10s}, 30s, 0});
        sendspinCollectEvents(session->events(), events, eventsEnded);
        return *session;
    }

    void start()
    {
        if (!session)
            make();
        TestSupport::runTask(session->start());
        settle();
    }

    // No time request on its way to the server, and no reply on its way back.
    bool exchangeSettled() const
    {
        if (!session)
            return true;
        const std::optional<qint64> pending = session->pendingExchange();
        if (!pending || server.replyTransmittedOverride)
            return true;
        // Not settled while the server has not seen it yet, or its answer is on its way; a
        // request the server dropped waits for its time-out.
        return server.timeRequests.contains(*pending) && !server.answered.contains(*pending);
    }

    // No handshake frame on its way: the connection has ended, or is past the handshake, or
    // the server is (on purpose) silent at this step.
    bool handshakeSettled() const
    {
        if (!session)
            return true;
        qsizetype ended = 0;
        for (const auto& event : *events)
            if (event.as<SendspinKit::SendspinEvent::Disconnected>())
                ++ended;
        const qsizetype attempts = recorder->attemptMillis.size();
        if (!session->isRunning() || ended >= attempts)
            return true;
        switch (session->phase()) {
        case SendspinKit::SendspinSession::Phase::auth:
            return !server.authReply && !server.authClose && server.authFrames == attempts;
        case SendspinKit::SendspinSession::Phase::hello:
            return !server.answerHello && server.helloFrames == attempts;
        default:
            return true;
        }
    }

    void settle()
    {
        TestSupport::runPending();
        const bool settled = NetworkTestSupport::spinUntil([this] {
            TestSupport::runPending();
            const bool delivered = server.received.size() >= *recorder->sentTexts || !server.hasLiveSocket();
            return delivered && exchangeSettled() && handshakeSettled() && (!quiet || quiet());
        });
        if (!settled)
            throw std::runtime_error("socket I/O did not settle");
    }

    // Moves virtual time forward by `total` in slices, settling before and after each.
    void advance(std::chrono::nanoseconds total, std::chrono::nanoseconds slice = 100ms)
    {
        while (total > 0ns) {
            settle();
            const auto step = std::min(total, slice);
            clock.advance(step);
            total -= step;
        }
        settle();
    }

    qint64 localNowMicros() const
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(clock.now().time_since_epoch()).count();
    }

    template <typename T>
    QList<T> eventsOf() const
    {
        QList<T> found;
        for (const auto& event : *events)
            if (const T* match = event.as<T>())
                found.append(*match);
        return found;
    }

    Support::ManualClock clock{Support::ManualClock::TimePoint{} + 1000s};
    SendspinKitTestSupport::SendspinExchangeModel model;
    SendspinKitTestSupport::FakeSendspinServer server;
    std::shared_ptr<SendspinAttemptRecorder> recorder;
    SendspinKit::SendspinConnectionConfiguration configuration;
    std::unique_ptr<SendspinKit::SendspinSession> session;
    std::shared_ptr<QList<SendspinKit::SendspinEvent>> events = std::make_shared<QList<SendspinKit::SendspinEvent>>();
    std::shared_ptr<bool> eventsEnded = std::make_shared<bool>(false);
    std::function<bool()> quiet; // an extra settling condition of the test
};

} // namespace SendspinSessionTesting
