// The translation of server records into library records: artwork choice, artist line, provider
// names, playlist origin and rights, and the fields of each record.
#include "MusicAssistantKit/Backend/MAMapping.h"

#include "MusicAssistantKit/MAJSON.h"

#include "QtPrinting.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace MusicAssistantKit;
using namespace MusicBackendKit;
using namespace Qt::Literals::StringLiterals;

namespace {

// Parses JSON text and decodes it straight into the record type T.
template <typename T>
T mappingRecord(const char* json)
{
    return MAJSON::parse(QString::fromUtf8(json)).decode<T>();
}

// Metadata whose only field set is the image list.
MAMetadata mappingImages(QList<MAMediaItemImage> images)
{
    MAMetadata metadata;
    metadata.images = std::move(images);
    return metadata;
}

// One image with the two fields that artwork choice reads: an optional type and an optional proxy
// id.
MAMediaItemImage mappingImage(std::optional<QString> type, std::optional<QString> proxyID)
{
    MAMediaItemImage image;
    image.type = std::move(type);
    image.proxyID = std::move(proxyID);
    return image;
}

} // namespace

TEST(MAMappingArtwork, ChoosesTheFirstThumbElseTheFirstUsableImage)
{
    struct MappingArtworkCase {
        const char* id;
        std::optional<MAMetadata> metadata;
        std::optional<QString> expected;
    };
    // A thumb wins only when its type is exactly "thumb" (case-sensitive) and its proxy id is
    // non-empty. Otherwise, the first image with a non-empty proxy id wins, whatever its type.
    // Absent metadata, no image list, or only empty or missing ids give no artwork.
    const QList<MappingArtworkCase> cases{
        {"no metadata", std::nullopt, std::nullopt},
        {"no image list", MAMetadata{}, std::nullopt},
        {"no usable ids", mappingImages({mappingImage(u"thumb"_s, std::nullopt), mappingImage(u"thumb"_s, u""_s)}),
         std::nullopt},
        {"first usable", mappingImages({mappingImage(u"thumb"_s, u""_s), mappingImage(u"fanart"_s, u"a"_s),
                                        mappingImage(u"logo"_s, u"b"_s)}),
         u"a"_s},
        {"later thumb wins", mappingImages({mappingImage(u"fanart"_s, u"a"_s), mappingImage(u"thumb"_s, u"t"_s)}),
         u"t"_s},
        {"Thumb is no thumb", mappingImages({mappingImage(u"fanart"_s, u"a"_s), mappingImage(u"Thumb"_s, u"t"_s)}),
         u"a"_s},
    };
    // The chosen proxy id is in rawValue, and it is compared only when both sides have a value.
    for (const auto& row : cases) {
        const auto found = MAMapping::artwork(row.metadata);
        EXPECT_EQ(found.has_value(), row.expected.has_value()) << row.id;
        if (found && row.expected) {
            EXPECT_EQ(found->rawValue, *row.expected) << row.id;
        }
    }
}

TEST(MAMappingNames, ProviderDisplayNames)
{
    // Known domains map to fixed names. Others are split on underscores, empty pieces are dropped,
    // and each piece gets a capital first letter with the rest kept as written. So "_a__bC_"
    // becomes "A BC" and "__" becomes empty.
    const QList<std::pair<QString, QString>> cases{
        {u"filesystem_local"_s, u"Local Files"_s}, {u"ytmusic"_s, u"YouTube Music"_s},
        {u"soundcloud"_s, u"SoundCloud"_s},        {u"my_cool_provider"_s, u"My Cool Provider"_s},
        {u"__"_s, u""_s},                          {u""_s, u""_s},
        {u"Tidal"_s, u"Tidal"_s},                  {u"spotify"_s, u"Spotify"_s},
        {u"_a__bC_"_s, u"A BC"_s},
    };
    for (const auto& [domain, expected] : cases)
        EXPECT_EQ(MAMapping::providerDisplayName(domain), expected) << domain.toStdString();
}

TEST(MAMappingNames, ArtistLineJoinsDisplayNames)
{
    // Both no list and an empty list give no artist line, rather than a placeholder.
    EXPECT_FALSE(MAMapping::artistNames(std::nullopt));
    EXPECT_FALSE(MAMapping::artistNames(QList<MAItemMapping>{}));
    // Names are trimmed, a blank name becomes Unknown Artist, and in this row a trailing semicolon
    // is dropped before the names are joined with a comma and a space.
    const auto artists = mappingRecord<QList<MAItemMapping>>(
        R"([{"item_id":"1","name":"  A  ","uri":"library://artist/1"},{"item_id":"2","name":" ","uri":"library://artist/2"},{"item_id":"3","name":"B;","uri":"library://artist/3"}])");
    EXPECT_EQ(MAMapping::artistNames(artists), u"A, Unknown Artist, B"_s);
}

TEST(MAMappingRecords, Album)
{
    // The empty name makes the title fall back to the first provider mapping's item_id. The first
    // artist supplies artistID, and all the artists make up artistName.
    const auto album = MAMapping::libraryAlbum(mappingRecord<MAAlbum>(
        R"({"item_id":"7","provider":"library","name":"","uri":"library://album/7","provider_mappings":[{"item_id":"pm-7"}],"year":1999,"favorite":true,
            "artists":[{"item_id":"1","name":"A","uri":"library://artist/1"},{"item_id":"2","name":"B","uri":"library://artist/2"}]})"));
    EXPECT_EQ(album.id, MediaID(MediaKind::album, u"library://album/7"_s));
    EXPECT_EQ(album.title, u"pm-7"_s);
    EXPECT_EQ(album.artistID, MediaID(MediaKind::artist, u"library://artist/1"_s));
    EXPECT_EQ(album.artistName, u"A, B"_s);
    EXPECT_EQ(album.year, 1999);
    EXPECT_FALSE(album.trackCount);
    EXPECT_EQ(album.isFavorite, true);

    // With neither a name nor a provider mapping, the title becomes Untitled, and an empty artist
    // list leaves both artist fields unset.
    const auto untitled = MAMapping::libraryAlbum(
        mappingRecord<MAAlbum>(R"({"item_id":"8","name":"","uri":"library://album/8","artists":[]})"));
    EXPECT_EQ(untitled.title, u"Untitled"_s);
    EXPECT_FALSE(untitled.artistID);
    EXPECT_FALSE(untitled.artistName);
    EXPECT_FALSE(untitled.isFavorite);
}

TEST(MAMappingRecords, Track)
{
    // The metadata thumb has an empty proxy id, so the artwork comes from the album's image
    // instead. Audio details follow the first mapping: its bit_rate of 0 gives no bitrate, its
    // sample_rate of 0 is kept as 0.0, and the second mapping's 320 is not used.
    const auto track = MAMapping::libraryTrack(mappingRecord<MATrack>(
        R"({"item_id":"9","name":"Song","uri":"library://track/9","duration":215.5,"track_number":3,"disc_number":2,"position":4,
            "artists":[{"item_id":"1","name":"A","uri":"library://artist/1"},{"item_id":"2","name":"B","uri":"library://artist/2"}],
            "album":{"item_id":"7","name":"Record","uri":"library://album/7","image":{"type":"thumb","proxy_id":"album-art"}},
            "metadata":{"images":[{"type":"thumb","proxy_id":""}]},
            "provider_mappings":[{"item_id":"x","audio_format":{"bit_rate":0,"sample_rate":0,"channels":2}},{"item_id":"y","audio_format":{"bit_rate":320}}]})"));
    EXPECT_EQ(track.id, MediaID(MediaKind::track, u"library://track/9"_s));
    EXPECT_EQ(track.title, u"Song"_s);
    EXPECT_EQ(track.artistID, MediaID(MediaKind::artist, u"library://artist/1"_s));
    EXPECT_EQ(track.artistName, u"A, B"_s);
    EXPECT_EQ(track.albumID, MediaID(MediaKind::album, u"library://album/7"_s));
    EXPECT_EQ(track.albumName, u"Record"_s);
    EXPECT_EQ(track.trackNumber, 3);
    EXPECT_EQ(track.discNumber, 2);
    EXPECT_EQ(track.duration, 215.5);
    EXPECT_FALSE(track.bitrate);
    EXPECT_EQ(track.sampleRate, 0.0);
    EXPECT_EQ(track.channels, 2);
    ASSERT_TRUE(track.artwork);
    EXPECT_EQ(track.artwork->rawValue, u"album-art"_s);
    EXPECT_EQ(track.playlistPosition, 4);

    // A track with no artists still gets the Unknown Artist line, unlike an album. No album,
    // mapping or image leaves those fields empty.
    const auto bare = MAMapping::libraryTrack(mappingRecord<MATrack>(R"({"item_id":"9","name":"","uri":"u://track/9"})"));
    EXPECT_EQ(bare.artistName, u"Unknown Artist"_s);
    EXPECT_FALSE(bare.artistID);
    EXPECT_FALSE(bare.albumID);
    EXPECT_FALSE(bare.bitrate);
    EXPECT_FALSE(bare.sampleRate);
    EXPECT_FALSE(bare.artwork);
}

TEST(MAMappingRecords, PlaylistSourceAndRights)
{
    // Full rights short of reorder. Rows add reorder only when canReorder is passed.
    const PlaylistEditing all = PlaylistEditing::addRemove | PlaylistEditing::rename | PlaylistEditing::delete_;
    struct MappingPlaylistCase {
        const char* id;
        const char* json;
        bool canReorder;
        PlaylistSource source;
        PlaylistEditing editing;
    };
    // A builtin playlist with no editable flag stays builtIn with no rights, even when reorder is
    // allowed. An editable builtin counts as the user's and gets all rights. Owner Music Assistant
    // keeps it builtIn with only add/remove and reorder. A dynamic editable provider playlist gets
    // only rename and delete. A provider_mappings domain outranks the provider field, and the
    // domain's display name becomes the source label.
    const QList<MappingPlaylistCase> cases{
        {"builtin, no owner, no flag", R"({"provider":"builtin"})", true, PlaylistSource::builtIn(), PlaylistEditing()},
        {"builtin editable", R"({"provider":"builtin","is_editable":true})", false, PlaylistSource::user(), all},
        {"builtin editable, reorder", R"({"provider":"builtin","is_editable":true})", true, PlaylistSource::user(),
         all | PlaylistEditing::reorder},
        {"owner Music Assistant", R"({"provider":"builtin","owner":"Music Assistant","is_editable":true})", true,
         PlaylistSource::builtIn(), PlaylistEditing::addRemove | PlaylistEditing::reorder},
        {"dynamic editable provider", R"({"provider":"tidal","is_editable":true,"is_dynamic":true})", true,
         PlaylistSource::provider(u"Tidal"_s), PlaylistEditing::rename | PlaylistEditing::delete_},
        {"mapping domain wins", R"({"provider":"library","provider_mappings":[{"item_id":"p","provider_domain":"filesystem_local"}]})",
         false, PlaylistSource::provider(u"Local Files"_s), PlaylistEditing::rename | PlaylistEditing::delete_},
        {"no domain", R"({})", false, PlaylistSource::user(), PlaylistEditing::rename | PlaylistEditing::delete_},
    };
    for (const auto& row : cases) {
        // Each row's JSON gets the three required keys through QJsonObject and is serialised
        // again, so rows list only the fields that decide rights.
        QJsonObject fields = QJsonDocument::fromJson(QByteArray(row.json)).object();
        fields.insert(u"item_id"_s, u"p1"_s);
        fields.insert(u"name"_s, u"P"_s);
        fields.insert(u"uri"_s, u"x://playlist/p1"_s);
        const MAPlaylist playlist = MAJSON::parse(QJsonDocument(fields).toJson()).decode<MAPlaylist>();
        const LibraryPlaylist mapped = MAMapping::libraryPlaylist(playlist, row.canReorder);
        EXPECT_EQ(mapped.source, row.source) << row.id;
        EXPECT_EQ(mapped.editing, row.editing) << row.id << " got " << mapped.editing.rawValue;
    }
    // With provider library and no mapping domain, the playlist counts as the user's, and
    // libraryID is the bare item_id 42, not the URI.
    const auto library = MAMapping::libraryPlaylist(
        mappingRecord<MAPlaylist>(R"({"item_id":"42","provider":"library","name":"Mine","uri":"library://playlist/42","owner":"me"})"),
        false);
    EXPECT_EQ(library.libraryID, u"42"_s);
    EXPECT_EQ(library.source, PlaylistSource::user());
    EXPECT_EQ(library.owner, u"me"_s);
    EXPECT_FALSE(library.isEditable);
    EXPECT_FALSE(library.isDynamic);
    EXPECT_EQ(library.id, MediaID(MediaKind::playlist, u"library://playlist/42"_s));
}

TEST(MAMappingRecords, Artist)
{
    // Runs of spaces inside the name collapse and the ends are trimmed, while sort_name is taken
    // as written. The single thumb supplies the artwork.
    const auto artist = MAMapping::libraryArtist(mappingRecord<MAArtist>(
        R"({"item_id":"1","name":"  The  Band ","uri":"library://artist/1","sort_name":"band, the","metadata":{"images":[{"type":"thumb","proxy_id":"pic"}]}})"));
    EXPECT_EQ(artist.id, MediaID(MediaKind::artist, u"library://artist/1"_s));
    EXPECT_EQ(artist.name, u"The Band"_s);
    EXPECT_EQ(artist.sortName, u"band, the"_s);
    ASSERT_TRUE(artist.artwork);
    EXPECT_EQ(artist.artwork->rawValue, u"pic"_s);
    EXPECT_FALSE(artist.isFavorite);
}
