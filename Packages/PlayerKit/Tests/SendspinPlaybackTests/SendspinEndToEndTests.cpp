// This Mac as a Sendspin player from end to end: the Sendspin test server on 127.0.0.1 streams
// over the real WebSocket transport to the real session, through the player bridge, into a
// Player on the manual-render engine. One virtual clock drives all of it: the session's clock,
// timers and back-off, the server's exchange model, the player's stream render clock and the
// output's host clock.
//
// The output renders like a device on its own schedule: a loop sleeping on the virtual clock
// pumps one 20 ms period at each of its deadlines, even when a time exchange moves the clock
// past one (the server advances it by each exchange's delays). Every stream frame carries its
// index in its samples, so each heard frame tells which server time it was stamped for.
#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Engine/RenderSource.h"
#include "AudioCore/Output/ManualRenderOutput.h"
#include "AudioCore/Player/Player.h"
#include "AudioCore/TrackResolver.h"
#include "AudioCoreTestSupport/ManualStreamRenderClock.h"
#include "AudioCoreTestSupport/QuietOutputDevices.h"
#include "AudioCoreTestSupport/StreamSimulation.h"
#include "NetworkTestSupport/EventLoop.h"
#include "SendspinKit/Session/SendspinSession.h"
#include "SendspinKit/Transport/URLSessionSendspinTransportFactory.h"
#include "SendspinKitTestSupport/FakeSendspinServer.h"
#include "SendspinKitTestSupport/ManualSendspinClock.h"
#include "SendspinKitTestSupport/SendspinExchangeModel.h"
#include "SendspinPlayback/SendspinPlayer.h"
#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace SendspinKit;
using namespace SendspinKitTestSupport;
using namespace SendspinPlayback;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr double sendspinEndToEndRate = 48000;
constexpr qint64 sendspinEndToEndChunkFrames = 960;   // 20 ms
constexpr qint64 sendspinEndToEndChunkMicros = 20000; // of the server's clock
constexpr auto sendspinEndToEndPeriod = 20ms;

// The real transport, counting the texts the session has handed to its socket and the binary
// frames it has taken from it, so the test knows when socket I/O has settled.
class SendspinEndToEndTransport final : public SendspinTransport {
public:
    SendspinEndToEndTransport(std::unique_ptr<SendspinTransport> real, std::shared_ptr<qint64> sentTexts,
                              std::shared_ptr<qint64> receivedBinaries)
        : real_(std::move(real)), sentTexts_(std::move(sentTexts)), receivedBinaries_(std::move(receivedBinaries))
    {
    }

    void connect() override { real_->connect(); }
    QCoro::Task<void> opened() override { return real_->opened(); }
    QCoro::Task<void> send(QString text) override
    {
        std::shared_ptr<qint64> sent = sentTexts_;
        auto sending = real_->send(std::move(text));
        co_await std::move(sending);
        ++*sent;
    }
    QCoro::Task<SendspinFrame> receive(Support::CancellationToken token) override
    {
        std::shared_ptr<qint64> received = receivedBinaries_;
        auto receiving = real_->receive(std::move(token));
        SendspinFrame frame = co_await std::move(receiving);
        if (frame.kind == SendspinFrame::Kind::binary)
            ++*received;
        co_return frame;
    }
    QCoro::Task<void> close(int code) override { return real_->close(code); }

private:
    std::unique_ptr<SendspinTransport> real_;
    std::shared_ptr<qint64> sentTexts_;
    std::shared_ptr<qint64> receivedBinaries_;
};

class SendspinEndToEndTransports final : public SendspinTransportFactory {
public:
    explicit SendspinEndToEndTransports(Support::ManualClock& clock) : real_(&clock) {}

    std::shared_ptr<qint64> sentTexts = std::make_shared<qint64>(0);
    std::shared_ptr<qint64> receivedBinaries = std::make_shared<qint64>(0);

    std::unique_ptr<SendspinTransport> makeTransport(const QUrl& url) override
    {
        return std::make_unique<SendspinEndToEndTransport>(real_.makeTransport(url), sentTexts, receivedBinaries);
    }

private:
    URLSessionSendspinTransportFactory real_;
};

// What the output let us hear of the stream's last part.
struct SendspinEndToEndHearing {
    qint64 measuredFromIndex = 0;   // frames before this one are not measured
    qint64 heardFrames = 0;         // measured frames heard
    double worstErrorMicros = 0;    // largest |heard − true local time| of a measured frame
    qint64 periods = 0;             // periods rendered
};

class SendspinEndToEndRig {
public:
    explicit SendspinEndToEndRig(double ppm)
        : model(exchangeParameters(ppm)), server(&clock, &model),
          transports(std::make_shared<SendspinEndToEndTransports>(clock))
    {
        configuration.baseURL = server.baseURL();
        configuration.token = u"T"_s;
        configuration.clientID = u"tavlen-test"_s;
        configuration.name = u"Test Mac"_s;
        configuration.requiredLeadTimeMs = 300;
        configuration.minBufferMs = 150;

        player = std::make_unique<AudioCore::Player>(
            std::make_shared<AudioCore::FileTrackResolver>(),
            std::make_shared<AudioCoreTestSupport::QuietOutputDevices>(),
            [this] {
                auto made = std::make_unique<AudioCore::ManualRenderOutput>(clock, sendspinEndToEndRate);
                output = made.get();
                return made;
            },
            &clock);
        player->setStreamRenderClock(std::make_shared<AudioCoreTestSupport::ManualStreamRenderClock>(clock));
        // Unity gain, so every heard sample still carries its frame index.
        AudioCore::EQState bypassed = AudioCore::EQState::flat();
        bypassed.setEnabled(false);
        player->setEq(bypassed);

        bridge = std::make_unique<SendspinPlayer>(
            *player, 150ms,
            [this](const SendspinConnectionConfiguration& made) -> std::shared_ptr<SendspinSessionDriving> {
                auto real = std::make_shared<SendspinSession>(made, transports, std::make_shared<ManualSendspinClock>(clock),
                                                              clock, SendspinReconnectPolicy{{1s, 2s, 5s, 10s}, 30s, 0});
                session = real;
                return real;
            },
            &clock);
    }

    ~SendspinEndToEndRig()
    {
        rendering.cancel();
        NetworkTestSupport::spinUntil([this] {
            TestSupport::runPending();
            return !renderLoopRuns;
        });
        bridge.reset();
        NetworkTestSupport::spinUntil([this] {
            TestSupport::runPending();
            return session.expired();
        });
        NetworkTestSupport::spinFor(1);
        // A socket left closing lingers up to its close bound on this clock: let it run out.
        clock.advance(10s);
        TestSupport::runPending();
        NetworkTestSupport::spinFor(1);
        player.reset();
        QCoreApplication::processEvents();
    }

    static SendspinExchangeModel::Parameters exchangeParameters(double ppm)
    {
        SendspinExchangeModel::Parameters parameters;
        parameters.driftPPM = ppm;
        parameters.jitterMicros = 2000;
        parameters.c0Micros = 1000e6;
        return parameters;
    }

    // Starts the bridge and waits for the server's hello.
    void connect()
    {
        bridge->start(configuration);
        if (!NetworkTestSupport::spinUntil([this] {
                TestSupport::runPending();
                return bridge->status() == SendspinPlayer::Status::connected(u"Test Server"_s);
            }))
            throw std::runtime_error("the bridge did not connect");
    }

    // No time request on its way to the server or its reply on its way back, every text the
    // session sent has arrived, every audio frame the server sent has been taken, and what was
    // taken has run through the session and the bridge.
    void settle()
    {
        TestSupport::runPending();
        const bool settled = NetworkTestSupport::spinUntil([this] {
            TestSupport::runPending();
            const bool live = server.hasLiveSocket();
            const bool delivered = server.received.size() >= *transports->sentTexts || !live;
            const bool taken = *transports->receivedBinaries >= sentBinaries || !live;
            return delivered && taken && exchangeSettled();
        });
        if (!settled)
            throw std::runtime_error("socket I/O did not settle");
        TestSupport::runPending();
    }

    bool exchangeSettled() const
    {
        const std::shared_ptr<SendspinSession> current = session.lock();
        if (!current)
            return true;
        const std::optional<qint64> pending = current->pendingExchange();
        return !pending || (server.timeRequests.contains(*pending) && !server.answered.contains(*pending));
    }

    // Moves virtual time forward by `total` in slices, settling before and after each.
    void advance(std::chrono::nanoseconds total, std::chrono::nanoseconds slice)
    {
        while (total > 0ns) {
            settle();
            const auto step = std::min(total, slice);
            clock.advance(step);
            total -= step;
        }
        settle();
    }

    qint64 serverNowMicros() const { return server.serverNowMicros(); }

    // The output renders one period at every deadline of its own from now on.
    void startRendering(qint64 measuredFromIndex)
    {
        hearing.measuredFromIndex = measuredFromIndex;
        renderLoopRuns = true;
        render(this, rendering.token());
    }

    // The server streams `chunks` chunks from server time `firstMicros` on, each sent once the
    // server's clock is at least `leadMicros` before its stamp, while the output renders; then
    // it keeps time running until the last chunk has been heard.
    void stream(qint64 firstMicros, qint64 chunks, qint64 leadMicros)
    {
        streamFirstMicros = firstMicros;
        qint64 next = 0;
        const double lastHeardLocal = model.trueLocal(double(firstMicros + chunks * sendspinEndToEndChunkMicros));
        while (next < chunks || double(localNowMicros()) < lastHeardLocal + 100'000) {
            while (next < chunks && firstMicros + next * sendspinEndToEndChunkMicros < serverNowMicros() + leadMicros) {
                const qint64 firstIndex = next * sendspinEndToEndChunkFrames;
                server.sendAudio(firstMicros + next * sendspinEndToEndChunkMicros,
                                 AudioCoreTestSupport::StreamSimulation::indexedPcm(firstIndex, sendspinEndToEndChunkFrames));
                ++sentBinaries;
                ++next;
            }
            advance(sendspinEndToEndPeriod, sendspinEndToEndPeriod);
        }
    }

    qint64 localNowMicros() const
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(clock.now().time_since_epoch()).count();
    }

    Support::ManualClock clock{Support::ManualClock::TimePoint{} + 1000s};
    SendspinExchangeModel model;
    FakeSendspinServer server;
    std::shared_ptr<SendspinEndToEndTransports> transports;
    SendspinConnectionConfiguration configuration;
    std::unique_ptr<AudioCore::Player> player;
    AudioCore::ManualRenderOutput* output = nullptr;
    std::weak_ptr<SendspinSession> session; // the bridge's latest
    std::unique_ptr<SendspinPlayer> bridge;
    qint64 sentBinaries = 0;
    qint64 streamFirstMicros = 0;
    SendspinEndToEndHearing hearing;
    std::optional<QString> renderFailure;

private:
    // Resumed by the clock at each deadline, whoever advances it.
    static QCoro::Task<void> render(SendspinEndToEndRig* rig, Support::CancellationToken token)
    {
        try {
            for (;;) {
                auto sleeping = rig->clock.sleep(sendspinEndToEndPeriod, token);
                co_await std::move(sleeping);
                rig->renderPeriod();
            }
        } catch (const Support::CancelledError&) {
        } catch (const std::exception& error) {
            rig->renderFailure = QString::fromUtf8(error.what());
        }
        rig->renderLoopRuns = false;
    }

    void renderPeriod()
    {
        output->pump(sendspinEndToEndChunkFrames);
        ++hearing.periods;
        const std::vector<float>& left = output->capturedLeft();
        const std::vector<float>& right = output->capturedRight();
        const std::vector<qint64>& blocks = output->blockHostTimes();
        const double latencyMicros = player->streamLatencySeconds() * 1e6;
        for (size_t frame = 0; frame < left.size(); ++frame) {
            const std::optional<int64_t> index = AudioCoreTestSupport::StreamSimulation::frameIndexOf(left[frame], right[frame]);
            if (!index || *index < hearing.measuredFromIndex)
                continue;
            const size_t block = frame / AudioCore::RenderSource::maxBlockFrames;
            const double offset = double(frame % AudioCore::RenderSource::maxBlockFrames);
            const double heardMicros = (double(blocks[block]) + offset * 1e9 / sendspinEndToEndRate) / 1000 + latencyMicros;
            const double stampMicros = double(streamFirstMicros) + double(*index) * 1e6 / sendspinEndToEndRate;
            const double error = heardMicros - model.trueLocal(stampMicros);
            hearing.worstErrorMicros = std::max(hearing.worstErrorMicros, std::abs(error));
            ++hearing.heardFrames;
        }
        output->clearCapture();
    }

    Support::CancellationSource rendering;
    bool renderLoopRuns = false;
};

class SendspinEndToEndStream : public testing::TestWithParam<double> {};

} // namespace

// Ten virtual minutes of synchronisation, then 60 s of 20 ms chunks: over the last 30 s every
// heard frame sounds within 1.5 ms of the local time its server stamp stands for.
TEST_P(SendspinEndToEndStream, PlaysTheServersTimelineWithinOneAndAHalfMilliseconds)
{
    SendspinEndToEndRig rig(GetParam());
    rig.connect();
    rig.advance(10min, 100ms);
    const std::shared_ptr<SendspinSession> session = rig.session.lock();
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->localMicros(rig.serverNowMicros()).has_value());
    EXPECT_EQ(rig.server.connections, 1);

    rig.server.sendStreamStart(u"pcm"_s, 48000, 2, 24);
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        TestSupport::runPending();
        return rig.bridge->isStreaming();
    }));
    ASSERT_TRUE(rig.player->isStreaming());
    ASSERT_NE(rig.output, nullptr);

    constexpr qint64 chunks = 60 * 1'000'000 / sendspinEndToEndChunkMicros;
    const qint64 measuredFrom = qint64(30 * sendspinEndToEndRate);
    rig.startRendering(measuredFrom);
    rig.stream(rig.serverNowMicros() + 600'000, chunks, 600'000);

    ASSERT_FALSE(rig.renderFailure) << rig.renderFailure->toStdString();
    EXPECT_EQ(session->droppedChunks(), 0);
    EXPECT_EQ(*rig.transports->receivedBinaries, chunks);
    // Drift corrections drop or repeat a few frames; nearly all of the last 30 s is heard.
    const qint64 measuredFrames = chunks * sendspinEndToEndChunkFrames - measuredFrom;
    EXPECT_GE(rig.hearing.heardFrames, measuredFrames * 99 / 100);
    EXPECT_LE(rig.hearing.worstErrorMicros, 1500.0);
    EXPECT_EQ(rig.server.connections, 1);
}

INSTANTIATE_TEST_SUITE_P(SendspinEndToEndDrift, SendspinEndToEndStream, testing::Values(200.0, -200.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return info.param > 0 ? std::string("ServerFast") : std::string("ServerSlow");
                         });

TEST(SendspinEndToEndLifetime, DestroyingTheBridgeClosesItsLiveSessionNormally)
{
    SendspinEndToEndRig rig(200);
    rig.connect();
    rig.advance(30s, 100ms);
    ASSERT_FALSE(rig.session.expired());
    rig.bridge.reset();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        TestSupport::runPending();
        return rig.session.expired() && !rig.server.closeCodes.isEmpty();
    }));
    EXPECT_EQ(rig.server.closeCodes, QList<int>{1000});
    EXPECT_TRUE(rig.server.receivedOfType(u"client/goodbye"_s).isEmpty());
}
