// Recommendation folders and items, both read leniently.
#include "DecodeTable.h"

#include "MusicAssistantKit/Models/MARecommendationFolder.h"
#include "MusicAssistantKit/Models/MARecommendationItem.h"

using namespace MusicAssistantKit;
using namespace MusicAssistantKit::Testing;
using namespace Qt::StringLiterals;

namespace {

// Parses the text and decodes one folder; a decode error is thrown out of the helper and fails the
// calling test.
MARecommendationFolder folder(const char* text)
{
    return json(text).decode<MARecommendationFolder>();
}

TEST(RecommendationFolder, takesDefaultsForEverythingButItemID)
{
    // Arguments run item ID, provider, name, enabled-by-default, supports-provider-filter; with
    // only item_id given, provider falls back to "recommendations", name to the item ID, and the
    // two flags to true and false.
    const MARecommendationFolder expected(u"f"_s, u"recommendations"_s, u"f"_s, true, false);
    EXPECT_EQ(folder(R"({"item_id":"f"})"), expected);
    // Every other key here has the wrong type or is null, and each is read as if absent rather
    // than failing the decode.
    EXPECT_EQ(folder(R"({"item_id":"f","name":5,"provider":null,"enabled_by_default":"no","supports_provider_filter":null,"subtitle":1,"uri":false})"),
              expected);
}

TEST(RecommendationFolder, readsEveryFieldGiven)
{
    // The input's "items" array sets nothing in this expected value, yet the two still compare
    // equal.
    MARecommendationFolder expected(u"f"_s, u"spotify"_s, u"Mixes"_s, false, true);
    expected.subtitle = u"s"_s;
    expected.icon = u"mdi-x"_s;
    expected.type = u"recommendations"_s;
    expected.uri = u"spotify://folder/f"_s;
    EXPECT_EQ(folder(R"({"item_id":"f","provider":"spotify","name":"Mixes","subtitle":"s","icon":"mdi-x","type":"recommendations","enabled_by_default":false,"supports_provider_filter":true,"uri":"spotify://folder/f","items":[1]})"),
              expected);
}

// Each row's expected text is the reader's summary or "error: " plus the decode error's
// description, whose path joins list indices and keys with dots, as in "0.item_id".
class RecommendationFolderFailures : public testing::TestWithParam<DecodeCase> {};

TEST_P(RecommendationFolderFailures, failOnlyForItemID)
{
    EXPECT_EQ(outcome(GetParam()), QString::fromUtf8(GetParam().expected));
}

// Decodes the array strictly and reports only the count; one failing element fails the whole list,
// unlike recommendation items below.
QString readFolders(const MAJSON& value)
{
    return QString::number(value.decode<QList<MARecommendationFolder>>().size()) + u" folders"_s;
}

// A name of [] falls back, so only item_id can fail a folder: missing in element 1 gives path "1",
// and a reply that is not an array fails at the empty root path.
INSTANTIATE_TEST_SUITE_P(Table, RecommendationFolderFailures, testing::Values(
    DecodeCase{"arrayReads", readFolders, R"([{"item_id":"a"},{"item_id":"b","name":[]}])", "2 folders"},
    DecodeCase{"withoutItemID", readFolders, R"([{"item_id":"a"},{"name":"b"}])", "error: missing key item_id at 1"},
    DecodeCase{"nullItemID", readFolders, R"([{"item_id":null}])", "error: missing value at 0.item_id"},
    DecodeCase{"numberItemID", readFolders, R"([{"item_id":3}])", "error: type mismatch at 0.item_id"},
    DecodeCase{"notAnObject", readFolders, R"(["f"])", "error: type mismatch at 0"},
    DecodeCase{"notAnArray", readFolders, R"({"item_id":"f"})", "error: type mismatch at "}),
    caseName);

// Which alternative an item reads as.
struct ItemCase {
    const char* id;
    const char* json;
    size_t alternative; // artist 0, album 1, track 2, playlist 3, mapping 4, unknown 5
};

class RecommendationItems : public testing::TestWithParam<ItemCase> {};

TEST_P(RecommendationItems, readAsExpectedAlternative)
{
    // No row here throws, not even null or a bare number; what cannot be read lands in the last
    // alternative.
    const MARecommendationItem item = json(GetParam().json).decode<MARecommendationItem>();
    EXPECT_EQ(item.value.index(), GetParam().alternative);
}

// Adjacent string literals join, so "{" ITEM "}" is one complete object text.
#define ITEM R"("item_id":"1","name":"n","uri":"library://x/1")"

// Only the exact lowercase kinds artist, album, track and playlist pick a record; "Track",
// "radio", no kind, or an album whose favorite is text fall back to the mapping, and a track
// without uri reads as neither.
INSTANTIATE_TEST_SUITE_P(Table, RecommendationItems, testing::Values(
    ItemCase{"artist", "{" ITEM R"(,"media_type":"artist"})", 0},
    ItemCase{"album", "{" ITEM R"(,"media_type":"album","year":2000})", 1},
    ItemCase{"track", "{" ITEM R"(,"media_type":"track","duration":1})", 2},
    ItemCase{"playlist", "{" ITEM R"(,"media_type":"playlist"})", 3},
    ItemCase{"capitalisedKind", "{" ITEM R"(,"media_type":"Track"})", 4},
    ItemCase{"radioKind", "{" ITEM R"(,"media_type":"radio"})", 4},
    ItemCase{"albumWithTextFavorite", "{" ITEM R"(,"media_type":"album","favorite":"yes"})", 4},
    ItemCase{"noMediaType", "{" ITEM "}", 4},
    // The mapping reads "media_type" strictly too.
    ItemCase{"numberMediaType", "{" ITEM R"(,"media_type":4})", 5},
    ItemCase{"trackWithoutURI", R"({"item_id":"1","name":"n","media_type":"track"})", 5},
    ItemCase{"string", R"("x")", 5},
    ItemCase{"number", "3", 5},
    ItemCase{"emptyObject", "{}", 5},
    ItemCase{"null", "null", 5}),
    [](const auto& info) { return std::string(info.param.id); });

// In a list a bad element becomes Unknown in place, so the other elements and their positions
// survive.
TEST(RecommendationItems, oneUnreadableElementLeavesOthersRead)
{
    const QList<MARecommendationItem> items
        = json("[{" ITEM R"(,"media_type":"track"},{"broken":true},{)" ITEM "}]")
              .decode<QList<MARecommendationItem>>();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].value.index(), 2u);
    EXPECT_EQ(items[1], MARecommendationItem{MARecommendationItem::Unknown{}});
    EXPECT_EQ(items[2].value.index(), 4u);
    EXPECT_EQ(std::get<MAItemMapping>(items[2].value).name, u"n"_s);
}

TEST(RecommendationItems, readsTheWholeObjectAsTheRecord)
{
    const MARecommendationItem item
        = json("{" ITEM R"(,"media_type":"album","year":1999,"album_type":"ep"})")
              .decode<MARecommendationItem>();
    // std::get throws if the item is not an album, so this line also checks the alternative.
    const MAAlbum& album = std::get<MAAlbum>(item.value);
    EXPECT_EQ(album.year, 1999);
    EXPECT_EQ(album.albumType, u"ep"_s);
    // The record keeps media_type too, so it is read from the same object that chose the
    // alternative.
    EXPECT_EQ(album.mediaType, u"album"_s);
}

TEST(RecommendationItems, onlyAnArrayReplyCanFail)
{
    // Elements never fail, so only a reply that is not an array throws.
    EXPECT_THROW(json("{}").decode<QList<MARecommendationItem>>(), MADecodeError);
}

TEST(RecommendationItems, equalItemsHashAlike)
{
    const auto same = json("{" ITEM R"(,"media_type":"track"})").decode<MARecommendationItem>();
    // The same keys in another order give an equal item and an equal hash.
    const auto again = json(R"({"media_type":"track","uri":"library://x/1","name":"n","item_id":"1"})")
                           .decode<MARecommendationItem>();
    EXPECT_EQ(same, again);
    EXPECT_EQ(qHash(same, 3), qHash(again, 3));
    const auto mapping = json("{" ITEM "}").decode<MARecommendationItem>();
    // The same fields without media_type read as a mapping, which is unequal to the track; a
    // default-constructed item holds Unknown.
    EXPECT_NE(same, mapping);
    EXPECT_EQ(MARecommendationItem{}, MARecommendationItem{MARecommendationItem::Unknown{}});
}

} // namespace
