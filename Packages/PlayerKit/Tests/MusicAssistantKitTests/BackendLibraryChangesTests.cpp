// Library change streams against the scripted server: subscribers that outlive connections, the
// follower that runs only while someone listens, and the buffer of a slow subscriber.
#include "BackendFixture.h"

#include <memory>

using namespace Qt::Literals::StringLiterals;
using MusicBackendKit::LibraryChange;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using NetworkTestSupport::ChannelRecorder;
using NetworkTestSupport::spinUntil;

// Each helper pairs a server push with the LibraryChange the backend is expected to emit for it.
class BackendLibraryChangesTest : public BackendTest {
protected:
    static LibraryChange deletedPlaylist(int id)
    {
        return LibraryChange::playlistDeleted(MediaID(MediaKind::playlist, u"library://playlist/%1"_s.arg(id)));
    }

    void pushDeleted(int id)
    {
        // Uses the same URI form as deletedPlaylist, so pushDeleted(n) should be heard as
        // deletedPlaylist(n).
        server.pushEvent(u"media_item_deleted"_s, u"library://playlist/%1"_s.arg(id));
    }
};

// Subscribing alone does not start following; connecting does. Disconnecting stops following but
// leaves the stream open for the next connection.
TEST_F(BackendLibraryChangesTest, ASubscriberFromBeforeTheConnectionHearsItsChanges)
{
    ChannelRecorder<LibraryChange> changes(backend->libraryChanges());
    EXPECT_FALSE(backend->isFollowingLibraryChanges());
    EXPECT_TRUE(changes.noneArrives());
    connectNow();
    EXPECT_TRUE(backend->isFollowingLibraryChanges());
    // player_updated yields no library change. The added favourite playlist yields two changes in
    // order: playlistAdded, then favoriteChanged.
    server.pushEvent(u"player_updated"_s, u"p1"_s);
    server.pushEvent(u"media_item_added"_s, u"library://playlist/5"_s, u"{\"favorite\":true}"_s);
    const MediaID list(MediaKind::playlist, u"library://playlist/5"_s);
    EXPECT_EQ(changes.takeNext(), LibraryChange::playlistAdded(list));
    EXPECT_EQ(changes.takeNext(), LibraryChange::favoriteChanged(list, true));

    // The stream outlives the connection and hears the next one.
    TestSupport::runTask(backend->disconnect({}));
    EXPECT_FALSE(backend->isFollowingLibraryChanges());
    EXPECT_FALSE(changes.ended());
    connectNow();
    pushDeleted(5);
    EXPECT_EQ(changes.takeNext(), deletedPlaylist(5));
    EXPECT_TRUE(changes.noneArrives());
}

// Following stops when the subscriber count reaches zero and starts again with a new subscriber
// while the backend stays connected.
TEST_F(BackendLibraryChangesTest, NothingIsFollowedWhileNobodyListens)
{
    connectNow();
    auto first = std::make_unique<ChannelRecorder<LibraryChange>>(backend->libraryChanges());
    auto second = std::make_unique<ChannelRecorder<LibraryChange>>(backend->libraryChanges());
    pushDeleted(1);
    EXPECT_EQ(first->takeNext(), deletedPlaylist(1));
    EXPECT_EQ(second->takeNext(), deletedPlaylist(1));
    first.reset();
    // Dropping a recorder is noticed asynchronously, so the test waits for the count to fall.
    ASSERT_TRUE(spinUntil([&] { return backend->libraryChangeSubscriberCount() == 1; }));
    EXPECT_TRUE(backend->isFollowingLibraryChanges());
    second.reset();
    ASSERT_TRUE(spinUntil([&] { return backend->libraryChangeSubscriberCount() == 0; }));
    EXPECT_FALSE(backend->isFollowingLibraryChanges());

    ChannelRecorder<LibraryChange> third(backend->libraryChanges());
    EXPECT_TRUE(backend->isFollowingLibraryChanges());
    pushDeleted(2);
    EXPECT_EQ(third.takeNext(), deletedPlaylist(2));
}

// slow is never read during the pushes, while quick drains every event.
TEST_F(BackendLibraryChangesTest, ASlowSubscriberKeepsTheNewest64)
{
    connectNow();
    Support::Channel<LibraryChange> slow = backend->libraryChanges();
    ChannelRecorder<LibraryChange> quick(backend->libraryChanges());
    for (int id = 0; id < 100; ++id) {
        pushDeleted(id);
        // One at a time, so that the client's own event buffer keeps every event.
        ASSERT_EQ(quick.takeNext(), deletedPlaylist(id));
    }
    // Of the 100 events, only the newest 64 remain for slow: ids 36 to 99, since 100 − 64 = 36.
    for (int id = 36; id < 100; ++id)
        ASSERT_EQ(NetworkTestSupport::takeNext(slow), deletedPlaylist(id));
    // After those 64, nothing else arrives within 50 ms.
    EXPECT_FALSE(NetworkTestSupport::takeNext(slow, 50));
}
