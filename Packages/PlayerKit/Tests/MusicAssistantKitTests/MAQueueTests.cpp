// Queue records: a player queue with its current and next entries, and queue entries holding
// their media item as unread JSON.
#include "DecodeTable.h"

#include "MusicAssistantKit/Models/MAPlayerQueue.h"

using namespace MusicAssistantKit;
using namespace MusicAssistantKit::Testing;
using namespace Qt::StringLiterals;

namespace {

// Same table scheme as for players: decode, then compare the written JSON or the error text.
class Queues : public testing::TestWithParam<DecodeCase> {};

TEST_P(Queues, readAsExpected)
{
    EXPECT_EQ(outcome(GetParam()), QString::fromUtf8(GetParam().expected));
}

// Decoders for a whole queue, a list of queue entries and a single entry. List errors begin with
// the element index, as in "1.index".
constexpr Decoder queue = decodeAndWrite<MAPlayerQueue>;
constexpr Decoder items = decodeAndWrite<QList<MAQueueItem>>;
constexpr Decoder item = decodeAndWrite<MAQueueItem>;

// "queue_id" is the only required member, and unknown keys such as radio_source are dropped. A
// null current_item is absent, but {} fails for lack of queue_item_id. Nested errors name the full
// path. Integer fields accept 12.0 as 12 but reject 3.5 and 2^63, which exceeds int64, as corrupt.
// media_item is kept as whatever JSON value it holds, with object keys written sorted. The integer
// 9007199254740993 (2^53+1) survives exactly, and a null media_item is written as absent.
INSTANTIATE_TEST_SUITE_P(Table, Queues, testing::Values(
    DecodeCase{"onlyQueueID", queue, R"({"queue_id":"q","radio_source":[]})", R"({"queue_id":"q"})"},
    DecodeCase{"withoutQueueID", queue, R"({"active":true})", "error: missing key queue_id at "},
    DecodeCase{"nullQueueID", queue, R"({"queue_id":null})", "error: missing value at queue_id"},
    DecodeCase{"numberQueueID", queue, R"({"queue_id":1})", "error: type mismatch at queue_id"},
    DecodeCase{"currentItemNull", queue, R"({"queue_id":"q","current_item":null})", R"({"queue_id":"q"})"},
    DecodeCase{"currentItemEmpty", queue, R"({"queue_id":"q","current_item":{}})",
               "error: missing key queue_item_id at current_item"},
    DecodeCase{"nextItemBadImage", queue, R"({"queue_id":"q","next_item":{"queue_item_id":"i","image":{"path":1}}})",
               "error: type mismatch at next_item.image.path"},
    DecodeCase{"itemsIntegralDouble", queue, R"({"queue_id":"q","items":12.0})", R"({"queue_id":"q","items":12})"},
    DecodeCase{"itemsFraction", queue, R"({"queue_id":"q","items":3.5})", "error: corrupt data at items"},
    DecodeCase{"currentIndexBeyondInt64", queue, R"({"queue_id":"q","current_index":9223372036854775808})",
               "error: corrupt data at current_index"},
    DecodeCase{"elapsedInteger", queue, R"({"queue_id":"q","elapsed_time":5})", R"({"queue_id":"q","elapsed_time":5})"},
    DecodeCase{"allFieldsInDeclarationOrder", queue,
               R"({"next_item":{"queue_item_id":"n"},"current_item":{"queue_item_id":"c"},"state":"paused","elapsed_time_last_updated":9.5,"elapsed_time":1.25,"current_index":4,"repeat_mode":"all","shuffle_enabled":true,"items":10,"available":true,"display_name":"Kitchen","active":false,"queue_id":"q"})",
               R"({"queue_id":"q","active":false,"display_name":"Kitchen","available":true,"items":10,"shuffle_enabled":true,"repeat_mode":"all","current_index":4,"elapsed_time":1.25,"elapsed_time_last_updated":9.5,"state":"paused","current_item":{"queue_item_id":"c"},"next_item":{"queue_item_id":"n"}})"},
    DecodeCase{"mediaItemObject", item, R"({"queue_item_id":"i","media_item":{"b":[1,{"z":true}],"a":9007199254740993}})",
               R"({"queue_item_id":"i","media_item":{"a":9007199254740993,"b":[1,{"z":true}]}})"},
    DecodeCase{"mediaItemArray", item, R"({"queue_item_id":"i","media_item":[1,"x"]})",
               R"({"queue_item_id":"i","media_item":[1,"x"]})"},
    DecodeCase{"mediaItemString", item, R"({"queue_item_id":"i","media_item":"x"})",
               R"({"queue_item_id":"i","media_item":"x"})"},
    DecodeCase{"mediaItemNumber", item, R"({"queue_item_id":"i","media_item":2.5})",
               R"({"queue_item_id":"i","media_item":2.5})"},
    DecodeCase{"mediaItemBoolean", item, R"({"queue_item_id":"i","media_item":false})",
               R"({"queue_item_id":"i","media_item":false})"},
    DecodeCase{"mediaItemNull", item, R"({"queue_item_id":"i","media_item":null})", R"({"queue_item_id":"i"})"},
    DecodeCase{"allItemFields", item,
               R"({"available":true,"index":3,"image":{"type":"thumb"},"media_item":{},"duration":100,"name":"n","queue_item_id":"i","queue_id":"q"})",
               R"({"queue_id":"q","queue_item_id":"i","name":"n","duration":100,"media_item":{},"image":{"type":"thumb"},"index":3,"available":true})"},
    DecodeCase{"itemArrayOneBad", items, R"([{"queue_item_id":"a"},{"queue_item_id":"b","index":1.5}])",
               "error: corrupt data at 1.index"}),
    caseName);

// A null media_item leaves the optional empty rather than holding a JSON null.
TEST(QueueItemReading, nullMediaItemIsAbsentNotNullValue)
{
    const MAQueueItem item
        = MAJSON::parse(uR"({"queue_item_id":"i","media_item":null})"_s).decode<MAQueueItem>();
    EXPECT_FALSE(item.mediaItem.has_value());
}

// Media items are compared as JSON values. A different inner value makes the entries unequal,
// while reordered keys and 2.0 against 2 still compare equal, with both members of the returned
// pair true.
TEST(QueueItemEquality, comparesMediaItemsAsJSONValues)
{
    const auto differentInside
        = compareDecoded<MAQueueItem>(R"({"queue_item_id":"i","media_item":{"a":1,"b":2}})",
                                      R"({"queue_item_id":"i","media_item":{"a":1,"b":3}})");
    EXPECT_FALSE(differentInside.first);
    const auto keyOrder
        = compareDecoded<MAQueueItem>(R"({"queue_item_id":"i","media_item":{"a":1,"b":2}})",
                                      R"({"queue_item_id":"i","media_item":{"b":2.0,"a":1}})");
    EXPECT_TRUE(keyOrder.first);
    EXPECT_TRUE(keyOrder.second);
}

// The value is built in memory, since parsed text could not carry non-finite numbers. Infinity
// inside the media item becomes null, and a NaN duration leaves the duration absent.
TEST(QueueItemReading, nonFiniteMediaItemNumbersReadAsTheWireWouldCarryThem)
{
    const MAJSON json = MAJSON::object(
        {{u"queue_item_id"_s, u"i"_s},
         {u"media_item"_s, MAJSON::array({std::numeric_limits<double>::infinity(), 1})},
         {u"duration"_s, std::numeric_limits<double>::quiet_NaN()}});
    const MAQueueItem item = json.decode<MAQueueItem>();
    EXPECT_EQ(item.mediaItem, MAJSON::array({nullptr, 1}));
    EXPECT_FALSE(item.duration);
}

} // namespace
