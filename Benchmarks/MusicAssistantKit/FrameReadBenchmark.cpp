// Where the client reads a frame: one reply frame of players, of the size given in KiB, read
//   (a) where it arrives, on the calling thread (MAEnvelope::parse), against
//   (b) on a worker, from handing it over until the caller's event loop has the result back,
// as MusicAssistantClient does below and at or above its inlineReadLength. (b) − (a) is what the
// two thread hops cost; (a) is how long a read where the frame arrives holds the client's
// thread. The threshold keeps (a) well under a millisecond. Release build.
#include "MusicAssistantKit/MAEnvelope.h"

#include "Support/ThreadHop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace MusicAssistantKit;

namespace {

QString player(int n)
{
    return QStringLiteral(R"({"player_id":"media_player.room_%1","provider":"sendspin--%2","type":"player","name":"Room %1","available":true,"powered":true,"device_info":{"model":"Speaker","manufacturer":"Maker","address":"192.168.1.%2"},"supported_features":["volume_set","volume_mute","pause","seek"],"elapsed_time":%3.5,"elapsed_time_last_updated":1712345678.25,"state":"playing","volume_level":%4,"volume_muted":false,"group_childs":[],"active_source":"media_player.room_%1","current_media":{"uri":"library://track/%5","media_type":"track","title":"A track of ordinary length %5","artist":"Artist %2","album":"Album %4","image_url":"http://192.168.1.2:8095/imageproxy?path=%5&size=256","duration":241}})")
        .arg(n)
        .arg(n % 200)
        .arg(n * 7 % 300)
        .arg(n % 100)
        .arg(n * 13);
}

// A result frame of players, grown until it reaches `bytes`.
QString frameOf(qsizetype bytes)
{
    QString players;
    for (int n = 0; players.size() < bytes - 64; ++n) {
        if (n > 0)
            players += u',';
        players += player(n);
    }
    return QStringLiteral(R"({"message_id":"7","result":[)") + players + QStringLiteral("]}");
}

double microsecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QCoro::Task<void> readOnWorker(QString frame, std::optional<MAEnvelope>& into)
{
    auto reading = Support::runOnWorker([frame] { return MAEnvelope::parse(frame); });
    into = co_await std::move(reading);
}

void readFrameHereOrOnWorker(benchmark::State& state)
{
    const QString frame = frameOf(state.range(0) * 1024);
    std::vector<double> here;
    std::vector<double> worker;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const MAEnvelope read = MAEnvelope::parse(frame);
        here.push_back(microsecondsSince(start));
        if (!std::get_if<MAEnvelope::Result>(&read.value))
            throw std::runtime_error("the frame is no result");

        std::optional<MAEnvelope> result;
        start = std::chrono::steady_clock::now();
        readOnWorker(frame, result);
        QElapsedTimer guard;
        guard.start();
        while (!result && guard.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        worker.push_back(microsecondsSince(start));
        if (!result)
            throw std::runtime_error("the worker did not answer");
        state.SetIterationTime((here.back() + worker.back()) / 1e6);
    }
    state.counters["frameBytes"] = double(frame.size());
    state.counters["a_here_us"] = median(here);
    state.counters["b_worker_us"] = median(worker);
}

BENCHMARK(readFrameHereOrOnWorker)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(32)
    ->Arg(64)
    ->Arg(128)
    ->Arg(256)
    ->Arg(1024)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);

} // namespace
