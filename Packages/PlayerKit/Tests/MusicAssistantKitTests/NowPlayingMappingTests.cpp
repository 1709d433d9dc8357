// The pure pieces under the now-playing and queue watches: the mapping of player and queue
// records to NowPlaying, the classification of server events, the queue rows, and the policies.
// Every case is a small JSON fixture.
#include "MusicAssistantKit/Backend/MAEventMatch.h"
#include "MusicAssistantKit/Backend/MANowPlayingMapper.h"
#include "MusicAssistantKit/Backend/MANowPlayingWatch.h"
#include "MusicAssistantKit/Backend/MAQueuePolicy.h"
#include "MusicAssistantKit/Backend/MAQueueWatch.h"
#include "MusicAssistantKit/MAJSON.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace MusicAssistantKit;
using namespace MusicBackendKit;
using namespace Qt::Literals::StringLiterals;

namespace {

using NowPlayingDate = NowPlaying::Date;

// A fixed now on the NowPlaying clock, 1,700,000,000 seconds after its epoch. Fixtures give server
// stamps as offsets from it, so results do not depend on when the test runs.
const NowPlayingDate nowPlayingMappingNow{std::chrono::seconds(1'700'000'000)};

// Empty text stands for no player record at all. Any other text is a fragment beginning with a
// comma, appended after the three fields a player needs in order to decode: id p1, name P and
// available.
std::optional<MAPlayer> mappingPlayer(const QString& json)
{
    if (json.isEmpty())
        return std::nullopt;
    return MAJSON::parse(u"{\"player_id\":\"p1\",\"name\":\"P\",\"available\":true"_s + json + u"}"_s).decode<MAPlayer>();
}

// Works like mappingPlayer but for queues: empty text means no queue, otherwise the fragment
// follows queue_id q1.
std::optional<MAPlayerQueue> mappingQueue(const QString& json)
{
    if (json.isEmpty())
        return std::nullopt;
    return MAJSON::parse(u"{\"queue_id\":\"q1\""_s + json + u"}"_s).decode<MAPlayerQueue>();
}

// Maps for device p1 at the fixed now. The skew is in seconds and defaults to 0, so server stamps
// equal local ones unless a case sets it.
NowPlaying mappingSnapshot(const QString& player, const QString& queue, double skew = 0)
{
    return MANowPlayingMapper::snapshot(OutputDevice::ID(u"p1"_s), mappingPlayer(player), mappingQueue(queue), skew,
                                        nowPlayingMappingNow);
}

// Returns signed seconds from the fixed now, so a stamp 5 s earlier gives -5.
double mappingSecondsFromNow(NowPlayingDate date)
{
    return std::chrono::duration<double>(date - nowPlayingMappingNow).count();
}

} // namespace

TEST(NowPlayingMapper, StateFromPlayerElseQueue)
{
    struct MapperStateCase {
        const char* id;
        QString player;
        QString queue;
        NowPlaying::State expected;
    };
    // The player's state wins when it is a word the mapper knows. An unknown word such as
    // buffering falls through to the queue, and with neither a known word nor a queue the result
    // is stopped. Matching is case-sensitive, so Playing and PLAYING count as unknown words.
    const QList<MapperStateCase> cases{
        {"unknown player text, playing queue", u",\"playback_state\":\"buffering\""_s, u",\"state\":\"playing\""_s,
         NowPlaying::State::playing},
        {"unknown player text, no queue", u",\"playback_state\":\"buffering\""_s, {}, NowPlaying::State::stopped},
        {"idle player wins over playing queue", u",\"playback_state\":\"idle\""_s, u",\"state\":\"playing\""_s,
         NowPlaying::State::stopped},
        {"paused player", u",\"playback_state\":\"paused\""_s, u",\"state\":\"playing\""_s, NowPlaying::State::paused},
        {"no player, paused queue", {}, u",\"state\":\"paused\""_s, NowPlaying::State::paused},
        {"case matters", u",\"playback_state\":\"Playing\""_s, u",\"state\":\"PLAYING\""_s, NowPlaying::State::stopped},
        {"neither", {}, {}, NowPlaying::State::stopped},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MANowPlayingMapper::state(mappingPlayer(c.player), mappingQueue(c.queue)), c.expected) << c.id;
}

TEST(NowPlayingMapper, TextsAndDurationTakeTheFirstUsableSource)
{
    struct MapperTextCase {
        const char* id;
        QString player;
        QString queue;
        std::optional<QString> title;
        std::optional<QString> artist;
        std::optional<QString> album;
        std::optional<double> duration;
    };
    // Current media whose texts are empty and whose duration is 0. It shows that empty values
    // count as missing and the search moves on to the next source.
    const QString media = u",\"current_media\":{\"title\":\"\",\"artist\":\"\",\"album\":\"\",\"duration\":0}"_s;
    // Texts are looked for in current media, then in the queue item's media item, then in the item
    // itself. Duration is different: when the media duration is 0, the item's 215 beats the media
    // item's 300, and the media item's 300 is used only when the item has no duration. Only the
    // first artist is read, and an empty artist list gives no artist. Values of the wrong JSON
    // type are ignored, not converted.
    const QList<MapperTextCase> cases{
        {"current media wins",
         u",\"current_media\":{\"title\":\"T\",\"artist\":\"A\",\"album\":\"B\",\"duration\":200}"_s,
         uR"(,"current_item":{"queue_item_id":"i","name":"N","duration":215,"media_item":{"name":"M"}})"_s, u"T"_s,
         u"A"_s, u"B"_s, 200.0},
        {"empty media texts fall to the media item", media,
         uR"(,"current_item":{"queue_item_id":"i","name":"N","duration":215,"media_item":{"name":"M","artists":[{"name":"R"},{"name":"S"}],"album":{"name":"L"},"duration":300}})"_s,
         u"M"_s, u"R"_s, u"L"_s, 215.0},
        {"empty media item name falls to the item's name", media,
         uR"(,"current_item":{"queue_item_id":"i","name":"N","media_item":{"name":"","duration":300}})"_s, u"N"_s,
         std::nullopt, std::nullopt, 300.0},
        {"no artists", {}, uR"(,"current_item":{"queue_item_id":"i","media_item":{"artists":[]}})"_s, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt},
        {"first artist without a name", {},
         uR"(,"current_item":{"queue_item_id":"i","media_item":{"artists":[{"id":1},{"name":"Later"}]}})"_s,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"texts that are no strings", {},
         uR"(,"current_item":{"queue_item_id":"i","media_item":{"name":5,"album":"x","duration":"300"}})"_s,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"nothing at all", {}, {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const NowPlaying snapshot = mappingSnapshot(c.player, c.queue);
        EXPECT_EQ(snapshot.title, c.title) << c.id;
        EXPECT_EQ(snapshot.artist, c.artist) << c.id;
        EXPECT_EQ(snapshot.album, c.album) << c.id;
        EXPECT_EQ(snapshot.duration, c.duration) << c.id;
    }
}

TEST(NowPlayingMapper, OnlyATrackURIBecomesTheItem)
{
    struct MapperURICase {
        const char* id;
        QString player;
        QString queue;
        std::optional<MediaID> expected;
    };
    // The queue item's media item carries a track URI, as the fallback for cases whose current
    // media has none.
    const QString item = uR"(,"current_item":{"queue_item_id":"i","media_item":{"uri":"library://track/9"}})"_s;
    // Only a URI whose kind is track becomes the item, and it keeps the whole URI text. An empty
    // media URI still counts as present, so it blocks the fallback. A media record with no uri key
    // at all falls through to the queue item's URI.
    const QList<MapperURICase> cases{
        {"track URI, whole text", u",\"current_media\":{\"uri\":\"spotify://track/a/b\"}"_s, item,
         MediaID(MediaKind::track, u"spotify://track/a/b"_s)},
        {"album URI", u",\"current_media\":{\"uri\":\"library://album/1\"}"_s, item, std::nullopt},
        {"no URI at all", u",\"current_media\":{\"uri\":\"abc\"}"_s, item, std::nullopt},
        {"empty media URI is not replaced", u",\"current_media\":{\"uri\":\"\"}"_s, item, std::nullopt},
        {"media without URI falls to the media item", u",\"current_media\":{\"title\":\"T\"}"_s, item,
         MediaID(MediaKind::track, u"library://track/9"_s)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mappingSnapshot(c.player, c.queue).item, c.expected) << c.id;
}

TEST(NowPlayingMapper, PositionAndItsStampWithinTheWindow)
{
    struct MapperPositionCase {
        const char* id;
        QString player;
        QString queue;
        double skew;
        double elapsed;
        double updatedFromNow; // seconds
    };
    const double now = 1'700'000'000;
    // Builds the two elapsed fields of a record. The stamp is written fixed-point with three
    // decimals, so an epoch-sized stamp keeps every digit in the JSON.
    auto stamped = [](double elapsed, double stamp) {
        return u",\"elapsed_time\":%1,\"elapsed_time_last_updated\":%2"_s.arg(elapsed).arg(stamp, 0, 'f', 3);
    };
    // A stamp becomes a local date by subtracting the skew, so now+10 with skew 10 lands on now.
    // Stamps are kept only from one day before now to 60 s after it, both ends included. Outside
    // that window, with a huge stamp or skew, or with no stamp at all, updatedAt is now. Elapsed
    // comes from the queue first, then current media (12 over the player's 99), then the player,
    // and a negative value becomes 0.
    const QList<MapperPositionCase> cases{
        {"queue stamp at wall time plus skew", {}, stamped(30, now + 10), 10, 30, 0},
        {"earlier queue stamp", {}, stamped(30, now + 10 - 5), 10, 30, -5},
        {"61 s ahead", {}, stamped(30, now + 61), 0, 30, 0},
        {"exactly 60 s ahead", {}, stamped(30, now + 60), 0, 30, 60},
        {"86,401 s old", {}, stamped(30, now - 86'401), 0, 30, 0},
        {"exactly one day old", {}, stamped(30, now - 86'400), 0, 30, -86'400},
        {"1e300 stamp", {}, u",\"elapsed_time\":30,\"elapsed_time_last_updated\":1e300"_s, 0, 30, 0},
        {"absurd skew", {}, stamped(30, now), 1e300, 30, 0},
        {"no stamp", {}, u",\"elapsed_time\":30"_s, 0, 30, 0},
        {"media position when the queue has none",
         u",\"elapsed_time\":99,\"current_media\":{\"elapsed_time\":12,\"elapsed_time_last_updated\":%1}"_s.arg(now - 2, 0, 'f', 0),
         u",\"state\":\"playing\""_s, 0, 12, -2},
        {"player position last", stamped(7, now - 1), {}, 0, 7, -1},
        {"negative elapsed", {}, stamped(-3, now), 0, 0, 0},
        {"none at all", {}, {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const NowPlaying snapshot = mappingSnapshot(c.player, c.queue, c.skew);
        EXPECT_EQ(snapshot.elapsed, c.elapsed) << c.id;
        EXPECT_NEAR(mappingSecondsFromNow(snapshot.updatedAt), c.updatedFromNow, 1e-6) << c.id;
    }
    // An infinite stamp cannot come from JSON text; the record is built directly.
    MAPlayerQueue queue = *mappingQueue(u",\"elapsed_time\":30"_s);
    queue.elapsedTimeLastUpdated = std::numeric_limits<double>::infinity();
    // An infinite stamp also falls back to the fixed now.
    EXPECT_EQ(MANowPlayingMapper::snapshot(OutputDevice::ID(u"p1"_s), std::nullopt, queue, 0, nowPlayingMappingNow)
                  .updatedAt,
              nowPlayingMappingNow);
}

TEST(NowPlayingMapper, VolumeAndArtwork)
{
    struct MapperVolumeCase {
        const char* id;
        QString player;
        std::optional<float> expected;
    };
    // Volume is volume_level divided by 100 and held to the range 0 to 1: 150 gives 1.0, 50 gives
    // 0.5 and -5 gives 0. A player without volume_level has no volume.
    const QList<MapperVolumeCase> volumes{
        {"capped", u",\"volume_level\":150"_s, 1.0f},
        {"half", u",\"volume_level\":50"_s, 0.5f},
        {"negative", u",\"volume_level\":-5"_s, 0.0f},
        {"none", u",\"volume_muted\":true"_s, std::nullopt},
    };
    for (const auto& c : volumes)
        EXPECT_EQ(mappingSnapshot(c.player, {}).volume, c.expected) << c.id;
    // With no player record there is no volume, even when a queue is present.
    EXPECT_EQ(mappingSnapshot({}, u",\"state\":\"playing\""_s).volume, std::nullopt);

    struct MapperArtworkCase {
        const char* id;
        QString imageURL;
        std::optional<QString> expected;
    };
    // The queue item's image proxy_id is the fallback for when the current media URL yields no
    // proxy id.
    const QString item = uR"(,"current_item":{"queue_item_id":"i","image":{"proxy_id":"item-art"}})"_s;
    // The id is the path component right after the first imageproxy component, percent-decoded and
    // without the query. The item's item-art is used instead when that component is missing or
    // empty, when there is no imageproxy component, or when the URL does not parse, as with port
    // 99999.
    const QList<MapperArtworkCase> artworks{
        {"proxy component and query", u"http://h:8095/imageproxy/abc123/x?size=512"_s, u"abc123"_s},
        {"nothing after imageproxy", u"http://h/a/imageproxy"_s, u"item-art"_s},
        {"empty component after it", u"http://h/imageproxy//x"_s, u"item-art"_s},
        {"only the first counts", u"http://h/imageproxy/one/imageproxy/two"_s, u"one"_s},
        {"encoded component", u"http://h/imageproxy/a%20b"_s, u"a b"_s},
        {"no proxy", u"http://h/images/abc"_s, u"item-art"_s},
        {"not a URL", u"http://h:99999/imageproxy/x"_s, u"item-art"_s},
    };
    for (const auto& c : artworks) {
        const NowPlaying snapshot =
            mappingSnapshot(u",\"current_media\":{\"image_url\":\"%1\"}"_s.arg(c.imageURL), item);
        // ASSERT ends the test at the first case without artwork, because the next line
        // dereferences it.
        ASSERT_TRUE(snapshot.artwork) << c.id;
        EXPECT_EQ(snapshot.artwork->rawValue, *c.expected) << c.id;
    }
    EXPECT_EQ(MANowPlayingMapper::proxyID(std::nullopt), std::nullopt);
    // An empty proxy_id gives no artwork rather than an empty one.
    EXPECT_EQ(mappingSnapshot({}, uR"(,"current_item":{"queue_item_id":"i","image":{"proxy_id":""}})"_s).artwork,
              std::nullopt);
}

TEST(NowPlayingMapper, ShuffleAndRepeatComeFromTheQueue)
{
    struct MapperPlayOnCase {
        const char* id;
        QString queue;
        std::optional<bool> shuffled;
        std::optional<bool> repeats;
    };
    // Shuffle comes from shuffle_enabled. For repeat_mode, off means false and both one and all
    // mean true. A mode outside these three leaves repeats unknown, and so does a missing key or a
    // missing queue.
    const QList<MapperPlayOnCase> cases{
        {"repeat off, shuffle off", uR"(,"shuffle_enabled":false,"repeat_mode":"off")"_s, false, false},
        {"repeat one, shuffle on", uR"(,"shuffle_enabled":true,"repeat_mode":"one")"_s, true, true},
        {"repeat all", uR"(,"repeat_mode":"all")"_s, std::nullopt, true},
        {"a mode this program does not know", uR"(,"repeat_mode":"twice")"_s, std::nullopt, std::nullopt},
        {"queue without either", uR"(,"state":"playing")"_s, std::nullopt, std::nullopt},
        {"no queue", {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const NowPlaying snapshot = mappingSnapshot(u",\"playback_state\":\"playing\""_s, c.queue);
        EXPECT_EQ(snapshot.isShuffled, c.shuffled) << c.id;
        EXPECT_EQ(snapshot.repeats, c.repeats) << c.id;
    }
    // A change of either alone is a change the watch hands on.
    const NowPlaying off = mappingSnapshot({}, uR"(,"repeat_mode":"off")"_s);
    EXPECT_FALSE(MANowPlayingWatch::same(off, mappingSnapshot({}, uR"(,"repeat_mode":"all")"_s), nowPlayingMappingNow));
    EXPECT_FALSE(MANowPlayingWatch::same(
        off, mappingSnapshot({}, uR"(,"repeat_mode":"off","shuffle_enabled":true)"_s), nowPlayingMappingNow));
}

TEST(NowPlayingMapper, SamenessIgnoresPositionsWithinHalfASecond)
{
    // Elapsed is 10, stamped at the fixed now. Checked 3 s later, that projects to 13. A report of
    // 12.3 stamped 2 s later projects to 13.3, which is within half a second, so the two count as
    // the same.
    NowPlaying playing = mappingSnapshot(u",\"playback_state\":\"playing\",\"elapsed_time\":10,\"elapsed_time_last_updated\":1700000000"_s, {});
    NowPlaying later = playing;
    later.elapsed = 12.3;
    later.updatedAt = nowPlayingMappingNow + std::chrono::seconds(2);
    const NowPlayingDate at = nowPlayingMappingNow + std::chrono::seconds(3);
    EXPECT_TRUE(MANowPlayingWatch::same(playing, later, at));
    later.elapsed = 12.6;
    // 12.6 projects to 13.6, which is 0.6 s away and counts as a change.
    EXPECT_FALSE(MANowPlayingWatch::same(playing, later, at));
    later.elapsed = 12.0;
    // 12.0 projects to exactly 13, so only the title differs here.
    later.title = u"other"_s;
    EXPECT_FALSE(MANowPlayingWatch::same(playing, later, at));
}

TEST(EventMatch, ClassifiesBySubjectAndName)
{
    using Action = MAEventMatch::Action;
    struct EventMatchCase {
        const char* id;
        QString name;
        std::optional<QString> objectID;
        QString data;
        Action expected;
    };
    // These records are built the same way the event data below decodes, so the expected actions
    // can be compared with their payloads.
    const MAPlayer player = *mappingPlayer(u",\"volume_level\":20"_s);
    const MAPlayerQueue queue = *mappingQueue(u",\"state\":\"playing\""_s);
    // Events are classified for player p1 and queue q1. A time update is accepted for either id
    // and must carry a number, either bare or as elapsed_time; a time given as text asks for a
    // refetch. A player or queue record for the subject is applied, an undecodable one asks for a
    // refetch, and one for another subject is ignored. Without an object id, the subject is read
    // from player_id or queue_id in the data; when that yields nothing, the event still asks for a
    // refetch. Events outside the player and queue names are ignored, even when they name p1.
    const QList<EventMatchCase> cases{
        {"time as number", u"queue_time_updated"_s, u"q1"_s, u"42.5"_s, Action::elapsed(42.5)},
        {"time in object", u"queue_time_updated"_s, u"p1"_s, u"{\"elapsed_time\":12}"_s, Action::elapsed(12)},
        {"time as text", u"queue_time_updated"_s, u"p1"_s, u"{\"elapsed_time\":\"12\"}"_s, Action::refetch()},
        {"other player", u"player_updated"_s, u"p2"_s, u"{}"_s, Action::ignore()},
        {"player record", u"player_updated"_s, u"p1"_s,
         u"{\"player_id\":\"p1\",\"name\":\"P\",\"available\":true,\"volume_level\":20}"_s, Action::player(player)},
        {"undecodable player", u"player_updated"_s, u"p1"_s, u"{\"player_id\":5}"_s, Action::refetch()},
        {"queue record", u"queue_updated"_s, u"q1"_s, u"{\"queue_id\":\"q1\",\"state\":\"playing\"}"_s,
         Action::queue(queue)},
        {"subject from player_id", u"player_added"_s, std::nullopt, u"{\"player_id\":\"p1\"}"_s, Action::refetch()},
        {"subject from queue_id", u"queue_items_updated"_s, std::nullopt, u"{\"queue_id\":\"q2\"}"_s,
         Action::ignore()},
        {"no subject", u"player_added"_s, std::nullopt, u"{\"player_id\":7}"_s, Action::refetch()},
        {"no subject, no data", u"player_removed"_s, std::nullopt, u"null"_s, Action::refetch()},
        {"other family", u"media_item_played"_s, u"p1"_s, u"{\"player_id\":\"p1\"}"_s, Action::ignore()},
        {"other family, no subject", u"media_item_played"_s, std::nullopt, u"7"_s, Action::ignore()},
    };
    for (const auto& c : cases) {
        const MAServerEvent event{c.name, c.objectID, MAJSON::parse(c.data)};
        EXPECT_EQ(MAEventMatch::classify(event, u"p1"_s, u"q1"_s), c.expected) << c.id;
    }
    // Hashes depend on both the payload and the case.
    EXPECT_NE(qHash(Action::elapsed(1)), qHash(Action::elapsed(2)));
    EXPECT_NE(qHash(Action::refetch()), qHash(Action::ignore()));
    EXPECT_FALSE(Action::refetch() == Action::ignore());
}

TEST(QueueRows, MapItemsAndTheirTracks)
{
    struct QueueRowCase {
        const char* id;
        QString json;
        qint64 position;
        RemoteQueueItem expected;
    };
    const QString track =
        uR"({"item_id":"9","provider":"library","name":"Song","uri":"library://track/9","duration":180,"artists":[{"item_id":"1","name":"Band","uri":"library://artist/1"}],"album":{"item_id":"2","name":"Record","uri":"library://album/2"}})"_s;
    const MediaID song(MediaKind::track, u"library://track/9"_s);
    // The item's own index beats the running position passed in (4 over 7), and its duration beats
    // the track's (181 over 180). available is true unless the item says otherwise. When the media
    // item is a readable track, its name, first artist and album fill the row. When it has no uri,
    // or is not an object, only the item's name is used. A track whose only artist has an empty
    // name keeps the item's name and gets no artist, and the track's name is used when the item
    // has none.
    const QList<QueueRowCase> cases{
        {"full row", uR"({"queue_item_id":"a","name":"Band - Song","duration":181,"index":4,"available":false,"media_item":%1})"_s.arg(track),
         7, RemoteQueueItem(u"a"_s, 4, u"Song"_s, u"Band"_s, u"Record"_s, 181.0, song, false)},
        {"running position and available by default", uR"({"queue_item_id":"b","media_item":%1})"_s.arg(track), 7,
         RemoteQueueItem(u"b"_s, 7, u"Song"_s, u"Band"_s, u"Record"_s, 180.0, song, true)},
        {"no readable track", uR"({"queue_item_id":"c","name":"Radio","media_item":{"item_id":"r","name":"x"}})"_s,
         0, RemoteQueueItem(u"c"_s, 0, u"Radio"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true)},
        {"media item of no record shape", uR"({"queue_item_id":"c","name":"Radio","media_item":[1]})"_s, 3,
         RemoteQueueItem(u"c"_s, 3, u"Radio"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true)},
        {"nothing", uR"({"queue_item_id":"d"})"_s, 2,
         RemoteQueueItem(u"d"_s, 2, u""_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true)},
        {"track without artists keeps the item name",
         uR"({"queue_item_id":"e","name":"Named","media_item":{"item_id":"9","name":"Song","uri":"library://track/9","artists":[{"item_id":"1","name":"","uri":"u"}]}})"_s,
         1, RemoteQueueItem(u"e"_s, 1, u"Named"_s, std::nullopt, std::nullopt, std::nullopt, song, true)},
        {"track name when the item has none",
         uR"({"queue_item_id":"f","media_item":{"item_id":"9","name":"Song","uri":"library://track/9"}})"_s, 1,
         RemoteQueueItem(u"f"_s, 1, u"Song"_s, std::nullopt, std::nullopt, std::nullopt, song, true)},
    };
    // The second argument is the running position, which the row takes only when the item carries
    // no index.
    for (const auto& c : cases)
        EXPECT_EQ(MAQueueWatch::row(MAJSON::parse(c.json).decode<MAQueueItem>(), c.position), c.expected) << c.id;
}

TEST(QueuePolicy, StandardValuesEqualityAndHash)
{
    using namespace std::chrono_literals;
    const MAQueuePolicy standard = MAQueuePolicy::standard();
    EXPECT_EQ(standard.pageSize, 500);
    EXPECT_EQ(standard.cap, 2000);
    EXPECT_EQ(standard.refetchDebounce, 150ms);
    EXPECT_EQ(standard.poll, 30s);
    MAQueuePolicy other = standard;
    EXPECT_EQ(qHash(other), qHash(standard));
    // Equality and the hash both include poll, so a change of one second makes both differ.
    other.poll = 31s;
    EXPECT_NE(other, standard);
    EXPECT_NE(qHash(other), qHash(standard));
}
