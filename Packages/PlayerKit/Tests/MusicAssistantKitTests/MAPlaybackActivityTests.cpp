// What every server player is doing, as the activity list gives it: who is listed, This Mac's
// player, leaders, queues, states and stamps.
#include "MusicAssistantKit/Backend/MAPlaybackActivity.h"

#include "MusicAssistantKit/MAJSON.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

using namespace MusicAssistantKit;
using namespace Qt::Literals::StringLiterals;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputActivity;
using MusicBackendKit::OutputDevice;

namespace {

// Prepends "available":true, which every player needs in order to decode, and closes the brace.
// The caller passes the remaining members with no braces, and the string must not be empty, or the
// object ends in a trailing comma.
MAPlayer activityPlayer(const QString& fields)
{
    return MAJSON::parse(u"{\"available\":true,"_s + fields + u'}').decode<MAPlayer>();
}

// Wraps the members in braces and decodes one queue. Every queue needs a "queue_id" member.
MAPlayerQueue activityQueue(const QString& fields)
{
    return MAJSON::parse(u'{' + fields + u'}').decode<MAPlayerQueue>();
}

OutputDevice::ID activityOutput(const QString& id)
{
    return OutputDevice::ID(id);
}

} // namespace

// Six players go in and four come out, in server order. "off" is dropped because it is disabled,
// and "hid" because it is hidden. "gone" stays even though it is unavailable. "mac" is disabled
// and hidden, yet it stays, because its sendspin output protocol carries the client id "client-1".
// It is listed under This Mac's id and name, and "a", which is synced to it, gets This Mac as its
// leader.
TEST(MAPlaybackActivityMap, ListsVisiblePlayersInServerOrderAndThisMacAlways)
{
    const QList<MAPlayer> players{
        activityPlayer(u"\"player_id\":\"b\",\"name\":\"Bee\",\"display_name\":\"Bedroom\""_s),
        activityPlayer(u"\"player_id\":\"off\",\"name\":\"Off\",\"enabled\":false"_s),
        activityPlayer(u"\"player_id\":\"hid\",\"name\":\"Hidden\",\"hide_in_ui\":true"_s),
        activityPlayer(u"\"player_id\":\"gone\",\"name\":\"Gone\",\"available\":false"_s),
        activityPlayer(
            u"\"player_id\":\"mac\",\"name\":\"Mac\",\"enabled\":false,\"hide_in_ui\":true,\"output_protocols\":[{\"output_protocol_id\":\"client-1\",\"protocol_domain\":\"sendspin\"}]"_s),
        activityPlayer(u"\"player_id\":\"a\",\"name\":\"Aye\",\"synced_to\":\"mac\""_s),
    };
    const QList<OutputActivity> withMac = MAPlaybackActivity::map(players, {}, u"client-1"_s);
    ASSERT_EQ(withMac.size(), 4);
    // The display name "Bedroom" wins over the name "Bee". A player with no playback state or
    // queue reads as stopped, with no leader and no stamp.
    EXPECT_EQ(withMac[0], OutputActivity(activityOutput(u"b"_s), u"Bedroom"_s, NowPlaying::State::stopped,
                                         std::nullopt, std::nullopt));
    EXPECT_EQ(withMac[1].output, activityOutput(u"gone"_s));
    EXPECT_EQ(withMac[1].name, u"Gone"_s);
    EXPECT_EQ(withMac[2].output, OutputDevice::thisMacID());
    EXPECT_EQ(withMac[2].name, u"This Computer"_s);
    EXPECT_EQ(withMac[3].leader, OutputDevice::thisMacID());

    // Without a client id the Sendspin player is an ordinary one, filtered like the rest.
    const QList<OutputActivity> withoutMac = MAPlaybackActivity::map(players, {}, std::nullopt);
    // Dropping "mac" leaves b, gone and a. The follower's leader is then the plain server id "mac"
    // rather than This Mac's id.
    ASSERT_EQ(withoutMac.size(), 3);
    EXPECT_EQ(withoutMac[2].output, activityOutput(u"a"_s));
    EXPECT_EQ(withoutMac[2].leader, activityOutput(u"mac"_s));
}

// Each row maps one player "p" against its queues and checks the leader, state and stamp that come
// out.
TEST(MAPlaybackActivityMap, LeaderQueueStateAndStampFollowTheTable)
{
    // The player field holds extra members appended after the fixed id "p" and name "P", and may
    // be empty. The queues are decoded and passed in list order.
    struct ActivityCase {
        const char* id;
        QString player;
        QList<QString> queues;
        std::optional<QString> leader;
        NowPlaying::State state;
        std::optional<double> updatedAt;
    };
    // Traces for some rows: an active group equal to the player's own id gives no leader, and the
    // paused queue "p" wins over the unknown text "weird". Active group "g" wins over synced-to
    // "s", so g's paused queue is used, not s's playing one. A playing or idle player state
    // overrides its queue, and "buffering" alone gives stopped. A queue stamp of 9.25 wins over
    // the player's 5.5. With leader "x" and no queue "x", queue "p" is ignored, so the result is
    // stopped with stamp 1.0 rather than 2.
    const QList<ActivityCase> cases{
        {"own active group: no leader, own queue",
         u"\"active_group\":\"p\",\"playback_state\":\"weird\""_s, {u"\"queue_id\":\"p\",\"state\":\"paused\""_s},
         std::nullopt, NowPlaying::State::paused, std::nullopt},
        {"active group beats synced to",
         u"\"active_group\":\"g\",\"synced_to\":\"s\""_s,
         {u"\"queue_id\":\"s\",\"state\":\"playing\""_s, u"\"queue_id\":\"g\",\"state\":\"paused\""_s}, u"g"_s,
         NowPlaying::State::paused, std::nullopt},
        {"later queue of one id wins", QString(),
         {u"\"queue_id\":\"p\",\"state\":\"paused\""_s, u"\"queue_id\":\"p\",\"state\":\"playing\""_s}, std::nullopt,
         NowPlaying::State::playing, std::nullopt},
        {"playing beats a paused queue", u"\"playback_state\":\"playing\""_s,
         {u"\"queue_id\":\"p\",\"state\":\"paused\""_s}, std::nullopt, NowPlaying::State::playing, std::nullopt},
        {"idle player is stopped", u"\"playback_state\":\"idle\""_s, {u"\"queue_id\":\"p\",\"state\":\"playing\""_s},
         std::nullopt, NowPlaying::State::stopped, std::nullopt},
        {"neither state", QString(), {u"\"queue_id\":\"p\",\"state\":\"buffering\""_s}, std::nullopt,
         NowPlaying::State::stopped, std::nullopt},
        {"queue stamp beats player's", u"\"elapsed_time_last_updated\":5.5"_s,
         {u"\"queue_id\":\"p\",\"elapsed_time_last_updated\":9.25"_s}, std::nullopt, NowPlaying::State::stopped, 9.25},
        {"player stamp without queue stamp", u"\"elapsed_time_last_updated\":5.5"_s, {u"\"queue_id\":\"p\""_s},
         std::nullopt, NowPlaying::State::stopped, 5.5},
        {"leader without queue", u"\"synced_to\":\"x\",\"elapsed_time_last_updated\":1"_s,
         {u"\"queue_id\":\"p\",\"elapsed_time_last_updated\":2,\"state\":\"playing\""_s}, u"x"_s,
         NowPlaying::State::stopped, 1.0},
    };
    for (const ActivityCase& row : cases) {
        SCOPED_TRACE(row.id);
        // Skipping an empty player string avoids leaving a dangling comma in the object.
        QString fields = u"\"player_id\":\"p\",\"name\":\"P\""_s;
        if (!row.player.isEmpty())
            fields += u',' + row.player;
        QList<MAPlayerQueue> queues;
        for (const QString& queue : row.queues)
            queues.append(activityQueue(queue));
        // With no client id, no player is swapped for This Mac.
        const QList<OutputActivity> mapped = MAPlaybackActivity::map({activityPlayer(fields)}, queues, std::nullopt);
        ASSERT_EQ(mapped.size(), 1);
        std::optional<OutputDevice::ID> leader;
        if (row.leader)
            leader = activityOutput(*row.leader);
        EXPECT_EQ(mapped[0], OutputActivity(activityOutput(u"p"_s), u"P"_s, row.state, leader, row.updatedAt));
    }
}
