// One server selection against ten local "/info" responders: the production probe
// (MusicAssistantClient::serverInfo over one URLSessionHTTPTransport), the system clock and a 3 s
// probe timeout. The responders run on their own thread, so the GUI thread's CPU time measures
// only the selector, its probes and the transport.
//   (a) all ten answer within 5 ms, rank 1 reachable;
//   (b) ranks 1–3 refuse (closed ports), rank 4 answers another id, rank 5 answers after 20 ms,
//       ranks 6–10 at once: rank 5 is chosen;
//   (c) rank 1 silent, rank 2 reachable: rank 2 is chosen when rank 1's 3 s run out.
// Targets (Release): (a) and (b) decide within the probe bound, (c) at 3 s + at most 100 ms;
// at most 1 ms of GUI-thread CPU per resolution; exactly 10 requests sent per resolution, and
// every request still unanswered at the decision closed by the client.
#include "MusicAssistantKit/Client/MusicAssistantClient.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerSelector.h"
#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"

#include "Support/SystemClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include <time.h>

using namespace MusicAssistantKit;
using namespace std::chrono_literals;

namespace {

constexpr int selectionServerCount = 10;

// How one responder answers "/info".
struct SelectionBenchScript {
    enum class Mode { answer, silent, closed };
    Mode mode = Mode::answer;
    int delayMilliseconds = 0;
    QString serverID;
};

// Ten minimal HTTP/1.1 servers on one thread. Counts the requests received and, per
// connection, whether a request is waiting for its answer; a connection the client closes
// while its request waits counts as a closed loser.
class SelectionBenchResponders : public QObject {
public:
    void start()
    {
        for (int i = 0; i < selectionServerCount; ++i) {
            auto* server = new QTcpServer(this);
            server->listen(QHostAddress::LocalHost, 0);
            ports[i] = server->serverPort();
            servers_.append(server);
            QObject::connect(server, &QTcpServer::newConnection, this, [this, server, i] {
                while (QTcpSocket* socket = server->nextPendingConnection())
                    adopt(socket, i);
            });
        }
    }

    // Sets the scripts; a closed responder stops listening (its port then refuses).
    void script(const std::vector<SelectionBenchScript>& scripts)
    {
        scripts_ = scripts;
        for (int i = 0; i < selectionServerCount; ++i) {
            QTcpServer* server = servers_[i];
            const bool closed = scripts_[i].mode == SelectionBenchScript::Mode::closed;
            if (closed && server->isListening())
                server->close();
            else if (!closed && !server->isListening())
                server->listen(QHostAddress::LocalHost, ports[i]);
        }
    }

    std::atomic<quint16> ports[selectionServerCount] = {};
    std::atomic<int> requests{0};
    std::atomic<int> waiting{0};       // requests received and not answered, on open connections
    std::atomic<int> closedWaiting{0}; // of those, closed by the client

private:
    void adopt(QTcpSocket* socket, int index)
    {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        auto pending = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, index, buffer, pending] {
            buffer->append(socket->readAll());
            for (;;) {
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                buffer->remove(0, end + 4);
                ++requests;
                const SelectionBenchScript script = scripts_[index];
                if (script.mode == SelectionBenchScript::Mode::silent || script.delayMilliseconds > 0) {
                    *pending = true;
                    ++waiting;
                }
                if (script.mode == SelectionBenchScript::Mode::silent)
                    continue;
                const QByteArray body = QStringLiteral(R"({"server_id":"%1","server_version":"2.5.0","schema_version":65,"min_supported_schema_version":28})")
                                            .arg(script.serverID)
                                            .toUtf8();
                const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                         + QByteArray::number(body.size()) + "\r\n\r\n" + body;
                if (script.delayMilliseconds == 0) {
                    socket->write(reply);
                    continue;
                }
                QPointer<QTcpSocket> guarded(socket);
                QTimer::singleShot(script.delayMilliseconds, this, [this, guarded, reply, pending] {
                    if (!guarded || !*pending)
                        return;
                    *pending = false;
                    --waiting;
                    guarded->write(reply);
                });
            }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, pending] {
            if (*pending) {
                *pending = false;
                --waiting;
                ++closedWaiting;
            }
            socket->deleteLater();
        });
    }

    QList<QTcpServer*> servers_;
    std::vector<SelectionBenchScript> scripts_ = std::vector<SelectionBenchScript>(selectionServerCount);
};

// Runs the GUI thread's event loop until `condition` holds: it blocks while nothing happens (a
// busy loop would be counted as the selector's CPU time), woken at least every `tick` so that
// conditions set by the responders' thread are seen.
template <typename Condition>
bool selectionBenchSpin(Condition condition, std::chrono::milliseconds bound, std::chrono::milliseconds tick)
{
    QElapsedTimer guard;
    guard.start();
    QTimer wake;
    wake.start(tick);
    while (!condition()) {
        if (guard.elapsed() > bound.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double selectionBenchThreadCPUMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

struct SelectionBenchRun {
    std::optional<MusicAssistantServerSelector::Result> result;
};

QCoro::Task<void> selectionBenchResolve(MusicAssistantServerSelector& selector,
                                        QList<MusicAssistantServerRanking::Candidate> candidates, SelectionBenchRun& run)
{
    auto resolving = selector.resolve(std::move(candidates));
    MusicAssistantServerSelector::Result result = co_await std::move(resolving);
    run.result = std::move(result);
}

// Runs resolutions with `scripts` and reports the figures; `expectedRank` is the rank (from 1)
// that must be chosen, `boundMilliseconds` the wall time a decision may take.
void selectionBenchCase(benchmark::State& state, const std::vector<SelectionBenchScript>& scripts, int expectedRank,
                        double boundMilliseconds)
{
    QThread respondersThread;
    respondersThread.start();
    SelectionBenchResponders responders;
    responders.moveToThread(&respondersThread);
    QMetaObject::invokeMethod(&responders, [&responders] { responders.start(); }, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(&responders, [&responders, &scripts] { responders.script(scripts); }, Qt::BlockingQueuedConnection);

    QList<MusicAssistantServerRanking::Candidate> candidates;
    for (int i = 0; i < selectionServerCount; ++i) {
        MusicAssistantServerConfiguration server;
        server.id = QUuid::createUuid();
        server.name = QStringLiteral("Server %1").arg(i + 1);
        server.address.baseURL = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(responders.ports[i].load()));
        server.address.serverID = QStringLiteral("server-%1").arg(i + 1);
        candidates.append({server, MusicAssistantServerRanking::Basis::listOrder()});
    }

    auto http = std::make_shared<URLSessionHTTPTransport>(Support::SystemClock::shared());
    const MusicAssistantServerInfoFetch production = MusicAssistantServerSelector::urlSessionFetcher(http);
    auto sent = std::make_shared<int>(0);
    const MusicAssistantServerInfoFetch counting = [production, sent](const QUrl& url, Support::CancellationToken cancel) {
        ++*sent;
        return production(url, std::move(cancel));
    };
    MusicAssistantServerSelector selector(counting, Support::SystemClock::shared(), 3s);

    double wallTotal = 0, wallMax = 0, cpuTotal = 0, cpuMax = 0;
    std::vector<double> cpuTimes;
    int iterations = 0, wrong = 0, unclosed = 0, sentMin = selectionServerCount, sentMax = 0;
    for (auto _ : state) {
        *sent = 0;
        responders.closedWaiting = 0;
        SelectionBenchRun run;
        const double cpuStart = selectionBenchThreadCPUMilliseconds();
        const auto wallStart = std::chrono::steady_clock::now();
        selectionBenchResolve(selector, candidates, run);
        if (!selectionBenchSpin([&run] { return run.result.has_value(); }, 10s, 1s)) {
            state.SkipWithError("the resolution did not end");
            break;
        }
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        const double cpu = selectionBenchThreadCPUMilliseconds() - cpuStart;
        state.SetIterationTime(wall / 1000.0);
        const auto& decision = run.result->decision;
        if (decision.kind != MusicAssistantServerRanking::Decision::Kind::chosen || decision.candidate->server.id != candidates[expectedRank - 1].server.id)
            ++wrong;
        // The aborted requests reach the responders' thread shortly after.
        if (!selectionBenchSpin([&responders] { return responders.waiting.load() == 0; }, 1s, 1ms))
            unclosed += responders.waiting.load();
        ++iterations;
        wallTotal += wall;
        wallMax = std::max(wallMax, wall);
        cpuTotal += cpu;
        cpuMax = std::max(cpuMax, cpu);
        cpuTimes.push_back(cpu);
        sentMin = std::min(sentMin, *sent);
        sentMax = std::max(sentMax, *sent);
    }

    if (iterations > 0) {
        state.counters["wall_ms_mean"] = wallTotal / iterations;
        state.counters["wall_ms_max"] = wallMax;
        state.counters["target_wall_ms"] = boundMilliseconds;
        state.counters["gui_cpu_ms_mean"] = cpuTotal / iterations;
        state.counters["gui_cpu_ms_max"] = cpuMax;
        state.counters["target_gui_cpu_ms"] = 1.0;
        state.counters["requests_sent_min"] = sentMin;
        state.counters["requests_sent_max"] = sentMax;
        state.counters["requests_received_per_resolution"] = double(responders.requests.load()) / iterations;
        state.counters["losers_unclosed"] = unclosed;
        state.counters["wrong_decisions"] = wrong;
        std::sort(cpuTimes.begin(), cpuTimes.end());
        state.counters["gui_cpu_ms_median"] = cpuTimes[cpuTimes.size() / 2];
        const bool wallMet = wallMax <= boundMilliseconds && wrong == 0;
        const bool cpuMet = cpuMax <= 1.0;
        const bool requestsMet = sentMin == selectionServerCount && sentMax == selectionServerCount && unclosed == 0;
        state.counters["meets_wall"] = wallMet ? 1 : 0;
        state.counters["meets_gui_cpu"] = cpuMet ? 1 : 0;
        state.counters["meets_requests"] = requestsMet ? 1 : 0;
        state.counters["meetsTarget"] = (wallMet && cpuMet && requestsMet) ? 1 : 0;
    }

    QMetaObject::invokeMethod(&responders, [&responders, &respondersThread] { responders.moveToThread(respondersThread.thread()); },
                              Qt::BlockingQueuedConnection);
    respondersThread.quit();
    respondersThread.wait();
}

std::vector<SelectionBenchScript> selectionBenchScripts(const std::function<SelectionBenchScript(int rank)>& make)
{
    std::vector<SelectionBenchScript> scripts;
    for (int rank = 1; rank <= selectionServerCount; ++rank)
        scripts.push_back(make(rank));
    return scripts;
}

void BM_SelectionAllAnswer(benchmark::State& state)
{
    // Rank 1 at once, the others spread over 1–5 ms.
    const auto scripts = selectionBenchScripts([](int rank) {
        return SelectionBenchScript{SelectionBenchScript::Mode::answer, rank == 1 ? 0 : (rank % 5) + 1,
                                    QStringLiteral("server-%1").arg(rank)};
    });
    selectionBenchCase(state, scripts, 1, 3000);
}

void BM_SelectionFallsThroughToRankFive(benchmark::State& state)
{
    const auto scripts = selectionBenchScripts([](int rank) {
        if (rank <= 3)
            return SelectionBenchScript{SelectionBenchScript::Mode::closed, 0, {}};
        if (rank == 4)
            return SelectionBenchScript{SelectionBenchScript::Mode::answer, 0, QStringLiteral("another")};
        if (rank == 5)
            return SelectionBenchScript{SelectionBenchScript::Mode::answer, 20, QStringLiteral("server-5")};
        return SelectionBenchScript{SelectionBenchScript::Mode::answer, 0, QStringLiteral("server-%1").arg(rank)};
    });
    selectionBenchCase(state, scripts, 5, 3000);
}

void BM_SelectionWaitsForASilentFirst(benchmark::State& state)
{
    const auto scripts = selectionBenchScripts([](int rank) {
        if (rank == 1)
            return SelectionBenchScript{SelectionBenchScript::Mode::silent, 0, {}};
        return SelectionBenchScript{SelectionBenchScript::Mode::answer, 0, QStringLiteral("server-%1").arg(rank)};
    });
    selectionBenchCase(state, scripts, 2, 3100);
}

QCoro::Task<void> selectionBenchBareInfo(MAHTTPTransport& http, QUrl url, int& done)
{
    try {
        auto fetching = MusicAssistantClient::serverInfo(std::move(url), http, 3s);
        co_await std::move(fetching);
    } catch (...) {
    }
    ++done;
}

// The floor under (a): the same ten "/info" requests through the same transport, all answered at
// once, with no selector, race or ranking: what the transport and the client alone cost the GUI
// thread.
void BM_SelectionTransportFloor(benchmark::State& state)
{
    QThread respondersThread;
    respondersThread.start();
    SelectionBenchResponders responders;
    responders.moveToThread(&respondersThread);
    QMetaObject::invokeMethod(&responders, [&responders] { responders.start(); }, Qt::BlockingQueuedConnection);
    URLSessionHTTPTransport http(Support::SystemClock::shared());
    std::vector<double> cpuTimes;
    for (auto _ : state) {
        int done = 0;
        const double cpuStart = selectionBenchThreadCPUMilliseconds();
        const auto wallStart = std::chrono::steady_clock::now();
        for (int i = 0; i < selectionServerCount; ++i)
            selectionBenchBareInfo(http, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(responders.ports[i].load())), done);
        selectionBenchSpin([&done] { return done == selectionServerCount; }, 10s, 1s);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
        cpuTimes.push_back(selectionBenchThreadCPUMilliseconds() - cpuStart);
    }
    std::sort(cpuTimes.begin(), cpuTimes.end());
    state.counters["gui_cpu_ms_median"] = cpuTimes[cpuTimes.size() / 2];
    state.counters["gui_cpu_ms_max"] = cpuTimes.back();
    QMetaObject::invokeMethod(&responders, [&responders, &respondersThread] { responders.moveToThread(respondersThread.thread()); },
                              Qt::BlockingQueuedConnection);
    respondersThread.quit();
    respondersThread.wait();
}

} // namespace

BENCHMARK(BM_SelectionAllAnswer)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionFallsThroughToRankFive)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionTransportFloor)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionWaitsForASilentFirst)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
