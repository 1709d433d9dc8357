// Latency of one server event through the backend's now-playing stream: from handing the
// transport a "player_updated" frame to the subscriber's resumption with the new snapshot
// (envelope parsing, decoding, classification, the player-cache callback, mapping, sameness and
// the channel). The backend runs on an in-memory socket that answers the handshake, "time",
// "players/get" and "player_queues/get_active_queue" itself, and an HTTP transport that answers
// 404 (the command probe). Target: p99 ≤ 1 ms.
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "MusicAssistantKit/Transport/MAHTTPResponse.h"
#include "MusicAssistantKit/Transport/MAHTTPTransport.h"
#include "MusicAssistantKit/Transport/MAWebSocketFrame.h"
#include "MusicAssistantKit/Transport/MAWebSocketTransport.h"
#include "MusicAssistantKit/Transport/MAWebSocketTransportFactory.h"

#include "Support/SystemClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace MusicAssistantKit;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;

namespace {

// Number of "player_updated" frames pushed in the single timed iteration; each frame gives one
// latency sample, so the percentiles are taken over 5000 values.
constexpr int nowPlayingEvents = 5000;

// Builds the player JSON used both for the "players/get" reply and for every pushed event, so the
// two differ only in volume_level.
QString nowPlayingBenchPlayer(int volume)
{
    return QStringLiteral(R"({"player_id":"bench-player","name":"Bench","available":true,"playback_state":"playing",)"
                          R"("volume_level":%1,"current_media":{"title":"Song","artist":"Band","album":"Record",)"
                          R"("uri":"library://track/1","duration":200,"elapsed_time":10,)"
                          R"("elapsed_time_last_updated":1700000000}})")
        .arg(volume);
}

// Answers in process; every reply is queued, as a socket's would be.
class NowPlayingBenchTransport final : public MAWebSocketTransport {
public:
    // The handshake frame is queued rather than emitted inside connect(), so the backend sees it
    // on a later event-loop pass, as it would from a socket.
    void connect() override
    {
        deliver(QStringLiteral(R"({"server_id":"bench","server_version":"2.5.0","schema_version":65,)"
                               R"("min_supported_schema_version":28})"));
    }

    // Matches the outgoing command by name and replies with the same message_id, which is how the
    // backend pairs a reply with its request.
    void send(const QString& text) override
    {
        const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
        const QString id = frame.value(QLatin1String("message_id")).toString();
        const QString command = frame.value(QLatin1String("command")).toString();
        QString result;
        if (command == QLatin1String("auth"))
            result = QStringLiteral(R"({"authenticated":true})");
        else if (command == QLatin1String("time"))
            result = QStringLiteral("1700000000");
        else if (command == QLatin1String("players/get"))
            result = nowPlayingBenchPlayer(40);
        else if (command == QLatin1String("player_queues/get_active_queue"))
            result = QStringLiteral(R"({"queue_id":"bench-player","state":"playing"})");
        // result stays a null string only when no branch matched, so any command other than the
        // four listed gets an error frame with error_code 999.
        if (result.isNull())
            deliver(QStringLiteral(R"({"message_id":"%1","error_code":999,"details":"not here"})").arg(id));
        else
            deliver(QStringLiteral(R"({"message_id":"%1","result":%2})").arg(id, result));
    }

    void ping() override
    {
        // The pong is queued like every other reply instead of being emitted during ping().
        QMetaObject::invokeMethod(this, [this] { Q_EMIT pongReceived(); }, Qt::QueuedConnection);
    }

    QCoro::Task<void> close(int) override { co_return; }
    void abort() override {}

    // The server's event, handed over at once.
    void push(const QString& text) { Q_EMIT frameReceived(MAWebSocketFrame::makeText(text)); }

private:
    // The text is moved into the lambda, so the queued call keeps its own copy after deliver()
    // returns.
    void deliver(QString text)
    {
        QMetaObject::invokeMethod(
            this, [this, text = std::move(text)] { Q_EMIT frameReceived(MAWebSocketFrame::makeText(text)); },
            Qt::QueuedConnection);
    }
};

class NowPlayingBenchTransports final : public MAWebSocketTransportFactory {
public:
    // latest is a QPointer, so it becomes null if the backend destroys the transport; the
    // benchmark checks it after connecting before pushing events through it.
    std::unique_ptr<MAWebSocketTransport> makeTransport(const QUrl&) override
    {
        auto transport = std::make_unique<NowPlayingBenchTransport>();
        latest = transport.get();
        return transport;
    }
    QPointer<NowPlayingBenchTransport> latest;
};

class NowPlayingBenchHTTP final : public MAHTTPTransport {
public:
    // Every GET ends at once with status 404 and never suspends.
    QCoro::Task<MAHTTPResponse> get(QUrl, Headers, std::chrono::nanoseconds, qsizetype, Support::CancellationToken) override
    {
        MAHTTPResponse response;
        response.status = 404;
        co_return response;
    }
};

// Shared between the consumer coroutine and the benchmark loop. The loop watches values.size() to
// see an arrival, and reads lastResumed as the end point of the latency.
struct NowPlayingBenchSubscriber {
    std::vector<NowPlaying> values;
    std::chrono::steady_clock::time_point lastResumed;
    bool ended = false;
};

// A nullopt from the channel ends the stream. The timestamp is taken before the push_back, so
// vector growth is not counted in the latency.
QCoro::Task<void> nowPlayingBenchConsume(Support::Channel<NowPlaying> channel, NowPlayingBenchSubscriber& into)
{
    while (true) {
        auto taking = channel.next();
        std::optional<NowPlaying> value = co_await std::move(taking);
        if (!value)
            break;
        into.lastResumed = std::chrono::steady_clock::now();
        into.values.push_back(std::move(*value));
    }
    into.ended = true;
}

template <typename Condition>
bool nowPlayingBenchSpin(Condition condition)
{
    QElapsedTimer guard;
    guard.start();
    // Calls processEvents without waiting for more events, so queued replies and the channel's
    // resumption run promptly. It gives up and returns false after 60 s.
    while (!condition()) {
        if (guard.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// Sorts a copy and takes the index p × size, clamped to the last element. For example, 5000
// samples at p = 0.99 give index 4950.
double nowPlayingBenchPercentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// done is set whether connect() succeeded or threw, so the spin on done ends in both cases, and
// failed tells the two apart.
QCoro::Task<void> nowPlayingBenchConnect(std::shared_ptr<MusicAssistantBackend> backend, bool& done, bool& failed)
{
    try {
        auto connecting = backend->connect({});
        co_await std::move(connecting);
    } catch (...) {
        failed = true;
    }
    done = true;
}

void nowPlayingEventToSnapshot(benchmark::State& state)
{
    using Configuration = MusicAssistantServerConfiguration;
    const Configuration configuration{QUuid::createUuid(), QStringLiteral("Bench"),
                                      {QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("bench")}, {}};
    auto transports = std::make_shared<NowPlayingBenchTransports>();
    auto backend = MusicAssistantBackend::createForServer(
        [configuration]() -> QCoro::Task<std::optional<Configuration>> {
            std::optional<Configuration> current = configuration;
            co_return current;
        },
        [](const Configuration&) -> QCoro::Task<std::optional<MusicAssistantToken>> {
            std::optional<MusicAssistantToken> token = MusicAssistantToken(QStringLiteral("bench"));
            co_return token;
        },
        [] { return true; }, transports, std::make_shared<NowPlayingBenchHTTP>(), Support::SystemClock::shared());

    bool connected = false;
    bool failed = false;
    // The task is started but not awaited; it runs until its first suspension, and the spin then
    // drives the event loop until the connection finishes.
    nowPlayingBenchConnect(backend, connected, failed);
    if (!nowPlayingBenchSpin([&] { return connected; }) || failed || !transports->latest) {
        state.SkipWithError("the backend did not connect");
        return;
    }
    NowPlayingBenchSubscriber subscriber;
    // The first snapshot comes from the "players/get" reply (volume 40). Waiting for it keeps it
    // out of the timed loop.
    nowPlayingBenchConsume(backend->nowPlaying(OutputDevice::ID(QStringLiteral("bench-player"))), subscriber);
    if (!nowPlayingBenchSpin([&] { return subscriber.values.size() == 1; })) {
        state.SkipWithError("no first snapshot");
        return;
    }

    std::vector<double> latencies;
    latencies.reserve(nowPlayingEvents);
    for (auto _ : state) {
        latencies.clear();
        for (int i = 0; i < nowPlayingEvents; ++i) {
            // Consecutive frames always differ in volume_level, starting with 60 against the
            // initial 40. Each frame therefore changes the snapshot, and the spin below can expect
            // a new value every time.
            const int volume = i % 2 == 0 ? 60 : 40;
            const QString frame =
                QStringLiteral(R"({"event":"player_updated","object_id":"bench-player","data":%1})")
                    .arg(nowPlayingBenchPlayer(volume));
            const size_t before = subscriber.values.size();
            const auto start = std::chrono::steady_clock::now();
            // push emits frameReceived directly, not queued, so start also covers the backend's
            // whole handling of the frame.
            transports->latest->push(frame);
            if (!nowPlayingBenchSpin([&] { return subscriber.values.size() > before; })) {
                state.SkipWithError("a snapshot did not arrive");
                return;
            }
            // Measured to lastResumed rather than to the spin's return, which keeps event-loop
            // work done after the resumption out of the sample. The result is in microseconds.
            latencies.push_back(
                std::chrono::duration<double, std::micro>(subscriber.lastResumed - start).count());
        }
    }
    const double p50 = nowPlayingBenchPercentile(latencies, 0.50);
    const double p99 = nowPlayingBenchPercentile(latencies, 0.99);
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    // The target of 1000 µs is the 1 ms p99 goal.
    state.counters["target_p99_us"] = 1000;
    state.counters["meetsTarget"] = p99 <= 1000.0 ? 1 : 0;
    // After the reset, posted deferred deletes are flushed, so objects released through
    // deleteLater are destroyed before the function returns.
    backend.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// One iteration is enough because it already holds 5000 samples; the reported time covers all of
// them.
BENCHMARK(nowPlayingEventToSnapshot)->Iterations(1)->Unit(benchmark::kMillisecond);
