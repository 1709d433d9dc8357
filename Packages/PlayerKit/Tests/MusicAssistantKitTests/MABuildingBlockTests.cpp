// The media item building blocks: images, metadata, audio formats, provider mappings and item
// mappings, read strictly and written back.
#include "DecodeTable.h"

#include "MusicAssistantKit/Models/MAAudioFormat.h"
#include "MusicAssistantKit/Models/MAItemMapping.h"
#include "MusicAssistantKit/Models/MAMediaItemImage.h"
#include "MusicAssistantKit/Models/MAMetadata.h"
#include "MusicAssistantKit/Models/MAProviderMapping.h"

using namespace MusicAssistantKit;
using namespace MusicAssistantKit::Testing;

namespace {

// Each row names a decoder, an input JSON text and the expected outcome text. That text is either
// the JSON written back or "error: <kind> at <path>".
class BuildingBlocks : public testing::TestWithParam<DecodeCase> {};

TEST_P(BuildingBlocks, readAsExpected)
{
    // outcome() turns whatever the decoder does into that one text, so a single comparison covers
    // both success and failure.
    EXPECT_EQ(outcome(GetParam()), QString::fromUtf8(GetParam().expected));
}

// Each decoder reads the text strictly as the given type and writes the value back out. The table
// picks one decoder per building block.
constexpr Decoder image = decodeAndWrite<MAMediaItemImage>;
constexpr Decoder images = decodeAndWrite<QList<MAMediaItemImage>>;
constexpr Decoder metadata = decodeAndWrite<MAMetadata>;
constexpr Decoder format = decodeAndWrite<MAAudioFormat>;
constexpr Decoder providerMapping = decodeAndWrite<MAProviderMapping>;
constexpr Decoder itemMapping = decodeAndWrite<MAItemMapping>;

// From the rows: unknown keys are dropped and null fields count as absent. Output keys follow a
// fixed order whatever the input order. Error paths join keys and array indexes with dots
// (images.1.path), and an empty path means the root. Whole doubles such as 44100.0 read as
// integers, while 44100.5 and 9.3e18 are corrupt data. Booleans, numeric strings and numbers in a
// text field are type mismatches. A required item_id, name or uri that is absent reports "missing
// key", and one that is null reports "missing value".
INSTANTIATE_TEST_SUITE_P(Table, BuildingBlocks, testing::Values(
    DecodeCase{"imageEmpty", image, "{}", "{}"},
    DecodeCase{"imageAllFieldsInKeyOrder", image,
               R"({"proxy_id":"px","remotely_accessible":false,"provider":"pr","path":"/a","type":"thumb","extra":[1]})",
               R"({"type":"thumb","path":"/a","provider":"pr","remotely_accessible":false,"proxy_id":"px"})"},
    DecodeCase{"imageRemotelyAccessibleNumber", image, R"({"remotely_accessible":1})",
               "error: type mismatch at remotely_accessible"},
    DecodeCase{"imageFromArray", image, "[]", "error: type mismatch at "},
    DecodeCase{"imageFromNull", image, "null", "error: missing value at "},
    DecodeCase{"imageNullFieldsAbsent", image, R"({"type":null,"path":null})", "{}"},
    DecodeCase{"imageList", images, R"([{},{"type":"thumb"}])", R"([{},{"type":"thumb"}])"},
    DecodeCase{"imageListBadElement", images, R"([{},{"path":5}])", "error: type mismatch at 1.path"},
    DecodeCase{"imageListFromObject", images, "{}", "error: type mismatch at "},
    DecodeCase{"metadataEmpty", metadata, R"({"description":"x"})", "{}"},
    DecodeCase{"metadataEmptyGenresStay", metadata, R"({"genres":[]})", R"({"genres":[]})"},
    DecodeCase{"metadataGenreNumber", metadata, R"({"genres":["rock",5]})",
               "error: type mismatch at genres.1"},
    DecodeCase{"metadataOneBadImageFailsAll", metadata,
               R"({"images":[{"path":"a"},{"path":5}],"genres":["x"]})",
               "error: type mismatch at images.1.path"},
    DecodeCase{"formatEmpty", format, "{}", "{}"},
    DecodeCase{"formatAll", format,
               R"({"content_type":"flac","codec_type":"?","sample_rate":44100,"bit_depth":16,"channels":2,"bit_rate":1411})",
               R"({"content_type":"flac","codec_type":"?","sample_rate":44100,"bit_depth":16,"channels":2,"bit_rate":1411})"},
    DecodeCase{"formatSampleRateText", format, R"({"sample_rate":"44100"})",
               "error: type mismatch at sample_rate"},
    DecodeCase{"formatSampleRateFraction", format, R"({"sample_rate":44100.5})",
               "error: corrupt data at sample_rate"},
    DecodeCase{"formatSampleRateIntegralDouble", format, R"({"sample_rate":44100.0})",
               R"({"sample_rate":44100})"},
    DecodeCase{"formatBitRateBeyondInt64", format, R"({"bit_rate":9.3e18})",
               "error: corrupt data at bit_rate"},
    DecodeCase{"formatChannelsAtInt64Max", format, R"({"channels":9223372036854775807})",
               R"({"channels":9223372036854775807})"},
    DecodeCase{"formatBitDepthBoolean", format, R"({"bit_depth":true})",
               "error: type mismatch at bit_depth"},
    DecodeCase{"providerMappingWithoutItemID", providerMapping, R"({"provider_domain":"x"})",
               "error: missing key item_id at "},
    DecodeCase{"providerMappingNullItemID", providerMapping, R"({"item_id":null})",
               "error: missing value at item_id"},
    DecodeCase{"providerMappingNumberItemID", providerMapping, R"({"item_id":12})",
               "error: type mismatch at item_id"},
    DecodeCase{"providerMappingOnlyItemID", providerMapping, R"({"item_id":"12"})",
               R"({"item_id":"12"})"},
    DecodeCase{"providerMappingBadFormat", providerMapping,
               R"({"item_id":"1","audio_format":{"sample_rate":"44100"}})",
               "error: type mismatch at audio_format.sample_rate"},
    DecodeCase{"providerMappingNullFormat", providerMapping, R"({"item_id":"1","audio_format":null})",
               R"({"item_id":"1"})"},
    DecodeCase{"providerMappingAll", providerMapping,
               R"({"details":"d","url":"u","audio_format":{"channels":2},"in_library":true,"available":false,"provider_instance":"pi","provider_domain":"pd","item_id":"1"})",
               R"({"item_id":"1","provider_domain":"pd","provider_instance":"pi","available":false,"in_library":true,"audio_format":{"channels":2},"url":"u","details":"d"})"},
    DecodeCase{"itemMappingThreeKeys", itemMapping, R"({"uri":"library://artist/1","name":"A","item_id":"1"})",
               R"({"item_id":"1","name":"A","uri":"library://artist/1"})"},
    DecodeCase{"itemMappingWithoutName", itemMapping, R"({"item_id":"1","uri":"u"})",
               "error: missing key name at "},
    DecodeCase{"itemMappingNullURI", itemMapping, R"({"item_id":"1","name":"n","uri":null})",
               "error: missing value at uri"},
    DecodeCase{"itemMappingWithoutItemID", itemMapping, R"({"name":"n","uri":"u"})",
               "error: missing key item_id at "},
    DecodeCase{"itemMappingFromFullAlbum", itemMapping,
               R"({"item_id":"7","provider":"library","name":"Album","uri":"library://album/7","media_type":"album","sort_name":"album","version":"Deluxe","available":true,"year":1999,"favorite":"not read","metadata":{"images":[{"path":5}]},"provider_mappings":[{}],"artists":"not read"})",
               R"({"item_id":"7","provider":"library","name":"Album","uri":"library://album/7","media_type":"album","sort_name":"album","version":"Deluxe","available":true,"year":1999})"},
    DecodeCase{"itemMappingOwnImage", itemMapping,
               R"({"item_id":"7","name":"n","uri":"u","image":{"type":"thumb","proxy_id":"p"}})",
               R"({"item_id":"7","name":"n","uri":"u","image":{"type":"thumb","proxy_id":"p"}})"},
    DecodeCase{"itemMappingBadImage", itemMapping,
               R"({"item_id":"7","name":"n","uri":"u","image":{"remotely_accessible":"yes"}})",
               "error: type mismatch at image.remotely_accessible"}),
    caseName);

// An empty genres list survives decoding as present. So it is neither equal to, nor hashes like, a
// record with no genres key.
TEST(BuildingBlockEquality, emptyGenresDifferFromAbsentGenres)
{
    // compareDecoded decodes both texts as the given type and returns whether the two values
    // compare equal and whether their hashes match.
    const auto [equal, hashesEqual] = compareDecoded<MAMetadata>(R"({"genres":[]})", "{}");
    EXPECT_FALSE(equal);
    EXPECT_FALSE(hashesEqual);
}

// Key order, an unknown key and an integral double (2.0 against 2) change neither equality nor the
// hash, so these two records count as one value.
TEST(BuildingBlockEquality, equalRecordsHashAlike)
{
    const auto [equal, hashesEqual] = compareDecoded<MAProviderMapping>(
        R"({"item_id":"1","audio_format":{"channels":2},"url":"u"})",
        R"({"url":"u","ignored":0,"audio_format":{"channels":2.0},"item_id":"1"})");
    EXPECT_TRUE(equal);
    EXPECT_TRUE(hashesEqual);
}

} // namespace
