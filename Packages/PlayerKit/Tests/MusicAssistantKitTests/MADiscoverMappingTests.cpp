// Recommendation rows and items as the backend maps them: provider names, row kinds, the items
// that are skipped, and what a bare mapping becomes.
#include "MusicAssistantKit/Backend/MAMapping.h"

#include "MusicAssistantKit/MAJSON.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

using namespace MusicAssistantKit;
using namespace MusicBackendKit;
using namespace Qt::Literals::StringLiterals;

namespace {

// MAJSON::parse does not catch anything here, so a text that fails to parse ends the case with its
// exception.
MAJSON discoverJSON(const QString& text)
{
    return MAJSON::parse(text);
}

// Decodes the text as a recommendation item and maps it. A nullopt result means the mapping skips
// the item.
std::optional<RecommendationItem> discoverItem(const QString& text)
{
    return MAMapping::recommendationItem(discoverJSON(text).decode<MARecommendationItem>());
}

} // namespace

// Only provider and type vary between rows. The folder's uri is set solely to show that the row
// ignores it.
TEST(MADiscoverRows, ProviderNameAndKindFollowTheFolder)
{
    struct DiscoverRowCase {
        const char* id;
        QString provider;
        std::optional<QString> type;
        std::optional<QString> providerName;
        RecommendationRow::Kind kind;
    };
    // In these rows, only the lower-case type "timeline" gives a timeline row, and "Timeline"
    // gives a shelf. "library" and "recommendations" get no provider name. Other providers are
    // named from the first dash-separated piece after any leading dashes: "tidal-abc" gives
    // "Tidal" and "-ytmusic-x" gives "YouTube Music". An unknown domain is title-cased with
    // underscores as spaces, so "my_server" gives "My Server". "Library" with a capital letter is
    // named like any other provider.
    const QList<DiscoverRowCase> cases{
        {"library", u"library"_s, std::nullopt, std::nullopt, RecommendationRow::Kind::shelf},
        {"recommendations", u"recommendations"_s, u"timeline"_s, std::nullopt, RecommendationRow::Kind::timeline},
        {"first piece", u"tidal-abc"_s, u"Timeline"_s, u"Tidal"_s, RecommendationRow::Kind::shelf},
        {"leading dash", u"-ytmusic-x"_s, u"shelf"_s, u"YouTube Music"_s, RecommendationRow::Kind::shelf},
        {"unknown domain", u"my_server"_s, std::nullopt, u"My Server"_s, RecommendationRow::Kind::shelf},
        {"Library is another provider", u"Library"_s, std::nullopt, u"Library"_s, RecommendationRow::Kind::shelf},
    };
    for (const DiscoverRowCase& row : cases) {
        SCOPED_TRACE(row.id);
        MARecommendationFolder folder(u"f1"_s, row.provider, u"Mixes"_s, false, true);
        folder.type = row.type;
        folder.subtitle = u"For you"_s;
        folder.icon = u"mdi-star"_s;
        folder.uri = u"ignored"_s;
        EXPECT_EQ(MAMapping::recommendationRow(folder),
                  RecommendationRow(row.provider, u"f1"_s, u"Mixes"_s, u"For you"_s, u"mdi-star"_s, false, row.kind,
                                    row.providerName));
    }
}

TEST(MADiscoverItems, RecordsMapAsTheLibraryDoesAndUnknownItemsAreSkipped)
{
    // A bare number and an object with only media_type both map to nothing.
    EXPECT_FALSE(discoverItem(u"5"_s));
    EXPECT_FALSE(discoverItem(u"{\"media_type\":\"track\"}"_s));

    const auto album = discoverItem(u"{\"item_id\":\"4\",\"provider\":\"library\",\"name\":\"Blue\",\"uri\":\"library://album/4\",\"media_type\":\"album\"}"_s);
    ASSERT_TRUE(album);
    ASSERT_TRUE(std::holds_alternative<LibraryAlbum>(album->value));
    // A full album record maps to LibraryAlbum, whose id is built from the album kind and the
    // record's uri, not its item_id.
    EXPECT_EQ(std::get<LibraryAlbum>(album->value).id, MediaID(MediaKind::album, u"library://album/4"_s));

    // Editable and not dynamic, so adding is offered, but never reordering.
    const auto playlist = discoverItem(u"{\"item_id\":\"2\",\"provider\":\"library\",\"name\":\"Mix\",\"uri\":\"library://playlist/2\",\"media_type\":\"playlist\",\"is_editable\":true}"_s);
    ASSERT_TRUE(playlist);
    // std::get throws if the mapping produced another alternative, which fails the case.
    const auto& record = std::get<LibraryPlaylist>(playlist->value);
    EXPECT_TRUE(record.editing.contains(PlaylistEditing::addRemove));
    EXPECT_FALSE(record.editing.contains(PlaylistEditing::reorder));
}

TEST(MADiscoverItems, ABareMappingBecomesOtherWithItsKindFromTheTypeElseTheURI)
{
    struct DiscoverMappingCase {
        const char* id;
        QString mediaType; // empty: no "media_type"
        QString uri;
        std::optional<MediaKind> kind;
    };
    const QList<DiscoverMappingCase> cases{
        {"type wins over uri", u"album"_s, u"library://track/1"_s, MediaKind::album},
        {"uri without type", QString(), u"library://track/1"_s, MediaKind::track},
        {"unknown type falls back", u"folder"_s, u"spotify://playlist/x/y"_s, MediaKind::playlist},
        {"no scheme", QString(), u"abc"_s, std::nullopt},
        {"empty provider", QString(), u"://track/1"_s, std::nullopt},
        {"no slash after type", QString(), u"library://track"_s, std::nullopt},
        {"plural type", QString(), u"library://tracks/1"_s, std::nullopt},
        {"empty item id", QString(), u"library://track/"_s, std::nullopt},
    };
    for (const DiscoverMappingCase& row : cases) {
        SCOPED_TRACE(row.id);
        // A mapping: "media_type" that names no record, or an object that only reads as a mapping.
        QString json = u"{\"item_id\":\"1\",\"name\":\"Thing\",\"uri\":\"%1\""_s.arg(row.uri);
        // An empty mediaType leaves the key out entirely rather than writing an empty value.
        if (!row.mediaType.isEmpty())
            json += u",\"media_type\":\"%1\""_s.arg(row.mediaType);
        json += u",\"image\":{\"proxy_id\":\"pic\",\"type\":\"fanart\"}}"_s;
        MARecommendationItem item;
        item.value = discoverJSON(json).decode<MAItemMapping>();
        EXPECT_EQ(MAMapping::recommendationItem(item),
                  RecommendationItem::other(row.uri, row.kind, u"Thing"_s, std::nullopt, ArtworkRef(u"pic"_s)));
    }
}

TEST(MADiscoverItems, AMappingImageWithoutProxyIDGivesNoArtworkAndAnEmptyIDIsKept)
{
    MARecommendationItem item;
    item.value = discoverJSON(u"{\"item_id\":\"1\",\"name\":\"T\",\"uri\":\"library://track/1\",\"image\":{\"type\":\"thumb\"}}"_s)
                     .decode<MAItemMapping>();
    EXPECT_EQ(MAMapping::recommendationItem(item)->artwork(), std::nullopt);
    item.value = discoverJSON(u"{\"item_id\":\"1\",\"name\":\"T\",\"uri\":\"library://track/1\",\"image\":{\"proxy_id\":\"\"}}"_s)
                     .decode<MAItemMapping>();
    EXPECT_EQ(MAMapping::recommendationItem(item)->artwork(), ArtworkRef(QString()));
}
