/*
 * Checks the lines a RecommendationItem derives for each kind of library entry and for an "other"
 * entry, and how a RecommendationRow builds its id. Expected gathers every value read from an item
 * so each case states them together.
 */
#include "MusicBackendKit/RecommendationItem.h"
#include "MusicBackendKit/RecommendationRow.h"

#include <gtest/gtest.h>

using namespace MusicBackendKit;

namespace {

// isMapping is true only for items built with other.
struct Expected {
    QString id;
    std::optional<MediaID> mediaID;
    QString name;
    QString subtitle;
    std::optional<MediaKind> kind;
    bool isMapping;
};

// The artist name is passed through as given, so the cases can try a name, none, and an empty one.
LibraryAlbum album(std::optional<QString> artistName)
{
    return LibraryAlbum(MediaID(MediaKind::album, "al"), "Blue", std::nullopt,
                        std::move(artistName), std::nullopt, std::nullopt, ArtworkRef("c"));
}

} // namespace

TEST(RecommendationItemTest, DerivesItsLinesByCase)
{
    const LibraryTrack track(MediaID(MediaKind::track, "tr"), "Song", std::nullopt, "Singer",
                             std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt);
    const LibraryPlaylist playlist(MediaID(MediaKind::playlist, "pl"), "Mix", std::nullopt,
                                   std::nullopt, false, false, std::nullopt,
                                   PlaylistSource::user(), PlaylistEditing(), std::nullopt,
                                   std::nullopt);
    struct Case {
        const char* name;
        RecommendationItem item;
        Expected expected;
    };
    // Artist and playlist use a fixed word as subtitle. An album shows its artist name when one is
    // present, even if empty, and "Album" otherwise. A track shows its artist line. An other item
    // shows its given subtitle, else its kind's label, else an empty string, and has a mediaID
    // only when its kind is known, made from that kind and its id.
    const Case cases[] = {
        {"artist",
         RecommendationItem::artist(LibraryArtist(MediaID(MediaKind::artist, "ar"), "ABBA",
                                                  std::nullopt, std::nullopt)),
         {"ar", MediaID(MediaKind::artist, "ar"), "ABBA", "Artist", MediaKind::artist, false}},
        {"album with artist", RecommendationItem::album(album("Miles")),
         {"al", MediaID(MediaKind::album, "al"), "Blue", "Miles", MediaKind::album, false}},
        {"album without artist", RecommendationItem::album(album(std::nullopt)),
         {"al", MediaID(MediaKind::album, "al"), "Blue", "Album", MediaKind::album, false}},
        {"album with empty artist", RecommendationItem::album(album("")),
         {"al", MediaID(MediaKind::album, "al"), "Blue", "", MediaKind::album, false}},
        {"track", RecommendationItem::track(track),
         {"tr", MediaID(MediaKind::track, "tr"), "Song", "Singer", MediaKind::track, false}},
        {"playlist", RecommendationItem::playlist(playlist),
         {"pl", MediaID(MediaKind::playlist, "pl"), "Mix", "Playlist", MediaKind::playlist,
          false}},
        {"other radio without subtitle",
         RecommendationItem::other("uri:1", MediaKind::radio, "FM", std::nullopt, std::nullopt),
         {"uri:1", MediaID(MediaKind::radio, "uri:1"), "FM", "Radio", MediaKind::radio, true}},
        {"other with subtitle",
         RecommendationItem::other("uri:2", MediaKind::album, "X", "By Y", std::nullopt),
         {"uri:2", MediaID(MediaKind::album, "uri:2"), "X", "By Y", MediaKind::album, true}},
        {"other without kind",
         RecommendationItem::other("uri:3", std::nullopt, "Z", std::nullopt, std::nullopt),
         {"uri:3", std::nullopt, "Z", "", std::nullopt, true}},
        {"other without kind, with subtitle",
         RecommendationItem::other("uri:4", std::nullopt, "Z", "Sub", std::nullopt),
         {"uri:4", std::nullopt, "Z", "Sub", std::nullopt, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.item.id(), c.expected.id) << c.name;
        EXPECT_EQ(c.item.mediaID(), c.expected.mediaID) << c.name;
        EXPECT_EQ(c.item.name(), c.expected.name) << c.name;
        EXPECT_EQ(c.item.subtitle(), c.expected.subtitle) << c.name;
        EXPECT_EQ(c.item.kind(), c.expected.kind) << c.name;
        EXPECT_EQ(c.item.isMapping(), c.expected.isMapping) << c.name;
    }
    // Artwork comes from the wrapped album.
    EXPECT_EQ(RecommendationItem::album(album("M")).artwork(), ArtworkRef("c"));
}

TEST(RecommendationRowTest, IdJoinsProviderAndItemWithOneSlash)
{
    // id joins provider and item id with one slash, "p" and "i" giving "p/i", so changing the
    // provider changes the id.
    const RecommendationRow row("p", "i", "Name", std::nullopt, std::nullopt, true,
                                RecommendationRow::Kind::shelf, std::nullopt);
    EXPECT_EQ(row.id(), "p/i");
    RecommendationRow other = row;
    other.provider = "q";
    EXPECT_NE(row.id(), other.id());
}
