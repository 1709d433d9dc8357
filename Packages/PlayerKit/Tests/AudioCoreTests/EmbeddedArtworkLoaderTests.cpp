// Cover art read from the tags of real files written with TestTags: a FLAC with a picture block,
// an MP3 and a WAV with an ID3v2 APIC frame, an M4A with a "covr" item, and files without any,
// broken or missing.
#include "AudioCore/NowPlaying/EmbeddedArtworkLoader.h"
#include "AudioCore/Track.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "AudioCoreTestSupport/TestTags.h"
#include "NowPlayingTestImages.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>


using namespace AudioCore;

namespace {

// Writes a FLAC in the default test format, then adds the picture through the tag writer; a failed
// write is reported but the path is still returned.
QString flacWithPicture(const TestSupport::TemporaryFolder& folder, const QByteArray& picture)
{
    const QString path =
        AudioCoreTestSupport::writeFlac(folder.path(), QStringLiteral("cover.flac"), {});
    AudioCoreTestSupport::TestTags tags;
    tags.picture = picture;
    EXPECT_TRUE(AudioCoreTestSupport::writeTags(path, tags));
    return path;
}

// Twenty MPEG-1 layer III frames (128 kbit/s, 44.1 kHz) of silence.
QByteArray mp3Frames()
{
    return AudioCoreTestSupport::mp3Bytes(20);
}

// The frames carry no tag, so the tag writer adds the one holding the picture.
QString mp3WithPicture(const TestSupport::TemporaryFolder& folder, const QByteArray& picture)
{
    const QString path = folder.write(QStringLiteral("cover.mp3"), mp3Frames());
    AudioCoreTestSupport::TestTags tags;
    tags.picture = picture;
    EXPECT_TRUE(AudioCoreTestSupport::writeTags(path, tags));
    return path;
}

QString wavWithPicture(const TestSupport::TemporaryFolder& folder, const QByteArray& picture)
{
    const QString path =
        AudioCoreTestSupport::writeWav(folder.path(), QStringLiteral("cover.wav"), {});
    AudioCoreTestSupport::TestTags tags;
    tags.picture = picture;
    EXPECT_TRUE(AudioCoreTestSupport::writeTags(path, tags));
    return path;
}

// Waits for the loader's task and returns its result.
std::optional<QByteArray> artworkOf(const QString& path)
{
    return TestSupport::runTask(EmbeddedArtworkLoader::artworkData(path));
}

TEST(EmbeddedArtworkLoader, ReadsTheCoverOfFlacMp3AndWav)
{
    TestSupport::TemporaryFolder folder;
    const QByteArray picture = NowPlayingTestImages::png(QSize(8, 8));

    // The exact bytes written come back from each container.
    EXPECT_EQ(artworkOf(flacWithPicture(folder, picture)), picture);
    EXPECT_EQ(artworkOf(mp3WithPicture(folder, picture)), picture);
    EXPECT_EQ(artworkOf(wavWithPicture(folder, picture)), picture);

    const QString m4a = AudioCoreTestSupport::writeFile(
        folder.path(), QStringLiteral("cover.m4a"), AudioCoreTestSupport::aacMp4Bytes({}));
    AudioCoreTestSupport::TestTags tags;
    tags.picture = picture;
    ASSERT_TRUE(AudioCoreTestSupport::writeTags(m4a, tags));
    EXPECT_EQ(artworkOf(m4a), picture);
}

TEST(EmbeddedArtworkLoader, TheTrackFormReadsTheTracksFile)
{
    TestSupport::TemporaryFolder folder;
    const QByteArray picture = NowPlayingTestImages::png(QSize(4, 4));
    Track track;
    // The track form takes the path from the track's file source.
    track.source = Track::Source::file(flacWithPicture(folder, picture));

    EXPECT_EQ(TestSupport::runTask(EmbeddedArtworkLoader::artwork(track)), picture);
}

TEST(EmbeddedArtworkLoader, GivesNothingForFilesWithoutAPictureOrThatAreNotAudio)
{
    TestSupport::TemporaryFolder folder;
    const QString plainFlac =
        AudioCoreTestSupport::writeFlac(folder.path(), QStringLiteral("plain.flac"), {});
    const QString plainMp3 = folder.write(QStringLiteral("plain.mp3"), mp3Frames());
    // Neither file holds audio: one has an audio extension, the other an unknown one.
    const QString text = folder.write(QStringLiteral("notes.mp3"), "just some words\n");
    const QString unknown = folder.write(QStringLiteral("notes.txt"), "just some words\n");
    // Writes cover.flac only so that its first 60 bytes can be copied on the next line.
    flacWithPicture(folder, NowPlayingTestImages::png(QSize(64, 64)));
    const QString truncated = folder.write(QStringLiteral("truncated.flac"),
                                           folder.read(QStringLiteral("cover.flac")).left(60));

    // Valid audio without a picture gives nothing, as do the broken and non-audio files below.
    EXPECT_FALSE(artworkOf(plainFlac));
    EXPECT_FALSE(artworkOf(plainMp3));
    EXPECT_FALSE(artworkOf(text));
    EXPECT_FALSE(artworkOf(unknown));
    EXPECT_FALSE(artworkOf(truncated));
    // A missing file and a directory path also give nothing rather than an error.
    EXPECT_FALSE(artworkOf(folder.filePath(QStringLiteral("missing.flac"))));
    EXPECT_FALSE(artworkOf(folder.path()));
}

} // namespace
