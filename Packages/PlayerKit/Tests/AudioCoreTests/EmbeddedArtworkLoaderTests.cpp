// Cover art read from the tags of real files written here: a FLAC with a picture block, an MP3
// and a WAV with an ID3v2 APIC frame, and files without any, broken or missing.
#include "AudioCore/NowPlaying/EmbeddedArtworkLoader.h"
#include "AudioCore/Track.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "NowPlayingTestImages.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <attachedpictureframe.h>
#include <flacfile.h>
#include <flacpicture.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <wavfile.h>

using namespace AudioCore;

namespace {

TagLib::ByteVector vector(const QByteArray& bytes)
{
    return TagLib::ByteVector(bytes.constData(), unsigned(bytes.size()));
}

QString flacWithPicture(const TestSupport::TemporaryFolder& folder, const QByteArray& picture)
{
    const QString path =
        AudioCoreTestSupport::writeFlac(folder.path(), QStringLiteral("cover.flac"), {});
    TagLib::FLAC::File file(QFile::encodeName(path).constData());
    auto* block = new TagLib::FLAC::Picture;
    block->setType(TagLib::FLAC::Picture::FrontCover);
    block->setMimeType("image/png");
    block->setData(vector(picture));
    file.addPicture(block);
    file.save();
    return path;
}

// Twenty MPEG-1 layer III frames (128 kbit/s, 44.1 kHz) of silence.
QByteArray mp3Frames()
{
    QByteArray frames;
    for (int i = 0; i < 20; ++i) {
        QByteArray frame(417, '\0');
        frame[0] = char(0xFF);
        frame[1] = char(0xFB);
        frame[2] = char(0x90);
        frame[3] = char(0x64);
        frames += frame;
    }
    return frames;
}

void addAPIC(TagLib::ID3v2::Tag* tag, const QByteArray& picture)
{
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setMimeType("image/png");
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setPicture(vector(picture));
    tag->addFrame(frame);
}

QString mp3WithPicture(const TestSupport::TemporaryFolder& folder, const QByteArray& picture)
{
    const QString path = folder.write(QStringLiteral("cover.mp3"), mp3Frames());
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    addAPIC(file.ID3v2Tag(true), picture);
    file.save(TagLib::MPEG::File::ID3v2);
    return path;
}

QString wavWithPicture(const TestSupport::TemporaryFolder& folder, const QByteArray& picture)
{
    const QString path =
        AudioCoreTestSupport::writeWav(folder.path(), QStringLiteral("cover.wav"), {});
    TagLib::RIFF::WAV::File file(QFile::encodeName(path).constData());
    addAPIC(file.ID3v2Tag(), picture);
    file.save();
    return path;
}

std::optional<QByteArray> artworkOf(const QString& path)
{
    return TestSupport::runTask(EmbeddedArtworkLoader::artworkData(path));
}

TEST(EmbeddedArtworkLoader, ReadsTheCoverOfFlacMp3AndWav)
{
    TestSupport::TemporaryFolder folder;
    const QByteArray picture = NowPlayingTestImages::png(QSize(8, 8));

    EXPECT_EQ(artworkOf(flacWithPicture(folder, picture)), picture);
    EXPECT_EQ(artworkOf(mp3WithPicture(folder, picture)), picture);
    EXPECT_EQ(artworkOf(wavWithPicture(folder, picture)), picture);
}

TEST(EmbeddedArtworkLoader, TheTrackFormReadsTheTracksFile)
{
    TestSupport::TemporaryFolder folder;
    const QByteArray picture = NowPlayingTestImages::png(QSize(4, 4));
    Track track;
    track.source = Track::Source::file(flacWithPicture(folder, picture));

    EXPECT_EQ(TestSupport::runTask(EmbeddedArtworkLoader::artwork(track)), picture);
}

TEST(EmbeddedArtworkLoader, GivesNothingForFilesWithoutAPictureOrThatAreNotAudio)
{
    TestSupport::TemporaryFolder folder;
    const QString plainFlac =
        AudioCoreTestSupport::writeFlac(folder.path(), QStringLiteral("plain.flac"), {});
    const QString plainMp3 = folder.write(QStringLiteral("plain.mp3"), mp3Frames());
    const QString text = folder.write(QStringLiteral("notes.mp3"), "just some words\n");
    const QString unknown = folder.write(QStringLiteral("notes.txt"), "just some words\n");
    flacWithPicture(folder, NowPlayingTestImages::png(QSize(64, 64)));
    const QString truncated = folder.write(QStringLiteral("truncated.flac"),
                                           folder.read(QStringLiteral("cover.flac")).left(60));

    EXPECT_FALSE(artworkOf(plainFlac));
    EXPECT_FALSE(artworkOf(plainMp3));
    EXPECT_FALSE(artworkOf(text));
    EXPECT_FALSE(artworkOf(unknown));
    EXPECT_FALSE(artworkOf(truncated));
    EXPECT_FALSE(artworkOf(folder.filePath(QStringLiteral("missing.flac"))));
    EXPECT_FALSE(artworkOf(folder.path()));
}

} // namespace
