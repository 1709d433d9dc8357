// Museum queries: their GraphQL requests (documents and variables, body bytes pinned) and their
// cache keys.
#include "SkinMuseum/MuseumQuery.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace SkinMuseum;

namespace {

// Reads the "variables" object from the request's JSON form; toObject gives an empty object when
// the key is missing.
QJsonObject queryVariables(const MuseumQuery& query)
{
    return query.request().toJson().value(QStringLiteral("variables")).toObject();
}

} // namespace

// browse takes the offset, the count and the NSFW switch. Including NSFW sends only the paging
// values; excluding it adds the APPROVED filter.
TEST(MuseumQueryRequest, BrowseVariablesFollowTheNSFWSwitch)
{
    EXPECT_EQ(queryVariables(MuseumQuery::browse(0, 60, true)),
              (QJsonObject{{QStringLiteral("first"), 60}, {QStringLiteral("offset"), 0}}));
    EXPECT_EQ(queryVariables(MuseumQuery::browse(0, 60, false)),
              (QJsonObject{{QStringLiteral("first"), 60},
                           {QStringLiteral("offset"), 0},
                           {QStringLiteral("filter"), QStringLiteral("APPROVED")}}));
}

// search takes the text, the offset, the count and the switch. Excluding NSFW sends "nsfw": false,
// while including it leaves the key out.
TEST(MuseumQueryRequest, SearchVariablesFollowTheNSFWSwitch)
{
    EXPECT_EQ(queryVariables(MuseumQuery::search(QStringLiteral("word"), 120, 60, false)),
              (QJsonObject{{QStringLiteral("query"), QStringLiteral("word")},
                           {QStringLiteral("first"), 60},
                           {QStringLiteral("offset"), 120},
                           {QStringLiteral("nsfw"), false}}));
    EXPECT_FALSE(queryVariables(MuseumQuery::search(QStringLiteral("word"), 120, 60, true)).contains(QStringLiteral("nsfw")));
    // The accessors report the values passed in, and the page-size constant is 60.
    const MuseumQuery search = MuseumQuery::search(QStringLiteral("x"), 5, 30, true);
    EXPECT_EQ(search.first(), 30);
    EXPECT_TRUE(search.includeNSFW());
    EXPECT_EQ(MuseumQuery::pageSize, 60);
}

// Compares whole compact bodies. Keys come out sorted and the document's newline travels as \n. A
// quote is escaped but the slash is not, and é is sent as raw UTF-8 bytes.
TEST(MuseumQueryRequest, BodyBytesArePinned)
{
    const QByteArray browse = QJsonDocument(MuseumQuery::browse(0, 60, false).request().toJson()).toJson(QJsonDocument::Compact);
    EXPECT_EQ(browse,
              QByteArray(R"({"operationName":"MuseumBrowse","query":"query MuseumBrowse($first: Int!, $offset: Int!, )"
                         R"($filter: SkinsFilterOption) {\n  skins(first: $first, offset: $offset, filter: $filter) { )"
                         R"(count nodes { __typename md5 filename(normalize_extension: true, include_museum_id: true) )"
                         R"(screenshot_url download_url museum_url nsfw } }\n}","variables":{"filter":"APPROVED","first":60,"offset":0}})"));
    const QByteArray search =
        QJsonDocument(MuseumQuery::search(QStringLiteral("a\"b/é"), 120, 60, false).request().toJson()).toJson(QJsonDocument::Compact);
    EXPECT_EQ(search,
              QByteArray(R"({"operationName":"MuseumSearch","query":"query MuseumSearch($query: String!, $first: Int!, )"
                         R"($offset: Int!, $nsfw: Boolean) {\n  search_classic_skins(query: $query, first: $first, )"
                         R"(offset: $offset, nsfw: $nsfw) { __typename md5 filename(normalize_extension: true, )"
                         R"(include_museum_id: true) screenshot_url download_url museum_url nsfw }\n}",)"
                         R"("variables":{"first":60,"nsfw":false,"offset":120,"query":"a\"b/)") + QByteArray("\xc3\xa9") + QByteArray(R"("}})"));
}

// Each document ends with its selected fields, and browse closes one more brace for its nodes
// block. Equal addresses show that searchText hands back one stored string on every call.
TEST(MuseumQueryRequest, DocumentsAreTheThreePieces)
{
    EXPECT_TRUE(MuseumQuery::searchText().endsWith(QStringLiteral("museum_url nsfw }\n}")));
    EXPECT_TRUE(MuseumQuery::browseText().endsWith(QStringLiteral("museum_url nsfw } }\n}")));
    EXPECT_EQ(&MuseumQuery::searchText(), &MuseumQuery::searchText());
}

// A key is 64 lower-case hex characters. Equal queries agree on key, == and qHash, and the kind,
// the NSFW switch, the offset and the text each change the key.
TEST(MuseumQueryCacheKey, IsHexAndTellsQueriesApart)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    const MuseumQuery browse = MuseumQuery::browse(60, 60, false);
    EXPECT_TRUE(hex.match(browse.cacheKey()).hasMatch());
    EXPECT_EQ(browse.cacheKey(), MuseumQuery::browse(60, 60, false).cacheKey());
    EXPECT_EQ(browse, MuseumQuery::browse(60, 60, false));
    EXPECT_EQ(qHash(browse), qHash(MuseumQuery::browse(60, 60, false)));
    // Same offset, count and switch as the browse query, but a different kind.
    EXPECT_NE(browse.cacheKey(), MuseumQuery::search(QString(), 60, 60, false).cacheKey());
    EXPECT_NE(browse.cacheKey(), MuseumQuery::browse(60, 60, true).cacheKey());
    EXPECT_NE(browse.cacheKey(), MuseumQuery::browse(0, 60, false).cacheKey());
    // The text is not trimmed, so " ab" and "ab" are different queries.
    EXPECT_NE(MuseumQuery::search(QStringLiteral("ab"), 0, 60, true).cacheKey(),
              MuseumQuery::search(QStringLiteral(" ab"), 0, 60, true).cacheKey());
    EXPECT_FALSE(MuseumQuery::search(QStringLiteral("ab"), 0, 60, true) == MuseumQuery::search(QStringLiteral(" ab"), 0, 60, true));
}
