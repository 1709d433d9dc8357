// Recommendations against the scripted server: rows in order, a row's items, and resolving a bare
// reference.
#include "BackendFixture.h"

using namespace Qt::Literals::StringLiterals;
using namespace NetworkTestSupport::MusicAssistantJSON;
using MusicAssistantKit::MAJSON;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::RecommendationItem;
using MusicBackendKit::RecommendationRow;

// Fixture whose bareTrack is a reference with only a URI, a kind and a title, the kind of item
// that resolve must look up.
class BackendDiscoverTest : public BackendTest {
protected:
    static RecommendationItem bareTrack()
    {
        return RecommendationItem::other(u"library://track/3"_s, MediaKind::track, u"Song"_s, std::nullopt, std::nullopt);
    }
};

TEST_F(BackendDiscoverTest, RowsAndTheirItemsKeepTheServersOrder)
{
    connectNow();
    // Rows keep the server's order. enabled_by_default false is carried through, the provider
    // instance "tidal-abc" gets the display name Tidal, and type timeline sets the row kind.
    server.script(u"music/recommendations"_s,
                  Script::result(jsonText(QJsonArray{
                      QJsonObject{{"item_id", "b"}, {"provider", "tidal-abc"}, {"name", "B"}, {"enabled_by_default", false}},
                      QJsonObject{{"item_id", "a"}, {"provider", "library"}, {"name", "A"}, {"type", "timeline"}}})));
    const auto rows = TestSupport::runTask(backend->recommendationRows({}));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].itemID, u"b"_s);
    EXPECT_FALSE(rows[0].isEnabledByDefault);
    EXPECT_EQ(rows[0].providerName, u"Tidal"_s);
    EXPECT_EQ(rows[1].kind, RecommendationRow::Kind::timeline);

    // An entry with no recognizable media fields is dropped, so three entries give two items. The
    // third entry comes back as a bare other item, not as a full record.
    server.script(u"music/recommendations/items"_s,
                  Script::result(jsonText(QJsonArray{album(u"1"_s, u"One"_s), QJsonObject{{"what", 1}},
                                                     item(u"track"_s, u"2"_s, u"Two"_s, {{"media_type", "folder"}})})));
    const auto items = TestSupport::runTask(backend->recommendationItems(rows[0], {}));
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(std::holds_alternative<LibraryAlbum>(items[0].value));
    EXPECT_EQ(items[1], RecommendationItem::other(u"library://track/2"_s, MediaKind::track, u"Two"_s, std::nullopt,
                                                  std::nullopt));
    // The request for a row's items carries that row's item_id and provider.
    EXPECT_EQ(server.requestsOf(u"music/recommendations/items"_s)[0].args,
              MAJSON::object({{u"item_id"_s, u"b"_s}, {u"provider"_s, u"tidal-abc"_s}}));

    // An object where an array is expected maps to the generic unreadable-answer error.
    server.script(u"music/recommendations/items"_s, Script::result(u"{}"_s));
    const auto failure = backendFailure(backend->recommendationItems(rows[0], {}));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), MusicBackendError::Kind::backend);
    EXPECT_EQ(failure->description(), u"The Music Assistant server's answer could not be read."_s);
}

// A full record resolves locally without a connection, while a bare one needs a client and asks
// music/item_by_uri with its URI. An answer too thin to decode leaves the bare item unchanged.
TEST_F(BackendDiscoverTest, ResolvingAskesOnlyForBareReferences)
{
    const RecommendationItem record = RecommendationItem::album(
        LibraryAlbum(MediaID(MediaKind::album, u"library://album/1"_s), u"One"_s, std::nullopt, std::nullopt,
                     std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(TestSupport::runTask(backend->resolve(record, {})), record);
    EXPECT_EQ(backendFailure(backend->resolve(bareTrack(), {})), MusicBackendError::notConnected());
    EXPECT_EQ(backendFailure(backend->recommendationRows({})), MusicBackendError::notConnected());

    connectNow();
    server.script(u"music/item_by_uri"_s, Script::result(jsonText(track(u"3"_s, u"Song"_s))));
    const auto resolved = TestSupport::runTask(backend->resolve(bareTrack(), {}));
    EXPECT_EQ(resolved.mediaID(), MediaID(MediaKind::track, u"library://track/3"_s));
    EXPECT_FALSE(resolved.isMapping());
    EXPECT_EQ(server.requestsOf(u"music/item_by_uri"_s)[0].args, MAJSON::object({{u"uri"_s, u"library://track/3"_s}}));

    server.script(u"music/item_by_uri"_s, Script::result(u"{\"media_type\":\"track\"}"_s));
    EXPECT_EQ(TestSupport::runTask(backend->resolve(bareTrack(), {})), bareTrack());
    // Cleared so the check below proves that resolving a full record sends no request.
    server.requests.clear();
    EXPECT_EQ(TestSupport::runTask(backend->resolve(record, {})), record);
    EXPECT_TRUE(server.requests.isEmpty());
}
