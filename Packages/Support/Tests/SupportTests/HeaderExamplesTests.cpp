// The usage examples of the async toolkit's headers, compiled and run as written there, so they
// cannot drift into code that no longer builds or into the GCC 12 pattern (a lambda inside a
// co_await operand). Each block between "example" markers is the header's text; the names it
// uses are defined around it.
#include "Support/CancellationSource.h"
#include "Support/Channel.h"
#include "Support/ClockTimer.h"
#include "Support/Completion.h"
#include "Support/LatestOnly.h"
#include "Support/ManualClock.h"
#include "Support/SerialExecutor.h"
#include "Support/SharedCompletion.h"
#include "Support/SingleFlight.h"
#include "Support/TaskGroup.h"
#include "Support/ThreadHop.h"
#include "TestSupport/RunTask.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace std::chrono_literals;
using namespace Support;
using TestSupport::runPending;
using TestSupport::runTask;

namespace {

// Completion.h
void someCallbackApi(std::function<void(int)> callback)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [callback] { callback(42); },
                              Qt::QueuedConnection);
}

QCoro::Task<int> completionExample(CancellationToken token)
{
    // example
    Completion<int> done;                 // copies share one completion
    someCallbackApi([done](int v) { done.resolve(v); });
    auto waiting = done.wait(token);
    int v = co_await std::move(waiting);  // CancelledError when `token` is cancelled first
    // example end
    co_return v;
}

// ThreadHop.h
QImage decode(const QByteArray& bytes)
{
    return QImage(int(bytes.size()), 1, QImage::Format_ARGB32_Premultiplied);
}

QCoro::Task<QImage> threadHopExample(QByteArray bytes)
{
    // example
    auto decoding = runOnWorker([bytes] { return decode(bytes); });
    QImage thumbnail = co_await std::move(decoding);
    // example end
    co_return thumbnail;
}

// TaskGroup.h
struct MemberRef {
    int id;
};
using Albums = std::vector<int>;

ManualClock& albumsClock()
{
    static ManualClock clock;
    return clock;
}

QCoro::Task<Albums> allAlbums(MemberRef member, CancellationToken token)
{
    co_await albumsClock().sleep(std::chrono::seconds(member.id), token);
    co_return Albums{member.id, member.id * 10};
}

struct TaskGroupExample {
    ManualClock& clock = albumsClock();
    bool more = false;
    std::vector<Albums> stored;

    void store(std::size_t index, Albums albums)
    {
        stored.resize(std::max(stored.size(), index + 1));
        stored[index] = std::move(albums);
    }

    QCoro::Task<std::vector<Albums>> all(std::vector<MemberRef> members, CancellationToken token)
    {
        // example
        TaskGroup<Albums> group(token);                       // cancelled with the caller
        for (const MemberRef& member : members)
            group.add([member](CancellationToken t) { return allAlbums(member, t); });
        auto all = group.waitForAll();
        std::vector<Albums> perMember = co_await std::move(all);   // in add() order
        // example end
        co_return perMember;
    }

    QCoro::Task<void> bounded(std::vector<MemberRef> members)
    {
        TaskGroup<Albums> group;
        for (const MemberRef& member : members)
            group.add([member](CancellationToken t) { return allAlbums(member, t); });
        // example
        for (;;) {
            auto taking = group.next();
            std::optional<FinishedChild<Albums>> finished = co_await std::move(taking);
            if (!finished) break;
            store(finished->index, std::move(finished->value));
            if (more) group.add([](CancellationToken t) { return allAlbums(MemberRef{1}, t); });
        }
        // example end
    }
};

// SingleFlight.h
QCoro::Task<QImage> fetchArtwork(QString ref)
{
    co_return QImage(int(ref.size()), 1, QImage::Format_ARGB32_Premultiplied);
}

QCoro::Task<QImage> singleFlightExample(SingleFlight<QString, QImage>& fetches, QString ref,
                                        CancellationToken token)
{
    // example
    auto fetching = fetches.run(ref, [ref] { return fetchArtwork(ref); }, token);
    QImage image = co_await std::move(fetching);
    // example end
    co_return image;
}

// Channel.h
struct Status {
    int volume = 0;
};

QCoro::Task<std::vector<int>> channelExample(CancellationToken token)
{
    std::vector<int> seen;
    bool forgotten = false;
    // example
    auto [channel, sender] = Channel<Status>::make(ChannelBuffering::newest(1));
    sender.onTermination([](ChannelTermination) { /* forget this subscriber */ });
    // example end
    sender.onTermination([&forgotten](ChannelTermination) { forgotten = true; });
    Status status{7};
    // example
    sender.push(status);                          // from any thread; never blocks
    // example end
    sender.finish();
    // example
    for (;;) {                                    // the consumer
        auto taking = channel.next(token);
        std::optional<Status> status = co_await std::move(taking);
        if (!status) break;
        seen.push_back(status->volume);
    }
    // example end
    seen.push_back(forgotten ? 1 : 0);
    co_return seen;
}

// ClockTimer.h
struct ClockTimerExample {
    bool gaveUp = false;
    void giveUp() { gaveUp = true; }

    void run(Sleeper& sleeper, bool cancelFirst)
    {
        // example
        ClockTimer timeout;
        timeout.start(sleeper, 15s, [this] { giveUp(); });
        // example end
        if (cancelFirst) {
            // example
            timeout.cancel();          // or let it go out of scope
            // example end
        }
        static_cast<ManualClock&>(sleeper).advance(15s);
    }
};

// ManualClock.h
QCoro::Task<int> retryLoop(ManualClock& clock)
{
    int attempts = 1;
    co_await clock.sleep(2s);
    ++attempts;
    co_return attempts;
}

// LatestOnly.h
struct Skin {
    QString name;
};

struct LatestOnlyExample {
    LatestOnly skinLoads_;
    ManualClock clock;
    std::vector<QString> applied;

    QCoro::Task<Skin> readSkin(QString path, CancellationToken token)
    {
        co_await clock.sleep(1s, token);
        co_return Skin{path};
    }
    void apply(const Skin& skin) { applied.push_back(skin.name); }

    QCoro::Task<void> load(QString path)
    {
        try {
            // example
            auto ticket = skinLoads_.begin();            // generation + 1, the previous load cancelled
            auto reading = readSkin(path, ticket.token);
            Skin skin = co_await std::move(reading);
            if (!skinLoads_.isCurrent(ticket)) co_return; // a newer load started meanwhile
            apply(skin);
            // example end
        } catch (const CancelledError&) {
        }
    }
};

// SharedCompletion.h
QCoro::Task<QString> sharedCompletionExample(SharedCompletion<QString> ready, CancellationToken token)
{
    // example
    ready.resolve(QStringLiteral("done"));      // from any thread; the first settlement wins
    auto waiting = ready.wait(token);           // any number of waits, before or after
    QString text = co_await std::move(waiting); // CancelledError when `token` is cancelled first
    // example end
    co_return text;
}

// SerialExecutor.h
int writeRows(const std::vector<int>& rows)
{
    return int(rows.size());
}

QCoro::Task<int> serialExecutorExample(std::vector<int> rows)
{
    // example
    SerialExecutor index(QStringLiteral("SkinIndex"));
    auto saving = index.run([rows] { return writeRows(rows); });
    int written = co_await std::move(saving);   // resumes on this thread, queued
    // example end
    co_return written;
}

} // namespace

TEST(HeaderExamples, runAsWritten)
{
    CancellationSource source;
    EXPECT_EQ(runTask(completionExample(source.token())), 42);
    EXPECT_EQ(runTask(threadHopExample(QByteArray(3, 'b'))).width(), 3);

    TaskGroupExample groups;
    auto all = groups.all({MemberRef{1}, MemberRef{2}}, source.token());
    groups.clock.advance(2s);
    EXPECT_EQ(runTask(std::move(all)), (std::vector<Albums>{{1, 10}, {2, 20}}));
    auto bounded = groups.bounded({MemberRef{2}, MemberRef{1}});
    groups.clock.advance(2s);
    runTask(std::move(bounded));
    EXPECT_EQ(groups.stored, (std::vector<Albums>{{2, 20}, {1, 10}}));

    SingleFlight<QString, QImage> fetches;
    EXPECT_EQ(runTask(singleFlightExample(fetches, QStringLiteral("cover"), source.token())).width(), 5);

    EXPECT_EQ(runTask(channelExample(source.token())), (std::vector<int>{7, 1}));

    ManualClock clock;
    ClockTimerExample timer;
    timer.run(clock, true);
    EXPECT_FALSE(timer.gaveUp);
    timer.run(clock, false);
    EXPECT_TRUE(timer.gaveUp);

    {
        // example
        ManualClock clock;                  // now() starts at the zero time point
        auto task = retryLoop(clock);       // sleeps 2 s between attempts
        clock.advance(2s);                  // the first retry has run when this returns
        // example end
        EXPECT_TRUE(task.isReady());
        EXPECT_EQ(runTask(std::move(task)), 2);
    }

    LatestOnlyExample loads;
    auto older = loads.load(QStringLiteral("old.wsz"));
    auto newer = loads.load(QStringLiteral("new.wsz"));
    loads.clock.advance(1s);
    runTask(std::move(older));
    runTask(std::move(newer));
    EXPECT_EQ(loads.applied, std::vector<QString>{QStringLiteral("new.wsz")});

    EXPECT_EQ(runTask(sharedCompletionExample(SharedCompletion<QString>(), source.token())),
              QStringLiteral("done"));
    EXPECT_EQ(runTask(serialExecutorExample({1, 2, 3})), 3);
    runPending();
}
