// Round trips of client calls against a local server on its own thread, next to the floor of a
// plain socket echo of the same size, measured in the same run against the same server thread.
// Target, on a quiet machine: (b) at least 10,000 calls/s, and p99(b) − p99(a) at most 1 ms. The
// small replies are read on the client's thread, without a hop to a worker and back.
#include "MusicAssistantKit/Client/MusicAssistantClient.h"
#include "MusicAssistantKit/MARequest.h"
#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"
#include "MusicAssistantKit/Transport/URLSessionWebSocketTransportFactory.h"

#include "Support/SystemClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

using namespace MusicAssistantKit;

namespace {

constexpr int roundTrips = 10000;
constexpr double targetCallsPerSecond = 10000;

// Greets with server info, accepts "auth", answers each request at once with a small result,
// and echoes any text that carries no "command".
class BenchServer : public QObject {
public:
    void start()
    {
        server_ = new QWebSocketServer(QStringLiteral("bench"), QWebSocketServer::NonSecureMode, this);
        server_->listen(QHostAddress::LocalHost, 0);
        port = server_->serverPort();
        // One newConnection signal can stand for several pending sockets, so the loop takes every
        // one until nextPendingConnection gives null.
        QObject::connect(server_, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* socket = server_->nextPendingConnection()) {
                // Parenting each socket to the server keeps it alive and owned on the server
                // thread, and deletes it with the server.
                socket->setParent(this);
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [socket](const QString& text) {
                    // Text that is not valid JSON yields an empty object. It then has no "command"
                    // and is echoed back.
                    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
                    // The echo branch serves measureEcho. Its frame has "command" renamed, so the
                    // server sends the same text back without building a result.
                    if (!frame.contains(QLatin1String("command"))) {
                        socket->sendTextMessage(text);
                        return;
                    }
                    // The reply carries the request's message_id so the client can match it to the
                    // call that is waiting.
                    const QString id = frame.value(QLatin1String("message_id")).toString();
                    if (frame.value(QLatin1String("command")).toString() == QLatin1String("auth"))
                        socket->sendTextMessage(QStringLiteral(R"({"message_id":"%1","result":{"authenticated":true}})").arg(id));
                    else
                        socket->sendTextMessage(QStringLiteral(R"({"message_id":"%1","result":[]})").arg(id));
                });
                // The greeting goes out on connect, before any request. measureEcho waits for it,
                // so it is never counted as an echo.
                socket->sendTextMessage(QStringLiteral(
                    R"({"server_id":"bench","server_version":"2.5.0","schema_version":65,"min_supported_schema_version":28})"));
            }
        });
    }
    std::atomic<quint16> port{0};

private:
    QWebSocketServer* server_ = nullptr;
};

// Takes a copy, sorts it and picks index floor(p × n), clamped to the last element. For 10,000
// latencies, p 0.99 picks index 9900 and p 0.50 picks index 5000.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size())));
    return values[index];
}

template <typename Condition>
bool spin(Condition condition)
{
    QElapsedTimer guard;
    guard.start();
    while (!condition()) {
        if (guard.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

std::vector<double> measureEcho(quint16 port)
{
    // Renaming "command" to "xommand" keeps the length of the call's frame, so the echo floor
    // carries the same payload size as a real call.
    const QString frame = MARequest::playersAll().encodedFrame(QStringLiteral("2")).replace(QLatin1String("command"), QLatin1String("xommand"));
    QWebSocket socket;
    int received = 0;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&received](const QString&) { ++received; });
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    // The first message is the server's greeting. The timed loop starts only after it.
    spin([&] { return received == 1; }); // the greeting
    std::vector<double> latencies;
    latencies.reserve(roundTrips);
    for (int i = 0; i < roundTrips; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // Comparing against the count before the send makes each trip wait for exactly one new
        // message.
        const int before = received;
        socket.sendTextMessage(frame);
        spin([&] { return received > before; });
        latencies.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    socket.close();
    return latencies;
}

// Shared between measureCalls and clientCalls. done is set after success and after failure alike,
// so the spin in clientCalls ends either way.
struct CallRun {
    std::vector<double> latencies;
    double seconds = 0;
    bool done = false;
    bool failed = false;
};

QCoro::Task<void> measureCalls(MusicAssistantClient& client, CallRun& run)
{
    try {
        co_await client.connect(MusicAssistantToken(QStringLiteral("bench")));
        run.latencies.reserve(roundTrips);
        // Begins after connect, so the handshake and auth stay out of seconds.
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < roundTrips; ++i) {
            const auto start = std::chrono::steady_clock::now();
            // Calls go one at a time: each waits for its reply before the next starts.
            co_await client.call(MARequest::playersAll());
            run.latencies.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    } catch (...) {
        run.failed = true;
    }
    run.done = true;
}

void clientCalls(benchmark::State& state)
{
    QThread serverThread;
    serverThread.start();
    BenchServer server;
    server.moveToThread(&serverThread);
    // The blocking queued call waits until start has run on the server thread, so port is set
    // before measureEcho reads it.
    QMetaObject::invokeMethod(&server, [&server] { server.start(); }, Qt::BlockingQueuedConnection);

    for (auto _ : state) {
        const std::vector<double> echo = measureEcho(server.port);

        URLSessionWebSocketTransportFactory factory;
        URLSessionHTTPTransport http;
        MusicAssistantClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port.load())), factory, http,
                                    Support::SystemClock::shared());
        CallRun run;
        // The task is not awaited here. The spin below drives it through this thread's event loop
        // until run.done.
        measureCalls(client, run);
        spin([&] { return run.done; });
        if (run.failed || run.latencies.empty()) {
            state.SkipWithError("the calls failed");
            break;
        }
        // The manual time is only the calls' wall time. The echo run and the connect are excluded.
        state.SetIterationTime(run.seconds);

        const double aP99 = percentile(echo, 0.99);
        const double bP99 = percentile(run.latencies, 0.99);
        const double callsPerSecond = double(run.latencies.size()) / run.seconds;
        state.counters["b_calls_per_s"] = callsPerSecond;
        state.counters["a_p50_us"] = percentile(echo, 0.50);
        state.counters["a_p99_us"] = aP99;
        state.counters["b_p50_us"] = percentile(run.latencies, 0.50);
        state.counters["b_p99_us"] = bP99;
        state.counters["p99_gap_ms"] = (bP99 - aP99) / 1000.0;
        state.counters["target_calls_per_s"] = targetCallsPerSecond;
        state.counters["target_p99_gap_ms"] = 1.0;
        // The gap is in microseconds, so 1000 is 1 ms. For example, aP99 120 µs and bP99 900 µs
        // give a gap of 0.78 ms, which meets that half of the target.
        state.counters["meetsTarget"] = (callsPerSecond >= targetCallsPerSecond && (bP99 - aP99) <= 1000.0) ? 1 : 0;
        client.disconnect();
        // Waiting for the disconnected state lets the client finish closing before it and its
        // transports leave scope.
        spin([&] { return client.state() == ConnectionState::disconnected(); });
    }

    // Moves the server back to the thread that owns serverThread, which is this thread, before the
    // server thread stops. The stack object is then destroyed on its own thread. The move must be
    // made from the object's current thread, hence the invoke.
    QMetaObject::invokeMethod(&server, [&server, &serverThread] { server.moveToThread(serverThread.thread()); },
                              Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
}

} // namespace

BENCHMARK(clientCalls)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
