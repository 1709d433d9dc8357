// The backend's remote queues against the scripted server: queue streams with the connection,
// queue edits and their refusals, and saving a queue as a playlist.
#include "BackendFixture.h"

#include "MusicBackendKit/QueueEdit.h"
#include "MusicBackendKit/QueueEditError.h"
#include "MusicBackendKit/RemoteQueueSnapshot.h"

#include <memory>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using namespace NetworkTestSupport::MusicAssistantJSON;
using MusicAssistantKit::MAJSON;
using MusicBackendKit::OutputDevice;
using MusicBackendKit::QueueEdit;
using MusicBackendKit::QueueEditError;
using MusicBackendKit::RemoteQueueItem;
using MusicBackendKit::RemoteQueueSnapshot;
using NetworkTestSupport::ChannelRecorder;
using NetworkTestSupport::spinFor;
using NetworkTestSupport::spinUntil;

// Fixture for the queue tests: player p1 resolves to queue q1, which holds two items, a and b, and
// plays the first.
class BackendQueueTest : public BackendTest {
protected:
    void SetUp() override
    {
        // Edits resolve p1 through its active queue, so every edit below names queue_id q1.
        server.script(u"players/get"_s, u"player_id"_s, u"p1"_s, Script::result(jsonText(player(u"p1"_s))));
        server.script(u"player_queues/get_active_queue"_s, u"player_id"_s, u"p1"_s,
                      Script::result(jsonText(queue(u"q1"_s))));
        // Two items and a current index of 0, to match the two items scripted next.
        server.script(u"player_queues/get"_s, Script::result(jsonText(queue(u"q1"_s, {{"items", 2}, {"current_index", 0}}))));
        server.script(u"player_queues/items"_s,
                      Script::result(jsonText(QJsonArray{QJsonObject{{"queue_item_id", "a"}, {"name", "A"}},
                                                         QJsonObject{{"queue_item_id", "b"}, {"name", "B"}}})));
    }

    static OutputDevice::ID p1() { return OutputDevice::ID(u"p1"_s); }

    // An item whose id is also its name, at the given index, with the optional fields empty.
    static RemoteQueueItem queueItem(const QString& id, qint64 index)
    {
        return RemoteQueueItem(id, index, id, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
    }

    // The args of every recorded request for this command, in the order they were sent.
    QList<MAJSON> argsOf(const QString& command) const
    {
        QList<MAJSON> result;
        for (const auto& request : server.requestsOf(command))
            result.append(request.args);
        return result;
    }

    // Returns the error if the task throws an E, and nullopt if the task completes; any other
    // exception passes through.
    template <typename E>
    std::optional<E> failureOf(QCoro::Task<void>&& task)
    {
        try {
            TestSupport::runTask(std::move(task));
        } catch (const E& error) {
            return error;
        }
        return std::nullopt;
    }
};

TEST_F(BackendQueueTest, StreamsAreEmptyWithoutAClientAndWatchedWithOne)
{
    // Without a client, the stream yields one empty snapshot for p1 and then nothing more.
    ChannelRecorder<RemoteQueueSnapshot> stream(backend->queue(p1()));
    EXPECT_EQ(stream.takeNext(), RemoteQueueSnapshot::empty(p1()));
    EXPECT_TRUE(stream.noneArrives());
    connectNow();
    auto live = stream.takeNext();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->items.size(), 2);
    EXPECT_EQ(live->currentIndex, 0);
    EXPECT_TRUE(live->isComplete);
    // One fetch names queue q1, found through p1's active queue.
    EXPECT_EQ(argsOf(u"player_queues/get"_s), QList<MAJSON>{MAJSON::object({{u"queue_id"_s, u"q1"_s}})});

    TestSupport::runTask(backend->disconnect({}));
    // Disconnecting sends an empty snapshot again but keeps the stream open, so the next
    // connection fills it.
    EXPECT_EQ(stream.takeNext(), RemoteQueueSnapshot::empty(p1()));
    EXPECT_FALSE(stream.ended());
    connectNow();
    live = stream.takeNext();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->items.size(), 2);
}

TEST_F(BackendQueueTest, TwoStreamsRunTwoWatchesAndEndingOneStopsOnlyIt)
{
    connectNow();
    // first is held through a pointer so the test can end it by destroying it.
    auto first = std::make_unique<ChannelRecorder<RemoteQueueSnapshot>>(backend->queue(p1()));
    ChannelRecorder<RemoteQueueSnapshot> second(backend->queue(p1()));
    ASSERT_TRUE(first->takeNext());
    ASSERT_TRUE(second.takeNext());
    // Each stream runs its own watch, so there are two fetches.
    EXPECT_EQ(server.requestsOf(u"player_queues/get"_s).size(), 2);
    // Destroying the recorder ends its stream, and the backend's watcher count falls to 1.
    first.reset();
    ASSERT_TRUE(spinUntil([&] { return backend->queueWatcherCount() == 1; }));
    TestSupport::runPending();
    // Thirty simulated seconds bring exactly one more fetch, and spinFor then confirms that no
    // fourth follows, so the ended watch makes no further requests.
    for (int tick = 0; tick < 30; ++tick)
        advanceServing(1s);
    ASSERT_TRUE(spinUntil([&] { return server.requestsOf(u"player_queues/get"_s).size() == 3; }));
    spinFor(30);
    EXPECT_EQ(server.requestsOf(u"player_queues/get"_s).size(), 3);
}

TEST_F(BackendQueueTest, EditsSendOneCommandAtATime)
{
    for (const QString& command : {u"player_queues/delete_item"_s, u"player_queues/move_item"_s,
                                   u"player_queues/play_index"_s, u"player_queues/clear"_s})
        server.script(command, Script::result(u"null"_s));
    connectNow();
    // Deletes go out one at a time, highest index first; the two items at index 4 keep their given
    // order, giving i7, i4, j4, i2.
    TestSupport::runTask(backend->edit(QueueEdit::remove({queueItem(u"i2"_s, 2), queueItem(u"i7"_s, 7),
                                                          queueItem(u"i4"_s, 4), queueItem(u"j4"_s, 4)}),
                                       p1(), {}));
    QStringList deleted;
    for (const MAJSON& args : argsOf(u"player_queues/delete_item"_s)) {
        EXPECT_EQ((args[u"queue_id"]->stringValue()), u"q1"_s);
        deleted.append(*args[u"item_id_or_index"]->stringValue());
    }
    EXPECT_EQ(deleted, (QStringList{u"i7"_s, u"i4"_s, u"j4"_s, u"i2"_s}));

    server.requests.clear();
    // Only the delete of i4 fails. i7 is sent, i4 fails, and i2 is never sent, so two requests in
    // all.
    server.script(u"player_queues/delete_item"_s, u"item_id_or_index"_s, u"i4"_s, Script::error(9, u"nope"_s));
    EXPECT_TRUE(backendFailure(backend->edit(
        QueueEdit::remove({queueItem(u"i2"_s, 2), queueItem(u"i7"_s, 7), queueItem(u"i4"_s, 4)}), p1(), {})));
    EXPECT_EQ(argsOf(u"player_queues/delete_item"_s).size(), 2);

    server.requests.clear();
    // A move by 0 and an empty remove send nothing.
    TestSupport::runTask(backend->edit(QueueEdit::move(u"a"_s, 0), p1(), {}));
    TestSupport::runTask(backend->edit(QueueEdit::remove({}), p1(), {}));
    EXPECT_TRUE(argsOf(u"player_queues/move_item"_s).isEmpty());
    EXPECT_TRUE(argsOf(u"player_queues/delete_item"_s).isEmpty());
    // A move is sent as a relative pos_shift, here -2.
    TestSupport::runTask(backend->edit(QueueEdit::move(u"a"_s, -2), p1(), {}));
    EXPECT_EQ(argsOf(u"player_queues/move_item"_s),
              QList<MAJSON>{MAJSON::object({{u"pos_shift"_s, -2}, {u"queue_id"_s, u"q1"_s}, {u"queue_item_id"_s, u"a"_s}})});
    TestSupport::runTask(backend->edit(QueueEdit::play(3), p1(), {}));
    EXPECT_EQ(argsOf(u"player_queues/play_index"_s),
              QList<MAJSON>{MAJSON::object({{u"index"_s, 3}, {u"queue_id"_s, u"q1"_s}})});

    // This Mac's queue is that of its Sendspin player.
    backend->setLocalSendspinClientID(u"mac-client"_s);
    // thisMacID resolves to the player whose output protocols name the local Sendspin client ID
    // (sp1 here), then to that player's active queue, qmac.
    server.script(u"players/all"_s, Script::result(jsonText(QJsonArray{player(
                                         u"sp1"_s, {{"output_protocols", QJsonArray{sendspinProtocol(u"mac-client"_s)}}})})));
    server.script(u"player_queues/get_active_queue"_s, u"player_id"_s, u"sp1"_s,
                  Script::result(jsonText(queue(u"qmac"_s))));
    TestSupport::runTask(backend->edit(QueueEdit::clear(), OutputDevice::thisMacID(), {}));
    EXPECT_EQ(argsOf(u"player_queues/clear"_s), QList<MAJSON>{MAJSON::object({{u"queue_id"_s, u"qmac"_s}})});
}

TEST_F(BackendQueueTest, BufferRefusalsAreTheBufferedErrorOthersAreMapped)
{
    connectNow();
    struct QueueRefusalCase {
        const char* id;
        QString details;
        bool buffered;
    };
    // Texts containing IndexError or buffer, in any case, are buffered refusals; any other text is
    // a backend error.
    const QList<QueueRefusalCase> cases{
        {"index error", u"IndexError: list index out of range"_s, true},
        {"buffer", u"Track BUFFER full"_s, true},
        {"lower case", u"indexerror"_s, true},
        {"other", u"Something else"_s, false},
    };
    for (const auto& c : cases) {
        server.script(u"player_queues/clear"_s, Script::error(0, c.details));
        if (c.buffered) {
            EXPECT_EQ(failureOf<QueueEditError>(backend->edit(QueueEdit::clear(), p1(), {})), QueueEditError::buffered())
                << c.id;
        } else {
            const auto failure = backendFailure(backend->edit(QueueEdit::clear(), p1(), {}));
            ASSERT_TRUE(failure) << c.id;
            EXPECT_EQ(failure->kind(), Error::Kind::backend) << c.id;
        }
    }
    // The match ignores case and looks for the word anywhere in the text; "index" alone does not
    // match.
    EXPECT_TRUE(Backend::isBufferedRefusal(u"xxBuFfEr"_s));
    EXPECT_FALSE(Backend::isBufferedRefusal(u"index"_s));

    // A buffered refusal while resolving the queue counts too; not connected is not one.
    server.script(u"player_queues/get_active_queue"_s, u"player_id"_s, u"p1"_s, Script::error(2, u"IndexError"_s));
    // The refusal comes from get_active_queue, before any edit command is sent.
    EXPECT_EQ(failureOf<QueueEditError>(backend->edit(QueueEdit::play(0), p1(), {})), QueueEditError::buffered());
    TestSupport::runTask(backend->disconnect({}));
    // Once disconnected, the edit fails as not connected, not as a buffered refusal.
    EXPECT_EQ(backendFailure(backend->edit(QueueEdit::clear(), p1(), {})), Error::notConnected());
}

TEST_F(BackendQueueTest, SavingChecksTheNameFirstAndTranslatesRefusals)
{
    // The name is checked before the connection: a blank name fails with the name text, while
    // "Mix" fails as not connected.
    EXPECT_EQ(backendFailure(backend->saveQueueAsPlaylist(p1(), u" \n\t "_s, {})),
              Error::backend(Backend::playlistNameMissingText));
    EXPECT_EQ(backendFailure(backend->saveQueueAsPlaylist(p1(), u"Mix"_s, {})), Error::notConnected());
    connectNow();
    EXPECT_EQ(backendFailure(backend->saveQueueAsPlaylist(p1(), u"   "_s, {})),
              Error::backend(u"The playlist needs a name."_s));
    // Refused names send nothing.
    EXPECT_TRUE(server.requestsOf(u"player_queues/save_as_playlist"_s).isEmpty());

    server.script(u"player_queues/save_as_playlist"_s, Script::result(u"null"_s));
    // " Mix " is sent trimmed, with the queue resolved as q1.
    TestSupport::runTask(backend->saveQueueAsPlaylist(p1(), u" Mix "_s, {}));
    EXPECT_EQ(argsOf(u"player_queues/save_as_playlist"_s),
              QList<MAJSON>{MAJSON::object({{u"name"_s, u"Mix"_s}, {u"queue_id"_s, u"q1"_s}})});

    struct QueueSaveCase {
        const char* id;
        qint64 code;
        QString details;
        QString expected;
    };
    // Code 8 always means an empty queue. Code 3 means nothing in the queue can be saved, unless
    // the text speaks of an empty queue. QueueEmpty in the text means empty under any code.
    // Anything else keeps the server error's own description.
    const QList<QueueSaveCase> cases{
        {"code 8", 8, u"whatever"_s, u"The queue is empty: there is nothing to save."_s},
        {"code 3", 3, u"no tracks"_s, u"Nothing in this queue can go in a playlist."_s},
        {"code 3, empty queue", 3, u"Empty Queue"_s, u"The queue is empty: there is nothing to save."_s},
        {"QueueEmpty details", 5, u"QueueEmpty"_s, u"The queue is empty: there is nothing to save."_s},
        {"other", 5, u"other"_s, MusicAssistantKit::MusicAssistantError::server(5, u"other"_s).description()},
    };
    for (const auto& c : cases) {
        server.script(u"player_queues/save_as_playlist"_s, Script::error(c.code, c.details));
        // Each refusal arrives as a backend error; only its description differs.
        const auto failure = backendFailure(backend->saveQueueAsPlaylist(p1(), u"Mix"_s, {}));
        ASSERT_TRUE(failure) << c.id;
        EXPECT_EQ(failure->kind(), Error::Kind::backend) << c.id;
        EXPECT_EQ(failure->description(), c.expected) << c.id;
    }
}
