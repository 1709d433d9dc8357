// Turning the service's replies into pages: the envelope's shape, errors before data, row
// filtering, the NSFW switch and when a further page may follow.
#include "MuseumFixtures.h"
#include "MuseumPrinting.h"

#include "SkinMuseum/MuseumClient.h"
#include "SkinMuseum/MuseumError.h"

#include <gtest/gtest.h>

#include <optional>

using namespace SkinMuseum;

namespace {

// Runs decodePage and hands back the MuseumError it throws, or nullopt when decoding succeeds, so
// a table can compare outcomes by value; an exception of any other type still escapes and fails
// the test.
std::optional<MuseumError> decodeFailure(const QByteArray& body, const MuseumQuery& query)
{
    try {
        MuseumClient::decodePage(body, query);
    } catch (const MuseumError& error) {
        return error;
    }
    return std::nullopt;
}

// Keeps only the last two characters of each MD5, which is enough to tell the fixture rows apart
// while keeping the decoded order.
QStringList decodedMD5s(const MuseumPage& page)
{
    QStringList md5s;
    for (const MuseumSkin& skin : page.skins)
        md5s.append(skin.md5.right(2));
    return md5s;
}

} // namespace

// hasMore follows the raw row count and offset, not the kept rows. At offset 120, 120 + 60 = 180
// is under the count of 200, so more follows; at offset 140 it reaches 200 and stops. With no
// count, a full page of 60 means more; 59 rows end it even with a count of 1000. Search has no
// count, so 60 raw rows with only 40 kept still mean more. An empty errors list is not a failure.
TEST(MuseumDecodeHasMore, BrowseAndSearchTable)
{
    // total is the browse reply's count and stays nullopt for search replies, which carry none.
    struct DecodeHasMoreCase {
        const char* id;
        QByteArray body;
        MuseumQuery query;
        bool hasMore;
        std::optional<qint64> total;
        qsizetype skins;
    };
    const DecodeHasMoreCase cases[] = {
        {"60 rows, count 200, offset 120", MuseumFixtures::file(QStringLiteral("browse-60-count-200.json")),
         MuseumQuery::browse(120, 60, true), true, 200, 60},
        {"60 rows, count 200, offset 140", MuseumFixtures::file(QStringLiteral("browse-60-count-200.json")),
         MuseumQuery::browse(140, 60, true), false, 200, 60},
        {"60 rows, count missing", MuseumFixtures::browseReply(60, std::nullopt), MuseumQuery::browse(140, 60, true),
         true, std::nullopt, 60},
        {"59 rows, count 1000", MuseumFixtures::browseReply(59, 1000), MuseumQuery::browse(0, 60, true), false, 1000, 59},
        {"search 60 rows, 40 acceptable", MuseumFixtures::searchReply(60, 40),
         MuseumQuery::search(QStringLiteral("a"), 0, 60, true), true, std::nullopt, 40},
        {"search 59 rows", MuseumFixtures::searchReply(59, 59), MuseumQuery::search(QStringLiteral("a"), 0, 60, true),
         false, std::nullopt, 59},
        {"search null", MuseumFixtures::file(QStringLiteral("search-null.json")),
         MuseumQuery::search(QStringLiteral("a"), 0, 60, false), false, std::nullopt, 0},
        {"errors empty", MuseumFixtures::file(QStringLiteral("errors-empty.json")), MuseumQuery::browse(0, 60, true),
         false, 1, 1},
    };
    // Each expectation carries the case id, so a failing row is named in the output.
    for (const DecodeHasMoreCase& c : cases) {
        const MuseumPage page = MuseumClient::decodePage(c.body, c.query);
        EXPECT_EQ(page.hasMore, c.hasMore) << c.id;
        EXPECT_EQ(page.total, c.total) << c.id;
        EXPECT_EQ(page.skins.size(), c.skins) << c.id;
    }
}

// Rows that are null, not objects, of another type, or with an upper-case MD5 or an http URL are
// dropped. They still count towards a full page.
TEST(MuseumDecodeRows, ForeignNullAndRefusedRowsAreDroppedButCounted)
{
    const QByteArray mixed = MuseumFixtures::file(QStringLiteral("search-mixed.json"));
    // Rows: null, 42, another type, upper-case MD5, http museum_url, nsfw true, false, missing.
    const MuseumPage safe = MuseumClient::decodePage(mixed, MuseumQuery::search(QStringLiteral("a"), 0, 8, false));
    // Without NSFW, both the false row and the row with no nsfw field are kept, so a missing flag
    // is not treated as NSFW.
    EXPECT_EQ(decodedMD5s(safe), (QStringList{QStringLiteral("05"), QStringLiteral("06")}));
    EXPECT_TRUE(safe.hasMore); // eight rows for eight asked
    const MuseumPage all = MuseumClient::decodePage(mixed, MuseumQuery::search(QStringLiteral("a"), 0, 8, true));
    EXPECT_EQ(decodedMD5s(all), (QStringList{QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06")}));
    // The kept rows stay in reply order, and a missing nsfw field stays nullopt rather than
    // becoming false.
    EXPECT_EQ(all.skins[1].nsfw, std::optional<bool>(false));
    EXPECT_EQ(all.skins[2].nsfw, std::nullopt);
    // The same eight raw rows fall short of a limit of nine, so no further page follows.
    EXPECT_FALSE(MuseumClient::decodePage(mixed, MuseumQuery::search(QStringLiteral("a"), 0, 9, true)).hasMore);
}

// decodePage does no de-duplication: two identical rows give two skins.
TEST(MuseumDecodeRows, DuplicatesStay)
{
    // The body is spliced by hand from two compact copies of one fixture row inside
    // search_classic_skins.
    const QByteArray body = R"({"data":{"search_classic_skins":[)" + QJsonDocument(MuseumFixtures::row(1)).toJson(QJsonDocument::Compact)
        + "," + QJsonDocument(MuseumFixtures::row(1)).toJson(QJsonDocument::Compact) + "]}}";
    EXPECT_EQ(MuseumClient::decodePage(body, MuseumQuery::search(QStringLiteral("a"), 0, 60, true)).skins.size(), 2);
}

// Any shape fault decodes to decoding(). A well-formed errors list wins over data and yields
// graphQL with its message. An error without a message, or errors that are not a list, is a
// decoding failure even when data is valid. count must be a whole JSON number no larger than 2^53,
// so 2.5, 1e300, 2^53 + 2 and "3" are all refused.
TEST(MuseumDecodeFailures, EnvelopeTable)
{
    // Browse replies are read from data.skins with count and nodes, and search replies from
    // data.search_classic_skins.
    const MuseumQuery browse = MuseumQuery::browse(0, 60, true);
    const MuseumQuery search = MuseumQuery::search(QStringLiteral("a"), 0, 60, true);
    struct DecodeFailureCase {
        const char* id;
        QByteArray body;
        MuseumQuery query;
        MuseumError error;
    };
    const DecodeFailureCase cases[] = {
        {"data null", MuseumFixtures::file(QStringLiteral("data-null.json")), browse, MuseumError::decoding()},
        {"data missing", "{}", search, MuseumError::decoding()},
        {"browse skins null", MuseumFixtures::file(QStringLiteral("browse-skins-null.json")), browse,
         MuseumError::decoding()},
        {"browse skins missing", R"({"data":{}})", browse, MuseumError::decoding()},
        {"html", MuseumFixtures::file(QStringLiteral("html.html")), browse, MuseumError::decoding()},
        {"not an object", "[1,2]", browse, MuseumError::decoding()},
        {"empty", "", browse, MuseumError::decoding()},
        {"errors before data", MuseumFixtures::file(QStringLiteral("errors-with-data.json")), browse,
         MuseumError::graphQL(QStringLiteral("Query too complex"))},
        {"errors without data", R"({"errors":[{"message":"boom"}]})", search, MuseumError::graphQL(QStringLiteral("boom"))},
        {"error without message", R"({"errors":[{"code":1}],"data":{"search_classic_skins":[]}})", search,
         MuseumError::decoding()},
        {"errors not a list", R"({"errors":{"message":"x"},"data":{"search_classic_skins":[]}})", search,
         MuseumError::decoding()},
        {"rows not a list", R"({"data":{"search_classic_skins":{}}})", search, MuseumError::decoding()},
        {"nodes not a list", R"({"data":{"skins":{"count":3,"nodes":"x"}}})", browse, MuseumError::decoding()},
        {"count a fraction", R"({"data":{"skins":{"count":2.5,"nodes":[]}}})", browse, MuseumError::decoding()},
        {"count huge", R"({"data":{"skins":{"count":1e300,"nodes":[]}}})", browse, MuseumError::decoding()},
        {"count beyond 2^53", R"({"data":{"skins":{"count":9007199254740994,"nodes":[]}}})", browse,
         MuseumError::decoding()},
        {"count a string", R"({"data":{"skins":{"count":"3","nodes":[]}}})", browse, MuseumError::decoding()},
        {"data a list", R"({"data":[]})", browse, MuseumError::decoding()},
    };
    // A decode that unexpectedly succeeds shows up here as nullopt against the expected error.
    for (const DecodeFailureCase& c : cases)
        EXPECT_EQ(decodeFailure(c.body, c.query), std::optional<MuseumError>(c.error)) << c.id;
}

// Exactly 2^53 is still accepted. Null nodes read as an empty page, and 0 rows under a limit of 60
// means no more.
TEST(MuseumDecodeFailures, CountAtTheLimitsIsAccepted)
{
    const MuseumPage page = MuseumClient::decodePage(R"({"data":{"skins":{"count":9007199254740992,"nodes":null}}})",
                                                     MuseumQuery::browse(0, 60, true));
    EXPECT_EQ(page.total, std::optional<qint64>(9007199254740992));
    EXPECT_TRUE(page.skins.isEmpty());
    EXPECT_FALSE(page.hasMore);
}
