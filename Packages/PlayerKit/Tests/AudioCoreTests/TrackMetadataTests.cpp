// Reading one file into a track over generated, TagLib-tagged files (WAV INFO chunks and an AIFF
// file built here), and the pure rules behind it: the playlist hint and the bit rate.
#include "AudioCore/Import/AudioFileError.h"
#include "AudioCore/Import/LocalTrackLoader.h"
#include "AudioCore/Import/TrackTagReader.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "AudioCoreTestSupport/TestTags.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <taglib/wavfile.h>

#include <cmath>

using namespace AudioCore;
using AudioCoreTestSupport::TestAudioFormat;
using AudioCoreTestSupport::TestTags;
using Hint = LocalTrackLoader::PlaylistHint;
using Fields = LocalTrackLoader::HintedFields;

namespace {

// 44100 frames at 44100 Hz make exactly one second, so the durations read below compare with 1.0.
TestAudioFormat oneSecond()
{
    TestAudioFormat format;
    format.sampleRate = 44100;
    format.channels = 2;
    format.frames = 44100;
    format.content = TestAudioFormat::Content::sine;
    return format;
}

class TrackMetadata : public testing::Test {
protected:
    // Writes a one-second FLAC file into the fixture's folder and tags it. It uses EXPECT rather
    // than ASSERT because gtest's fatal assertions only work in void functions, so a failed tag
    // write still returns the path.
    QString flac(const QString& name, const TestTags& tags) const
    {
        const QString path = AudioCoreTestSupport::writeFlac(folder.path(), name, oneSecond());
        EXPECT_TRUE(AudioCoreTestSupport::writeTags(path, tags));
        return path;
    }

    // gtest builds a new fixture for each test, so each test writes into its own folder.
    TestSupport::TemporaryFolder folder;
};

TEST_F(TrackMetadata, TaggedFlac)
{
    // TestTags fields run title, artist, album, track number, disc number, as the number tests
    // below show.
    const QString path = flac("song.flac", {"Title", "Artist", "Album", "3/12", "2"});

    const Track track = LocalTrackLoader::loadTrack(path);

    EXPECT_EQ(track.title, "Title");
    EXPECT_EQ(track.artist, "Artist");
    EXPECT_EQ(track.album, std::optional<QString>("Album"));
    EXPECT_DOUBLE_EQ(track.duration, 1.0);
    ASSERT_TRUE(track.bitrate.has_value());
    EXPECT_GT(*track.bitrate, 0);
    EXPECT_EQ(track.sampleRate, std::optional<double>(44100));
    EXPECT_EQ(track.channels, std::optional<int>(2));
    EXPECT_EQ(track.source, Track::Source::file(path));
    // Each load makes a new id, so loading the same path twice gives two different ids.
    EXPECT_NE(LocalTrackLoader::loadTrack(path).id, track.id);
}

TEST_F(TrackMetadata, MissingAndBlankTagsFallBack)
{
    // With no tags the title falls back to the file name without its extension, the artist to an
    // empty string and the album to none.
    const Track untagged = LocalTrackLoader::loadTrack(flac("track01.flac", {}));
    EXPECT_EQ(untagged.title, "track01");
    EXPECT_EQ(untagged.artist, "");
    EXPECT_EQ(untagged.album, std::nullopt);

    // Tags holding only whitespace count as missing and take the same fallbacks.
    const Track blank = LocalTrackLoader::loadTrack(flac("blank.flac", {" \t ", "  ", "\n", {}, {}}));
    EXPECT_EQ(blank.title, "blank");
    EXPECT_EQ(blank.artist, "");
    EXPECT_EQ(blank.album, std::nullopt);

    // An artist tag without a title: the hint gives the title, the tag the artist.
    const Track artistOnly = LocalTrackLoader::loadTrack(flac("artist.flac", {{}, "Tagged", {}, {}, {}}),
                                                         Hint{QStringLiteral("Listed - Name"), 99});
    // The hint "Listed - Name" splits at " - " into artist and title. Only the title half is used,
    // because the tag supplies the artist, and the hint's 99-second duration loses to the measured
    // 1.0.
    EXPECT_EQ(artistOnly.title, "Name");
    EXPECT_EQ(artistOnly.artist, "Tagged");
    EXPECT_DOUBLE_EQ(artistOnly.duration, 1.0); // the measured length wins

    // A title tag wins over the hint.
    const Track titled = LocalTrackLoader::loadTrack(flac("titled.flac", {"Own", {}, {}, {}, {}}),
                                                     Hint{QStringLiteral("Listed - Name"), std::nullopt});
    // With a title tag present the hint is not split at all, so its "Listed" half does not become
    // the artist.
    EXPECT_EQ(titled.title, "Own");
    EXPECT_EQ(titled.artist, "");
}

TEST_F(TrackMetadata, WavWithoutTagsAndFlacWithoutExtension)
{
    const Track wav = LocalTrackLoader::loadTrack(AudioCoreTestSupport::writeWav(folder.path(), "plain.wav", oneSecond()));
    EXPECT_EQ(wav.title, "plain");
    EXPECT_DOUBLE_EQ(wav.duration, 1.0);
    // 1411 kbit/s is 44100 frames × 2 channels × 16 bits / 1000, down from 1411.2.
    EXPECT_EQ(wav.bitrate, std::optional<int>(1411));

    const QString bare = AudioCoreTestSupport::writeFlac(folder.path(), "bare", oneSecond());
    // A file with no extension is still taken as audio and read, and its name becomes the title.
    EXPECT_TRUE(LocalTrackLoader::isAudio(bare));
    const Track track = LocalTrackLoader::loadTrack(bare);
    EXPECT_EQ(track.title, "bare");
    EXPECT_EQ(track.sampleRate, std::optional<double>(44100));
}

TEST_F(TrackMetadata, OnlyTheReaderCanFailTheRead)
{
    QByteArray noise(4096, '\0');
    // A fixed seed keeps the noise the same on every run.
    QRandomGenerator random(7);
    for (char& c : noise)
        c = char(random.bounded(256));
    // Random bytes under an .mp3 name must make loadTrack throw AudioFileError with a description,
    // and so must a path that does not exist.
    const QString path = folder.write("noise.mp3", noise);
    try {
        LocalTrackLoader::loadTrack(path);
        FAIL() << "noise was read";
    } catch (const AudioFileError& error) {
        EXPECT_FALSE(error.description().isEmpty());
    }
    EXPECT_THROW(LocalTrackLoader::loadTrack(folder.filePath("missing.flac")), AudioFileError);
}

TEST_F(TrackMetadata, TrackAndDiscNumbersComeBackAsText)
{
    // Track and disc numbers come back as the tag's text, so "3/12" keeps its total instead of
    // being parsed.
    const TrackTags numbered = TrackTagReader::read(flac("n.flac", {{}, {}, {}, "3/12", "2"}));
    EXPECT_EQ(numbered.trackNumber, std::optional<QString>("3/12"));
    EXPECT_EQ(numbered.discNumber, std::optional<QString>("2"));

    const QString mp3 = folder.write("id3.mp3", AudioCoreTestSupport::mp3Bytes(40));
    // The ID3 track number keeps its leading zero, and an unset disc stays none.
    ASSERT_TRUE(AudioCoreTestSupport::writeTags(mp3, {"Song", {}, {}, "03", {}}));
    const TrackTags id3 = TrackTagReader::read(mp3);
    EXPECT_EQ(id3.title, "Song");
    EXPECT_EQ(id3.trackNumber, std::optional<QString>("03"));
    EXPECT_EQ(id3.discNumber, std::nullopt);
    EXPECT_EQ(LocalTrackLoader::loadTrack(mp3).title, "Song");

    // An untagged file gives none for both numbers.
    const TrackTags none = TrackTagReader::read(flac("none.flac", {}));
    EXPECT_EQ(none.trackNumber, std::nullopt);
    EXPECT_EQ(none.discNumber, std::nullopt);
}

TEST_F(TrackMetadata, LoadTrackWithNumbersIsLoadTrackPlusTheNumberTexts)
{
    const QString path = flac("numbered.flac", {"Title", "Artist", "Album", "3/12", "2"});

    const LocalTrackLoader::LoadedTrack loaded = LocalTrackLoader::loadTrackWithNumbers(path);
    Track plain = LocalTrackLoader::loadTrack(path);
    // Ids differ on every load, so the plain load's id is copied over before the whole tracks are
    // compared.
    plain.id = loaded.track.id;

    EXPECT_EQ(loaded.track, plain);
    EXPECT_EQ(loaded.trackNumber, std::optional<QString>("3/12"));
    EXPECT_EQ(loaded.discNumber, std::optional<QString>("2"));
    // The numbered load fails the same way loadTrack does on a missing file.
    EXPECT_THROW(LocalTrackLoader::loadTrackWithNumbers(folder.filePath("missing.flac")), AudioFileError);
}

// An ID3v2 tag whose basic fields are all empty still gives its numbers: they come from the
// tag's own map.
TEST_F(TrackMetadata, AnID3v2TagHoldingOnlyTheDiscGivesTheDisc)
{
    const QString wav = AudioCoreTestSupport::writeWav(folder.path(), "disc.wav", oneSecond());
    // The WAV and the MP3 both carry only a disc number in their ID3v2 tags.
    ASSERT_TRUE(AudioCoreTestSupport::writeTags(wav, {{}, {}, {}, {}, "2/2"}));
    const QString mp3 = folder.write("disc.mp3", AudioCoreTestSupport::mp3Bytes(40));
    ASSERT_TRUE(AudioCoreTestSupport::writeTags(mp3, {{}, {}, {}, {}, "2/2"}));

    for (const QString& path : {wav, mp3}) {
        const TrackTags tags = TrackTagReader::read(path);
        EXPECT_EQ(tags.trackNumber, std::nullopt) << path.toStdString();
        EXPECT_EQ(tags.discNumber, std::optional<QString>("2/2")) << path.toStdString();
    }
}

// A WAV file's tags where most tools write them, in its RIFF INFO chunk, fill what its ID3v2 chunk
// leaves blank (the track from "IPRT", else "ITRK"); an AIFF file's tags are its ID3 chunk.
TEST_F(TrackMetadata, WavInfoAndAiffID3ChunksGiveTheTags)
{
    // One second of a WAV file with the INFO fields and, where given, ID3v2 fields.
    const auto wav = [this](const char* name, const QList<std::pair<const char*, const char*>>& info,
                            const TestTags& id3 = {}) {
        const QString path = AudioCoreTestSupport::writeWav(folder.path(), name, oneSecond());
        // ID3v2 fields are written only when a title or a track number is given, so INFO-only
        // cases have no ID3v2 tag.
        if (id3.title || id3.trackNumber) {
            EXPECT_TRUE(AudioCoreTestSupport::writeTags(path, id3));
        }
        TagLib::RIFF::WAV::File file(QFile::encodeName(path).constData());
        for (const auto& [field, text] : info)
            file.InfoTag()->setFieldText(field, TagLib::String(text, TagLib::String::UTF8));
        // AllTags with StripNone saves the INFO chunk while keeping any ID3v2 chunk written above.
        EXPECT_TRUE(file.save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone));
        return path;
    };
    // An AIFF file of 16-bit mono silence whose ID3 chunk holds the tags.
    const auto aiff = [this](const char* name, const TestTags& tags) {
        QByteArray common;
        QDataStream commonData(&common, QIODevice::WriteOnly);
        // COMM body: 1 channel, 4410 frames, 16 bits per sample, all big-endian as AIFF requires,
        // since QDataStream writes big-endian by default.
        commonData << quint16(1) << quint32(4410) << quint16(16);
        common.append(QByteArray::fromHex("400EAC44000000000000")); // 44100 as an 80-bit float
        // SSND body: an 8-byte offset and block size, both zero, then 2 bytes for each of the 4410
        // silent frames.
        QByteArray sound(8 + 2 * 4410, '\0');
        QByteArray form("AIFF");
        QDataStream formData(&form, QIODevice::Append);
        formData.writeRawData("COMM", 4);
        formData << quint32(common.size());
        formData.writeRawData(common.constData(), int(common.size()));
        formData.writeRawData("SSND", 4);
        formData << quint32(sound.size());
        formData.writeRawData(sound.constData(), int(sound.size()));
        QByteArray bytes("FORM");
        // The FORM size counts everything after it: the "AIFF" type and both chunks.
        QDataStream(&bytes, QIODevice::Append) << quint32(form.size());
        const QString path = folder.write(name, bytes + form);
        // Tags are added once the file exists, as its ID3 chunk.
        EXPECT_TRUE(AudioCoreTestSupport::writeTags(path, tags));
        return path;
    };

    struct FormatTagsCase {
        const char* id;
        QString path;
        TrackTags expected;
    };
    // Builds the expected tags from UTF-8 text; the disc number is left unset and is not compared
    // below.
    const auto tags = [](const char* title, const char* artist, const char* album, const char* track) {
        TrackTags expected;
        expected.title = QString::fromUtf8(title);
        expected.artist = QString::fromUtf8(artist);
        expected.album = QString::fromUtf8(album);
        expected.trackNumber = QString::fromUtf8(track);
        return expected;
    };
    // INFO maps INAM, IART and IPRD to title, artist and album, and IPRT to the track; ITRK gives
    // the track when IPRT is absent. In the case with both tags, the ID3v2 title and track win
    // over INFO's, while INFO's artist fills the blank ID3v2 artist.
    const FormatTagsCase cases[] = {
        {"wavInfo",
         wav("info.wav", {{"INAM", "Info Title"}, {"IART", "Info Artist"}, {"IPRD", "Info Album"}, {"IPRT", "3"}}),
         tags("Info Title", "Info Artist", "Info Album", "3")},
        {"wavInfoITRK", wav("itrk.wav", {{"INAM", "Numbered"}, {"ITRK", "7/12"}}), tags("Numbered", "", "", "7/12")},
        {"wavID3v2BeforeInfo",
         wav("both.wav", {{"INAM", "Info Title"}, {"IART", "Info Artist"}, {"IPRT", "3"}},
             {"ID3 Title", {}, {}, "5", {}}),
         tags("ID3 Title", "Info Artist", "", "5")},
        {"aiffID3Chunk", aiff("chunk.aiff", {"AIFF Title", "AIFF Artist", "AIFF Album", "4", {}}),
         tags("AIFF Title", "AIFF Artist", "AIFF Album", "4")},
    };
    for (const FormatTagsCase& c : cases) {
        SCOPED_TRACE(c.id);
        const TrackTags read = TrackTagReader::read(c.path);
        // Each file must open, whatever its tags.
        EXPECT_TRUE(read.opened);
        EXPECT_EQ(read.title, c.expected.title);
        EXPECT_EQ(read.artist, c.expected.artist);
        EXPECT_EQ(read.album, c.expected.album);
        EXPECT_EQ(read.trackNumber, c.expected.trackNumber);
    }

    // What the player shows of the INFO-tagged WAV file.
    const Track track = LocalTrackLoader::loadTrack(cases[0].path);
    // The INFO fields reach the loaded track as well.
    EXPECT_EQ(track.title, "Info Title");
    EXPECT_EQ(track.artist, "Info Artist");
    EXPECT_EQ(track.album, std::optional<QString>("Info Album"));
}

// --- Pure rules -------------------------------------------------------------------------------

struct HintCase {
    const char* id;
    std::optional<Hint> hint;
    std::optional<QString> title;
    std::optional<QString> artist;
    double duration;
    Fields expected;
};

// Runs applyingPlaylistHint on each case and compares the title, artist and duration it returns.
class HintRule : public testing::TestWithParam<HintCase> {};

TEST_P(HintRule, FillsGapsOnly)
{
    const HintCase& c = GetParam();
    EXPECT_EQ(LocalTrackLoader::applyingPlaylistHint(c.hint, c.title, c.artist, c.duration), c.expected);
}

// Shorthand for a hint with a title and, by default, no duration.
Hint hint(const char* title, std::optional<int64_t> duration = {})
{
    return Hint{QString::fromUtf8(title), duration};
}

// Shared empty value for the optional text fields of the cases.
const std::optional<QString> none;

// A hint title is trimmed, then split at the first " - " into artist and title. When trimming
// removes a side, as " - Name" becoming "- Name", no separator is left and the whole text becomes
// the title with no artist. A tag title stops the split, a tag artist takes the artist's place,
// and a blank hint gives nothing. The hint's duration replaces a measured one only when that is
// zero, NaN or infinite and the hint's own is positive. Test names come from the ids.
INSTANTIATE_TEST_SUITE_P(
    Cases, HintRule,
    testing::Values(
        HintCase{"splitsArtistAndTitle", hint("Artist - Title"), none, none, 10, {"Title", "Artist", 10}},
        HintCase{"firstSeparatorOnly", hint("A - B - C"), none, none, 10, {"B - C", "A", 10}},
        HintCase{"leadingSeparatorIsTrimmedAway", hint(" - Name"), none, none, 10, {"- Name", none, 10}},
        HintCase{"emptySideKeepsWholeText", hint("Name - "), none, none, 10, {"Name -", none, 10}},
        HintCase{"blankHintTitle", hint(" \t "), none, QString("X"), 10, {none, "X", 10}},
        HintCase{"tagTitleWins", hint("A - B", 5), QString("Own"), none, 0, {"Own", none, 5}},
        HintCase{"tagArtistWins", hint("A - B"), none, QString("Tag"), 10, {"B", "Tag", 10}},
        HintCase{"durationFillsZero", hint("x", 215), none, none, 0, {"x", none, 215}},
        HintCase{"durationFillsNaN", Hint{none, 215}, none, none, std::nan(""), {none, none, 215}},
        HintCase{"durationFillsInfinity", Hint{none, 215}, none, none, INFINITY, {none, none, 215}},
        HintCase{"measuredDurationWins", Hint{none, 215}, none, none, 200.5, {none, none, 200.5}},
        HintCase{"zeroHintDurationUnused", Hint{none, 0}, none, none, 0, {none, none, 0}},
        HintCase{"negativeHintDurationUnused", Hint{none, -4}, none, none, -1, {none, none, -1}},
        HintCase{"noHint", std::nullopt, none, QString("A"), 3, {none, "A", 3}}),
    [](const auto& info) { return std::string(info.param.id); });

struct BitrateCase {
    // Rate in bit/s as reported, duration in seconds, and file size in bytes.
    std::optional<double> rate;
    double duration;
    std::optional<int64_t> size;
    std::optional<int> expected;
};

TEST(BitrateRule, FromRateElseSizeElseNone)
{
    // A usable rate is converted to kbit/s and rounded: 127,500 becomes 127.5, then 128. A
    // missing, zero, NaN or infinite rate falls back to size × 8 / duration: 4,000,000 × 8 / 100 s
    // = 320,000 bit/s = 320. No duration, no size, or a result too large for an int (1e300 bit/s,
    // or 4 MB over 1e-300 s) gives none instead of a fallback.
    const BitrateCase cases[] = {
        {320000, 100, 1, 320},
        {127500, 100, 1, 128},
        {std::nullopt, 100, 4000000, 320},
        {0, 100, 4000000, 320},
        {std::nan(""), 100, 4000000, 320},
        {INFINITY, 100, 4000000, 320},
        {std::nullopt, 0, 4000000, std::nullopt},
        {std::nullopt, 100, std::nullopt, std::nullopt},
        {1e300, 100, 1, std::nullopt},
        {std::nullopt, 1e-300, 4000000, std::nullopt},
    };
    for (const BitrateCase& c : cases)
        EXPECT_EQ(LocalTrackLoader::bitrate(c.rate, c.duration, c.size), c.expected)
            << (c.rate ? *c.rate : -1) << " " << c.duration;
}

} // namespace
