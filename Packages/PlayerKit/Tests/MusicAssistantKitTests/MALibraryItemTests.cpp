// Library item records (artist, album, track, playlist) and search results.
#include "DecodeTable.h"

#include "MusicAssistantKit/Models/MAAlbum.h"
#include "MusicAssistantKit/Models/MAArtist.h"
#include "MusicAssistantKit/Models/MAPlaylist.h"
#include "MusicAssistantKit/Models/MASearchResults.h"
#include "MusicAssistantKit/Models/MATrack.h"

using namespace MusicAssistantKit;
using namespace MusicAssistantKit::Testing;
using namespace Qt::StringLiterals;

namespace {

// Each row decodes its input with the row's decoder, then compares the outcome text to the
// expected text. The outcome is either the record written back or an error with its path.
class LibraryItems : public testing::TestWithParam<DecodeCase> {};

TEST_P(LibraryItems, readAsExpected)
{
    EXPECT_EQ(outcome(GetParam()), QString::fromUtf8(GetParam().expected));
}

// Each decoder is decodeAndWrite for one record type. The track-list decoder makes error paths
// inside arrays start with the element index.
constexpr Decoder artist = decodeAndWrite<MAArtist>;
constexpr Decoder album = decodeAndWrite<MAAlbum>;
constexpr Decoder track = decodeAndWrite<MATrack>;
constexpr Decoder tracks = decodeAndWrite<QList<MATrack>>;
constexpr Decoder playlist = decodeAndWrite<MAPlaylist>;
constexpr Decoder search = decodeAndWrite<MASearchResults>;

#define ITEM(id, kind) R"("item_id":")" id R"(","name":"N)" id R"(","uri":"library://)" kind "/" id R"(")"

// The writer emits keys in its own fixed order whatever the input order, and drops keys it does
// not model, such as bio and radio. Errors carry a dotted path of keys and indexes, which is empty
// at top level. A null optional year reads as absent, while a null required name is a missing
// value. A nested album keeps only a subset of its fields, and absent or null search lists write
// as empty lists.
INSTANTIATE_TEST_SUITE_P(Table, LibraryItems, testing::Values(
    DecodeCase{"artistThreeKeys", artist, "{" ITEM("1", "artist") "}", "{" ITEM("1", "artist") "}"},
    DecodeCase{"artistCommonFieldsInKeyOrder", artist,
               R"({"available":true,"favorite":false,"metadata":{"genres":["a"]},"provider_mappings":[{"item_id":"p"}],"sort_name":"s","media_type":"artist","uri":"u","name":"n","provider":"library","item_id":"1","bio":"ignored"})",
               R"({"item_id":"1","provider":"library","name":"n","uri":"u","media_type":"artist","sort_name":"s","provider_mappings":[{"item_id":"p"}],"metadata":{"genres":["a"]},"favorite":false,"available":true})"},
    DecodeCase{"artistMappingWithoutItemID", artist,
               "{" ITEM("1", "artist") R"(,"provider_mappings":[{"item_id":"a"},{"provider_domain":"x"}]})",
               "error: missing key item_id at provider_mappings.1"},
    DecodeCase{"playlistWithoutURI", playlist, R"({"item_id":"1","name":"n"})", "error: missing key uri at "},
    DecodeCase{"playlistNullName", playlist, R"({"item_id":"1","name":null,"uri":"u"})",
               "error: missing value at name"},
    DecodeCase{"playlistAll", playlist,
               "{" ITEM("1", "playlist") R"(,"supported_mediatypes":["track"],"is_dynamic":false,"is_editable":true,"owner":"me"})",
               "{" ITEM("1", "playlist") R"(,"owner":"me","is_editable":true,"is_dynamic":false,"supported_mediatypes":["track"]})"},
    DecodeCase{"trackDurationInteger", track, "{" ITEM("1", "track") R"(,"duration":215})",
               "{" ITEM("1", "track") R"(,"duration":215})"},
    DecodeCase{"trackDurationFraction", track, "{" ITEM("1", "track") R"(,"duration":215.5})",
               "{" ITEM("1", "track") R"(,"duration":215.5})"},
    DecodeCase{"trackDurationText", track, "{" ITEM("1", "track") R"(,"duration":"215"})",
               "error: type mismatch at duration"},
    DecodeCase{"albumYearText", album, "{" ITEM("1", "album") R"(,"year":"1999"})",
               "error: type mismatch at year"},
    DecodeCase{"albumYearNull", album, "{" ITEM("1", "album") R"(,"year":null})", "{" ITEM("1", "album") "}"},
    DecodeCase{"albumFields", album,
               "{" ITEM("1", "album") R"(,"album_type":"single","artists":[{)" ITEM("2", "artist") R"(}],"year":1999})",
               "{" ITEM("1", "album") R"(,"year":1999,"artists":[{)" ITEM("2", "artist") R"(}],"album_type":"single"})"},
    DecodeCase{"trackWithFullAlbumObject", track,
               "{" ITEM("1", "track") R"(,"album":{)" ITEM("7", "album") R"(,"media_type":"album","sort_name":"s","version":"v","available":true,"year":2001,"metadata":{"images":[{"type":"thumb"}]},"provider_mappings":[{"item_id":"p"}],"album_type":"album","favorite":true}})",
               "{" ITEM("1", "track") R"(,"album":{)" ITEM("7", "album") R"(,"media_type":"album","sort_name":"s","version":"v","available":true,"year":2001}})"},
    DecodeCase{"trackAlbumWithoutURI", track, "{" ITEM("1", "track") R"(,"album":{"item_id":"7","name":"a"}})",
               "error: missing key uri at album"},
    DecodeCase{"trackArrayFailsOnOneAlbum", tracks,
               "[{" ITEM("1", "track") "},{" ITEM("2", "track") R"(,"album":{"item_id":"7","name":"a"}}])",
               "error: missing key uri at 1.album"},
    DecodeCase{"trackArtistEntryNumber", track, "{" ITEM("1", "track") R"(,"artists":[5]})",
               "error: type mismatch at artists.0"},
    DecodeCase{"trackWrittenWithPositionBeforeNumbers", track,
               "{" ITEM("1", "track") R"(,"track_number":2,"disc_number":1,"position":3,"duration":215})",
               "{" ITEM("1", "track") R"(,"duration":215,"position":3,"disc_number":1,"track_number":2})"},
    DecodeCase{"searchEmpty", search, "{}", R"({"artists":[],"albums":[],"tracks":[],"playlists":[]})"},
    DecodeCase{"searchNullTracks", search, R"({"tracks":null})",
               R"({"artists":[],"albums":[],"tracks":[],"playlists":[]})"},
    DecodeCase{"searchIgnoresRadio", search, R"({"tracks":[{)" ITEM("1", "track") R"(}],"radio":[{"x":1}]})",
               R"({"artists":[],"albums":[],"tracks":[{)" ITEM("1", "track") R"(}],"playlists":[]})"},
    DecodeCase{"searchOneBadArtist", search, R"({"artists":[{"item_id":"1","uri":"u"}],"tracks":[]})",
               "error: missing key name at artists.0"},
    DecodeCase{"searchTracksNotArray", search, R"({"tracks":{}})", "error: type mismatch at tracks"}),
    caseName);

// Position is written before disc_number and track_number, the reverse of the order in which the
// fields are assigned here.
TEST(LibraryItemWriting, writesTrackGoldenBytes)
{
    MATrack track;
    track.itemID = u"1"_s;
    track.name = u"n"_s;
    track.uri = u"library://track/1"_s;
    track.duration = 215;
    track.position = 3;
    track.discNumber = 1;
    track.trackNumber = 2;
    QString out;
    track.write(out);
    EXPECT_EQ(out, uR"({"item_id":"1","name":"n","uri":"library://track/1","duration":215,"position":3,"disc_number":1,"track_number":2})"_s);
}

TEST(LibraryItemWriting, writesEmptySearchResultsAsFourEmptyLists)
{
    QString out;
    // Default search results still write all four lists, empty, rather than leaving them out.
    MASearchResults().write(out);
    EXPECT_EQ(out, uR"({"artists":[],"albums":[],"tracks":[],"playlists":[]})"_s);
}

TEST(LibraryItemReading, integralDurationReadsAsDouble)
{
    // An integer in the JSON converts to the double duration field, and a missing album stays
    // empty.
    const MATrack track
        = MAJSON::parse(uR"({"item_id":"1","name":"n","uri":"u","duration":215})"_s).decode<MATrack>();
    EXPECT_EQ(track.duration, 215.0);
    EXPECT_FALSE(track.album);
}

TEST(LibraryItemEquality, absentFlagDiffersFromFalse)
{
    // An absent is_editable and an explicit false must differ in both equality and hash, so
    // optional flags keep that distinction.
    const auto [equal, hashesEqual] = compareDecoded<MAPlaylist>(
        R"({"item_id":"1","name":"n","uri":"u"})",
        R"({"item_id":"1","name":"n","uri":"u","is_editable":false})");
    EXPECT_FALSE(equal);
    EXPECT_FALSE(hashesEqual);
}

TEST(LibraryItemEquality, tracksDifferingOnlyInPositionDiffer)
{
    // Position takes part in equality, so the same track at two playlist positions gives two
    // unequal values.
    EXPECT_FALSE((compareDecoded<MATrack>(R"({"item_id":"1","name":"n","uri":"u","position":1})",
                                          R"({"item_id":"1","name":"n","uri":"u","position":2})")
                      .first));
}

} // namespace
