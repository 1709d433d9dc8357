// Status notices, track information rows and the progressive preroll.
#include "AudioCore/Import/LocalImport.h"
#include "AudioCore/PlaybackFailure.h"
#include "AudioCore/PlaybackState.h"
#include "AudioCore/Progressive/ProgressiveReadPolicy.h"
#include "AudioCore/StatusNotice.h"
#include "AudioCore/TrackInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace AudioCore;
using namespace std::chrono_literals;

namespace {

// A fixed time point, 100 s after the clock's epoch, so shownAt and expiry can be compared
// exactly.
const StatusNotice::Clock::time_point shownAt = StatusNotice::Clock::time_point(100s);

Track titled(const QString& title)
{
    Track track;
    track.id = QUuid::createUuid();
    track.title = title;
    return track;
}

// Builds a LocalImport from counts alone; SkippedFiles checks only the numbers in the text.
LocalImport importOf(int tracks, int skipped)
{
    LocalImport result;
    for (int i = 0; i < tracks; ++i)
        result.tracks.append(titled("t"));
    for (int i = 0; i < skipped; ++i)
        result.skipped.append(SkippedFile{"/x.txt", "not audio"});
    return result;
}

TEST(StatusNotice, SkippedFiles)
{
    const struct {
        int skipped;
        int imported;
        const char* text;
    } rows[] = {
        {1, 0, "Skipped 1 file"},
        {3, 0, "Skipped 3 files"},
        {1, 4, "Skipped 1 of 5 files"},
        {2, 1, "Skipped 2 of 3 files"},
        {1, 1, "Skipped 1 of 2 files"},
        {1500, 0, "Skipped 1500 files"},
    };
    // Only skipped files give "Skipped N file(s)"; once something was imported the total is added:
    // 1 skipped and 4 imported gives "Skipped 1 of 5 files".
    for (const auto& row : rows) {
        const auto notice = StatusNotice::skipped(importOf(row.imported, row.skipped), shownAt);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text, row.text);
        EXPECT_EQ(notice->shownAt, shownAt);
    }
    // With nothing skipped there is no notice, even when nothing was imported either.
    EXPECT_EQ(StatusNotice::skipped(importOf(3, 0), shownAt), std::nullopt);
    EXPECT_EQ(StatusNotice::skipped(importOf(0, 0), shownAt), std::nullopt);
}

// The detail says which files and why: each by its file name with the import's reason, up to
// three; more than three end with how many more the log holds.
TEST(StatusNotice, SkippedFilesNameTheFilesAndWhy)
{
    const QList<SkippedFile> files{{"/music/cover.jpg", "not an audio file"},
                                   {"/music/Live/set.m3u", "could not read playlist"},
                                   {"/music/gone.flac", "file not found"},
                                   {"/music/a.txt", "not an audio file"},
                                   {"/music/b.txt", "not an audio file"}};
    const struct {
        int skipped;
        const char* detail;
    } rows[] = {
        {1, "cover.jpg: not an audio file"},
        {3, "cover.jpg: not an audio file, set.m3u: could not read playlist, gone.flac: file not found"},
        {4, "cover.jpg: not an audio file, set.m3u: could not read playlist, gone.flac: file not found, "
            "and 1 more: see the log (journalctl)"},
        {5, "cover.jpg: not an audio file, set.m3u: could not read playlist, gone.flac: file not found, "
            "and 2 more: see the log (journalctl)"},
    };
    // Each file shows only its file name, not its folder; past three, the rest are counted, so 5
    // skipped ends with "and 2 more".
    for (const auto& row : rows) {
        LocalImport result = importOf(1, 0);
        // Takes the first row.skipped entries of files, in order.
        result.skipped = files.first(row.skipped);
        const auto notice = StatusNotice::skipped(result, shownAt);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->detail, row.detail) << row.skipped;
    }
}

TEST(StatusNotice, SkinAndPlaybackFailures)
{
    EXPECT_EQ(StatusNotice::skinFailed("Base", "Unreadable archive: Not a zip archive", shownAt),
              (StatusNotice{"Could not load Base", "Unreadable archive: Not a zip archive", shownAt}));

    const struct {
        std::optional<Track> track;
        int count;
        bool skipped;
        const char* text;
    } rows[] = {
        {titled("Song"), 2, false, "Could not play 2 tracks"},
        {titled("Song"), 2, true, "Could not play Song"},
        {titled("Song"), 1, false, "Could not play Song"},
        {std::nullopt, 1, true, "Could not play this track"},
        {titled(""), 1, false, "Could not play "},
    };
    // More than one failed track, not skipped, gives the count; a skipped failure or a single one
    // gives the title; with no track it says "this track", and an empty title is used as it is.
    for (const auto& row : rows) {
        const StatusNotice notice = StatusNotice::playbackFailed(
            PlaybackFailure{row.track, "This file could not be found.", row.count, row.skipped}, shownAt);
        EXPECT_EQ(notice.text, row.text);
        EXPECT_EQ(notice.detail, "This file could not be found.");
    }
}

TEST(StatusNotice, ActiveForThreeSeconds)
{
    const StatusNotice notice = StatusNotice::skinFailed("x", "broken", shownAt);
    // Active over [shownAt, shownAt + 3 s): 2999 ms is still active, exactly 3 s is not.
    EXPECT_TRUE(notice.isActive(shownAt));
    EXPECT_TRUE(notice.isActive(shownAt + 2999ms));
    EXPECT_FALSE(notice.isActive(shownAt + 3s));
    EXPECT_FALSE(notice.isActive(shownAt + 4s));
    EXPECT_EQ(notice.expiresAt(), shownAt + 3s);
    // Notices that differ only in shownAt compare unequal.
    EXPECT_NE(notice, StatusNotice::skinFailed("x", "broken", shownAt + 1ms));
}

TEST(TrackInfo, RowsFromATrack)
{
    Track track = titled("Song");
    track.duration = 7322.5;
    track.sampleRate = 44100;
    track.channels = 1;
    track.bitrate = 0;
    track.source = Track::Source::file("/music/Song.flac");

    // With no playback format the rows come from the track: missing artist and album show a dash,
    // 7322.5 s shows as 2:02:02, the format comes from the file extension, and a bitrate of 0 is
    // still shown.
    const QList<TrackInfo::Row> rows = TrackInfo::fromTrack(track, std::nullopt).rows();
    const QList<TrackInfo::Row> expected = {
        {"Title", "Song"},  {"Artist", "\u2014"},  {"Album", "\u2014"},        {"Duration", "2:02:02"},
        {"Format", "FLAC"}, {"Bitrate", "0 kbps"}, {"Sample rate", "44.1 kHz"}, {"Channels", "Mono"},
    };
    EXPECT_EQ(rows, expected);

    // A playback format replaces the track's sample rate and channels (rows 6 and 7).
    const TrackInfo playing = TrackInfo::fromTrack(track, PlaybackFormat{48000, 2});
    EXPECT_EQ(playing.rows()[6].value, "48 kHz");
    EXPECT_EQ(playing.rows()[7].value, "Stereo");

    track.source = Track::Source::file("/music/NoExtension");
    // A path with no extension gives no format.
    EXPECT_EQ(TrackInfo::fromTrack(track, std::nullopt).format, std::nullopt);
}

TEST(TrackInfo, AbsentAndEmptyValuesShowADash)
{
    // All seven text and optional fields are empty or absent and channels is 6; each of the first
    // seven rows shows a dash.
    const TrackInfo info{"", "", QString(), std::nullopt, QString(), std::nullopt, std::nullopt, 6};
    const QList<TrackInfo::Row> rows = info.rows();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rows[i].value, "\u2014") << rows[i].label.toStdString();
    EXPECT_EQ(rows[7].value, "6 channels");

    TrackInfo none = info;
    none.channels = 0;
    // A channel count of 0 is still written out, not replaced by a dash.
    EXPECT_EQ(none.rows()[7].value, "0 channels");
}

TEST(TrackInfo, DurationTexts)
{
    const struct {
        double seconds;
        const char* text;
    } rows[] = {
        {-5, "0:00"},       {0, "0:00"},          {59.9, "0:59"},
        {3599.99, "59:59"}, {3600, "1:00:00"},    {7322.5, "2:02:02"},
        {-1e300, "0:00"},   {std::nan(""), "\u2014"}, {INFINITY, "\u2014"},
        {1e19, "\u2014"},   {9.2e18, "2555555555555555:33:20"},
    };
    // Seconds are cut, not rounded (59.9 → 0:59, 3599.99 → 59:59); negatives give 0:00; NaN,
    // infinity and 1e19 give a dash, while 9.2e18, just below the largest signed 64-bit integer,
    // is still formatted: 2555555555555555 h with 2000 s, or 33:20, left over.
    for (const auto& row : rows)
        EXPECT_EQ(TrackInfo::durationText(row.seconds), row.text) << row.seconds;
}

TEST(TrackInfo, RateTexts)
{
    const struct {
        double hertz;
        const char* text;
    } rows[] = {
        {44100, "44.1 kHz"}, {48000, "48 kHz"}, {96000, "96 kHz"}, {22050, "22.1 kHz"},
        {11025, "11 kHz"},   {47999, "48 kHz"}, {8000, "8 kHz"},   {std::nan(""), "\u2014"},
    };
    // Kilohertz to one decimal with a trailing ".0" dropped: 22050 → 22.1, 11025 → 11, 47999 → 48;
    // NaN gives a dash.
    for (const auto& row : rows)
        EXPECT_EQ(TrackInfo::rateText(row.hertz), row.text) << row.hertz;
}

TEST(ProgressiveReadPolicy, Preroll)
{
    const ProgressiveReadPolicy policy;
    // Unknown bitrate gives 262'144 bytes; 1411 gives 1411 × 250 = 352'750, two seconds at 1411
    // kbit/s; a 100'000-byte total caps it at 100'000.
    EXPECT_EQ(policy.prerollBytes(std::nullopt, 10'000'000), 262'144);
    EXPECT_EQ(policy.prerollBytes(1411, 10'000'000), 352'750);
    EXPECT_EQ(policy.prerollBytes(1411, 100'000), 100'000);
    EXPECT_EQ(policy.waitWindowBytes, 4'194'304);
    EXPECT_EQ(policy.maxSideFetchBytes, 8'388'608);
    EXPECT_EQ(policy.sideFetchGranularity, 65'536);
}

} // namespace
