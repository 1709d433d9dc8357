// The per-frame cost of Sendspin audio in the session: one 20 ms frame (48 kHz, 24-bit stereo:
// 9 + 5,760 bytes) from the transport's receive, through the input channel, the parse and the
// clock conversion, to a consumer of events() on the same thread. Target for
// BM_AudioFrameHandling: ≤ 50 µs per frame, Release build.
//
// BM_AudioFrameHandling runs on the scripted transport, brought to convergence with scripted
// time replies. BM_AudioFrameHandlingLoopback (information) runs through the QWebSocket
// transport against the Sendspin test server on 127.0.0.1, which lives and sends on a thread of
// its own: the benchmark's thread does only the client's work (its CPU time is the client's;
// the wall time adds the hop to the sender and the loopback). The server's time replies move
// the virtual clock on the benchmark's thread, the clock's own.
#include "MusicAssistantKit/MAJSON.h"
#include "SendspinKit/Messages/SendspinOutgoing.h"
#include "SendspinKit/Messages/SendspinServerHello.h"
#include "SendspinKit/Messages/SendspinServerTime.h"
#include "SendspinKit/Session/SendspinSession.h"
#include "SendspinKit/Transport/URLSessionSendspinTransportFactory.h"
#include "SendspinKitTestSupport/FakeSendspinServer.h"
#include "SendspinKitTestSupport/FakeSendspinTransport.h"
#include "SendspinKitTestSupport/ManualSendspinClock.h"
#include "SendspinKitTestSupport/SendspinExchangeModel.h"
#include "Support/ManualClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <optional>

using namespace SendspinKit;
using namespace SendspinKitTestSupport;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype audioFramePcmBytes = 5760; // 960 frames of 24-bit stereo

struct AudioFrameCounter {
    qint64 audio = 0;
    bool synchronized = false;
};

QCoro::Task<void> countAudioFrames(Support::Channel<SendspinEvent> events, std::shared_ptr<AudioFrameCounter> counter)
{
    for (;;) {
        auto taking = events.next();
        std::optional<SendspinEvent> event = co_await std::move(taking);
        if (!event)
            co_return;
        if (event->as<SendspinEvent::Audio>())
            ++counter->audio;
        else if (event->as<SendspinEvent::Synchronized>())
            counter->synchronized = true;
    }
}

// Spins the event loop until `done` (bounded by a real-time guard). With `sleeping`, the
// thread sleeps while no event is pending (so its CPU time is its work, not the wait for
// another thread); a 100 ms wake-up keeps the guard working.
template <typename Done>
bool spinAudioBenchmark(Done done, qint64 guardMillis = 10000, bool sleeping = false)
{
    QElapsedTimer elapsed;
    elapsed.start();
    std::optional<QTimer> wakeUp;
    if (sleeping)
        wakeUp.emplace().start(100);
    const QEventLoop::ProcessEventsFlags flags =
        sleeping ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents;
    while (!done()) {
        if (elapsed.elapsed() > guardMillis)
            return false;
        QCoreApplication::processEvents(flags);
    }
    return true;
}

QByteArray audioFrame(qint64 serverMicros)
{
    QByteArray frame(9 + audioFramePcmBytes, '\x01');
    frame[0] = char(4);
    qToBigEndian<qint64>(serverMicros, frame.data() + 1);
    return frame;
}

SendspinConnectionConfiguration audioBenchmarkConfiguration(const QUrl& base)
{
    SendspinConnectionConfiguration configuration;
    configuration.baseURL = base;
    configuration.token = u"T"_s;
    configuration.clientID = u"tavlen-bench"_s;
    configuration.requiredLeadTimeMs = 300;
    configuration.minBufferMs = 150;
    return configuration;
}

void BM_AudioFrameHandling(benchmark::State& state)
{
    Support::ManualClock clock{Support::ManualClock::TimePoint{} + 1000s};
    auto transports = std::make_shared<FakeSendspinTransportFactory>();
    transports->prepare = [&clock](FakeSendspinScript& script) {
        FakeSendspinScript* target = &script;
        script.onSend = [&clock, target](const QString& text) -> std::optional<SendspinError> {
            const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
            const QString type = object.value(u"type"_s).toString();
            if (type == u"auth") {
                target->deliverText(uR"({"type":"auth_ok"})"_s);
            } else if (type == u"client/hello") {
                const SendspinServerHello hello{u"s"_s, u"Bench"_s, 1, {u"player@v1"_s}, std::nullopt};
                target->deliverText(SendspinOutgoing::encode(u"server/hello"_s, hello.toJSON()));
            } else if (type == u"client/time") {
                const auto t1 = qint64(object.value(u"payload"_s).toObject().value(u"client_transmitted"_s).toDouble());
                clock.advance(2ms);
                const SendspinServerTime reply{t1, t1 + 1000, t1 + 1000};
                target->deliverText(SendspinOutgoing::encode(u"server/time"_s, reply.toJSON()));
            }
            return std::nullopt;
        };
    };
    SendspinSession session(audioBenchmarkConfiguration(QUrl(u"http://127.0.0.1:8095"_s)), transports,
                            std::make_shared<ManualSendspinClock>(clock), clock,
                            SendspinReconnectPolicy{{1s}, 1s, 0});
    auto counter = std::make_shared<AudioFrameCounter>();
    countAudioFrames(session.events(), counter);
    session.start();
    if (!spinAudioBenchmark([&] { return counter->synchronized; })) {
        state.SkipWithError("the session did not converge");
        return;
    }
    FakeSendspinScript& script = *transports->scripts.first();
    const QByteArray frame = audioFrame(5'000'000'000);
    for (auto _ : state) {
        const qint64 before = counter->audio;
        script.deliver(SendspinFrame::makeBinary(frame));
        spinAudioBenchmark([&] { return counter->audio > before; });
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AudioFrameHandling)->Unit(benchmark::kMicrosecond);

void BM_AudioFrameHandlingLoopback(benchmark::State& state)
{
    Support::ManualClock clock{Support::ManualClock::TimePoint{} + 1000s};
    SendspinExchangeModel::Parameters parameters;
    parameters.c0Micros = 1000e6;
    SendspinExchangeModel model(parameters);

    QThread senderThread;
    senderThread.start();
    QObject sender; // the server's thread
    sender.moveToThread(&senderThread);
    QObject clockThread; // this thread
    std::unique_ptr<FakeSendspinServer> server;
    QUrl base;
    QMetaObject::invokeMethod(
        &sender,
        [&] {
            server = std::make_unique<FakeSendspinServer>(&clock, &model);
            server->advanceClock = [&clock, &clockThread](std::chrono::microseconds step) {
                QMetaObject::invokeMethod(&clockThread, [&clock, step] { clock.advance(step); },
                                          Qt::BlockingQueuedConnection);
            };
            base = server->baseURL();
        },
        Qt::BlockingQueuedConnection);

    auto session = std::make_unique<SendspinSession>(audioBenchmarkConfiguration(base),
                                                     std::make_shared<URLSessionSendspinTransportFactory>(&clock),
                                                     std::make_shared<ManualSendspinClock>(clock), clock,
                                                     SendspinReconnectPolicy{{1s}, 1s, 0});
    auto counter = std::make_shared<AudioFrameCounter>();
    countAudioFrames(session->events(), counter);
    session->start();
    if (spinAudioBenchmark([&] { return counter->synchronized; })) {
        // The clock stands still from here on: no time request goes out, nothing crosses back.
        const qint64 serverMicros =
            std::llround(model.serverMicros(double(ManualSendspinClock(clock).nowMicros()))) + 500000;
        const QByteArray frame = audioFrame(serverMicros);
        FakeSendspinServer* target = server.get();
        for (auto _ : state) {
            const qint64 before = counter->audio;
            QMetaObject::invokeMethod(&sender, [target, frame] { target->sendBinary(frame); });
            spinAudioBenchmark([&] { return counter->audio > before; }, 10000, true);
        }
        state.SetItemsProcessed(state.iterations());
    } else {
        state.SkipWithError("the session did not converge");
    }

    session.reset();
    spinAudioBenchmark([] { return false; }, 50); // the close handshake
    QMetaObject::invokeMethod(&sender, [&server] { server.reset(); }, Qt::BlockingQueuedConnection);
    senderThread.quit();
    senderThread.wait();
}
BENCHMARK(BM_AudioFrameHandlingLoopback)->Unit(benchmark::kMicrosecond);

} // namespace
