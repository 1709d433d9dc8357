// Tracks from audio file headers, the error texts of the engine and the local resolver.
#include "AudioCore/AudioCoreError.h"
#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/Track.h"
#include "AudioCore/TrackResolver.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace AudioCore;
using AudioCoreTestSupport::TestAudioFormat;

namespace {

// id names the generated test instance, flac chooses writeFlac over writeWav, and title is the
// title expected from fileName.
struct HeaderCase {
    const char* id;
    const char* fileName;
    bool flac;
    TestAudioFormat format;
    const char* title;
};

class TrackFromFile : public testing::TestWithParam<HeaderCase> {};

TEST_P(TrackFromFile, ReadsTheHeaderOnly)
{
    const HeaderCase& c = GetParam();
    TestSupport::TemporaryFolder folder;
    const QString path = c.flac ? AudioCoreTestSupport::writeFlac(folder.path(), c.fileName, c.format)
                                : AudioCoreTestSupport::writeWav(folder.path(), c.fileName, c.format);

    const Track track = Track::file(path);

    EXPECT_EQ(track.title, QString::fromUtf8(c.title));
    // Example: the flac24 case has 48000 frames at 96000 Hz, so the expected duration is 0.5
    // seconds.
    EXPECT_DOUBLE_EQ(track.duration, double(c.format.frames) / c.format.sampleRate);
    EXPECT_EQ(track.sampleRate, std::optional<double>(c.format.sampleRate));
    EXPECT_EQ(track.channels, std::optional<int>(c.format.channels));
    EXPECT_EQ(track.artist, QString());
    EXPECT_EQ(track.album, std::nullopt);
    EXPECT_EQ(track.bitrate, std::nullopt);
    // Track::Source::file cleans the path (see SourceHoldsTheCleanedAbsolutePath), so both sides
    // are compared in cleaned form.
    EXPECT_EQ(track.source, Track::Source::file(path));
    EXPECT_FALSE(track.id.isNull());
}

// Fields not set here keep TestAudioFormat's defaults.
TestAudioFormat format(int rate, int channels, qint64 frames, TestAudioFormat::Encoding encoding)
{
    TestAudioFormat s;
    s.sampleRate = rate;
    s.channels = channels;
    s.frames = frames;
    s.encoding = encoding;
    return s;
}

// The name generator returns each case's id, so ids must be unique within the suite. The title
// drops only the last extension ("Song.Name.flac" becomes "Song.Name") and keeps a name without
// one whole. The wavEmpty case, with 0 frames, expects a duration of 0.
INSTANTIATE_TEST_SUITE_P(
    Files, TrackFromFile,
    testing::Values(
        HeaderCase{"flacTwoDots", "Song.Name.flac", true,
                   format(44100, 2, 44100, TestAudioFormat::Encoding::pcm16), "Song.Name"},
        HeaderCase{"flac24", "Hi Res.flac", true,
                   format(96000, 2, 48000, TestAudioFormat::Encoding::pcm24), "Hi Res"},
        HeaderCase{"wav16Mono", "mono.wav", false,
                   format(22050, 1, 11025, TestAudioFormat::Encoding::pcm16), "mono"},
        HeaderCase{"wav24Six", "six.wav", false,
                   format(48000, 6, 4800, TestAudioFormat::Encoding::pcm24), "six"},
        HeaderCase{"wavFloat", "float.wav", false,
                   format(44100, 2, 1000, TestAudioFormat::Encoding::float32), "float"},
        HeaderCase{"wavEmpty", "empty.wav", false,
                   format(44100, 2, 0, TestAudioFormat::Encoding::pcm16), "empty"},
        HeaderCase{"noExtension", "NoExtension", false,
                   format(8000, 1, 800, TestAudioFormat::Encoding::pcm16), "NoExtension"}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.id); });

TEST(Track, EachReadGivesANewEntry)
{
    TestSupport::TemporaryFolder folder;
    const QString path = AudioCoreTestSupport::writeWav(folder.path(), "a.wav", TestAudioFormat{});

    const Track first = Track::file(path);
    const Track second = Track::file(path);

    EXPECT_NE(first.id, second.id);
    // Because equality covers the id (see EqualityCoversEveryField), tracks with different ids are
    // never equal.
    EXPECT_NE(first, second);
}

TEST(Track, EqualityCoversEveryField)
{
    const Track track = Track::fromHeader("/music/a.flac", AudioFileHeader{44100, 2, 441000});
    Track renamed = track;
    renamed.title = "Other";

    // A copy equals its original and hashes alike.
    EXPECT_EQ(track, Track(track));
    EXPECT_EQ(qHash(track), qHash(Track(track)));
    // Changing only the title breaks equality while the id stays the same, so equality does not
    // rest on the id alone.
    EXPECT_NE(renamed, track);
    EXPECT_EQ(renamed.id, track.id);
}

TEST(Track, RateZeroGivesNoDurationButAPresentRate)
{
    // A zero sample rate yields a duration of 0 instead of a division by zero, and the rate is
    // kept as a present 0 rather than nullopt.
    const Track track = Track::fromHeader("/music/odd.wav", AudioFileHeader{0, 2, 1000});

    EXPECT_EQ(track.duration, 0.0);
    EXPECT_EQ(track.sampleRate, std::optional<double>(0.0));
    EXPECT_EQ(track.channels, std::optional<int>(2));
}

TEST(Track, SourceHoldsTheCleanedAbsolutePath)
{
    // Removes "." and ".." segments and doubled slashes: "/music/./a/../b.flac" becomes
    // "/music/b.flac".
    EXPECT_EQ(Track::Source::file("/music/./a/../b.flac").filePath, "/music/b.flac");
    EXPECT_EQ(Track::Source::file("/music/b.flac"), Track::Source::file("/music//b.flac"));
}

TEST(AudioCoreError, DescriptionsAndScope)
{
    const Support::PlainError busy("Busy");
    struct Row {
        AudioCoreError error;
        QString text;
        bool wholeSource;
    };
    // Of these rows, only unresolvableSource is limited to a single track (wholeSource false).
    const Row rows[] = {
        {AudioCoreError::engineStart(busy), "Could not start the audio engine: Busy", true},
        {AudioCoreError::unresolvableSource(Track::Source::file("/a.mp3")),
         "This track is not available as a local file.", false},
        {AudioCoreError::outputDevice(busy), "Could not switch the audio output device: Busy", true},
        {AudioCoreError::unsupportedStreamFormat(), "The stream's audio format is not supported.",
         true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.error.description(), row.text);
        EXPECT_EQ(row.error.affectsWholeSource(), row.wholeSource) << row.text.toStdString();
        // Asks again through the SourceScopedError base reference, which must give the same answer
        // as the derived type.
        const SourceScopedError& scoped = row.error;
        EXPECT_EQ(scoped.affectsWholeSource(), row.wholeSource);
    }
}

TEST(FileTrackResolver, AnswersThePathWithoutLookingAtTheFile)
{
    TestSupport::TemporaryFolder folder;
    const QString path = AudioCoreTestSupport::writeWav(folder.path(), "gone.wav", TestAudioFormat{});
    const Track track = Track::file(path);
    // The file is deleted before resolving, yet both calls still return its path, so neither
    // checks that the file exists.
    QFile::remove(path);

    FileTrackResolver resolver;
    EXPECT_EQ(TestSupport::runTask(resolver.resolve(track)), ResolvedAudio::file(path));
    EXPECT_EQ(TestSupport::runTask(resolver.localURL(track)), path);
}

TEST(TrackResolver, DefaultResolveWrapsTheLocalFile)
{
    // Fixed overrides only localURL, so resolve here is the base class's default, which wraps that
    // path as ResolvedAudio::file.
    struct Fixed : TrackResolver {
        QCoro::Task<QString> localURL(Track) override { co_return QStringLiteral("/x/y.mp3"); }
    };
    struct Failing : TrackResolver {
        QCoro::Task<QString> localURL(Track track) override
        {
            throw AudioCoreError::unresolvableSource(track.source);
            co_return QString();
        }
    };

    Fixed fixed;
    EXPECT_EQ(TestSupport::runTask(fixed.resolve(Track{})), ResolvedAudio::file("/x/y.mp3"));
    Failing failing;
    // An exception thrown inside the resolver reaches this catch through co_await. The coroutine
    // returns nullopt only if nothing was thrown.
    auto failureKind = [](TrackResolver& resolver) -> QCoro::Task<std::optional<AudioCoreError::Kind>> {
        try {
            co_await resolver.resolve(Track{});
        } catch (const AudioCoreError& error) {
            co_return error.kind;
        }
        co_return std::nullopt;
    };
    EXPECT_EQ(TestSupport::runTask(failureKind(failing)), AudioCoreError::Kind::unresolvableSource);
}

} // namespace
