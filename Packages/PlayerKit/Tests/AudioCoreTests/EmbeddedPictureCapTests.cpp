// Embedded pictures above the cap are never read, at import or as cover art: the track's other
// tags and its length still come through, the skip is logged, and neither the tag reader's nor the decoder's view of the
// file holds the picture's bytes. The decoder sees no leading tag at all.
#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/Import/FileViewStream.h"
#include "AudioCore/Import/LocalTrackLoader.h"
#include "AudioCore/Import/TagTrim.h"
#include "AudioCore/NowPlaying/EmbeddedArtworkLoader.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "AudioCoreTestSupport/TestTags.h"
#include "Support/RegularFile.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <unistd.h>

using namespace AudioCore;
using AudioCoreTestSupport::TestTags;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// Bytes no generated audio or tag holds, so the view can be searched for them.
QByteArray picture(qint64 bytes)
{
    return QByteArray(qsizetype(bytes), 'Z');
}

// The whole view of `path` under `limits`, read back through it.
QByteArray readView(const QString& path, const TagTrim::Limits& limits)
{
    const int descriptor = Support::openRegularFile(path);
    const FileView view = TagTrim::view(descriptor, QFile(path).size(), limits, QString());
    QByteArray bytes(qsizetype(view.size()), Qt::Uninitialized);
    EXPECT_EQ(view.read(descriptor, 0, bytes.data(), view.size()), view.size());
    ::close(descriptor);
    return bytes;
}

QString writeMp3(const QString& folder, const QString& name)
{
    return AudioCoreTestSupport::writeFile(folder, name, AudioCoreTestSupport::mp3Bytes(40));
}

QString writeFlac(const QString& folder, const QString& name)
{
    AudioCoreTestSupport::TestAudioFormat format;
    format.frames = 44100;
    return AudioCoreTestSupport::writeFlac(folder, name, format);
}

QString tagged(const QString& path, qint64 pictureBytes)
{
    TestTags tags{"Title", "Artist", "Album", std::nullopt, std::nullopt};
    tags.picture = picture(pictureBytes);
    EXPECT_TRUE(AudioCoreTestSupport::writeTags(path, tags));
    return path;
}

// The title TagLib reads through the view.
QString titleThroughView(const QString& path, const TagTrim::Limits& limits)
{
    const int descriptor = Support::openRegularFile(path);
    FileViewStream stream(descriptor, TagTrim::view(descriptor, QFile(path).size(), limits, QString()),
                          QFile::encodeName(path));
    const TagLib::FileRef file(&stream, true);
    const QString title = file.isNull() ? QString() : QString::fromStdString(file.tag()->title().to8Bit(true));
    ::close(descriptor);
    return title;
}

// An MP3 can hold a picture above the cap (a FLAC block cannot: its length has 24 bits): the
// import reads the other tags and the length, and logs the skip.
TEST(EmbeddedPictureCap, AnImportedMp3SkipsAPictureAboveTheCap)
{
    TestSupport::TemporaryFolder folder;
    const QString small = tagged(writeMp3(folder.path(), "small.mp3"), 4096);
    const QString large = tagged(writeMp3(folder.path(), "large.mp3"), TagTrim::defaultCapBytes + 1 * MiB);
    const Track reference = LocalTrackLoader::loadTrack(small);

    TestSupport::LogCapture log;
    const Track track = LocalTrackLoader::loadTrack(large);

    EXPECT_EQ(track.title, "Title");
    EXPECT_EQ(track.artist, "Artist");
    EXPECT_EQ(track.album, std::optional<QString>("Album"));
    EXPECT_NEAR(track.duration, reference.duration, 0.05);
    EXPECT_EQ(track.sampleRate, reference.sampleRate);
    // The frame's size: the picture's 17825792 bytes and a few of type and description.
    EXPECT_TRUE(log.contains(QStringLiteral("Skipping a picture of 178258")));
    EXPECT_TRUE(log.contains(QStringLiteral("bytes in large.mp3")));
}

// Cover art for Now Playing and the folder library is read the same way: a picture within the
// cap comes back whole, one above it is never read and gives none.
TEST(EmbeddedPictureCap, CoverArtAboveTheCapIsNotRead)
{
    TestSupport::TemporaryFolder folder;
    const QString small = tagged(writeMp3(folder.path(), "small.mp3"), 4096);
    const QString large = tagged(writeMp3(folder.path(), "large.mp3"), TagTrim::defaultCapBytes + 1 * MiB);

    EXPECT_EQ(EmbeddedArtworkLoader::readPicture(small), picture(4096));
    TestSupport::LogCapture log;
    EXPECT_EQ(EmbeddedArtworkLoader::readPicture(large), std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("bytes in large.mp3")));
}

struct Format {
    const char* name;
    QString (*write)(const QString& folder, const QString& name);
    QByteArray decodedStart; // how the decoder's view begins
};

class PictureViews : public testing::TestWithParam<Format> {};

// Under a cap of 1 MiB, the tag reader's view keeps a small picture and leaves a larger one out
// while its tags still read; the decoder's view holds no picture and no leading tag, and opens.
TEST_P(PictureViews, OnlyPicturesWithinTheCapAreSeen)
{
    TestSupport::TemporaryFolder folder;
    const QString name = QString::fromLatin1(GetParam().name);
    const QString small = tagged(GetParam().write(folder.path(), "small." + name), 4096);
    const QString large = tagged(GetParam().write(folder.path(), "large." + name), 2 * MiB);
    TagTrim::Limits limits = TagTrim::forTags();
    limits.pictureBytes = 1 * MiB;

    EXPECT_TRUE(readView(small, limits).contains(picture(4096)));
    const QByteArray tagView = readView(large, limits);
    EXPECT_FALSE(tagView.contains(picture(64)));
    EXPECT_LT(tagView.size(), QFile(large).size() - 2 * MiB);
    EXPECT_EQ(titleThroughView(large, limits), "Title");

    for (const QString& path : {small, large}) {
        const QByteArray decoded = readView(path, TagTrim::forDecoding());
        EXPECT_FALSE(decoded.contains(picture(64))) << qPrintable(path);
        EXPECT_TRUE(decoded.startsWith(GetParam().decodedStart)) << qPrintable(path);
        EXPECT_EQ(AudioFile::open(path).header().sampleRate, 44100) << qPrintable(path);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureViews,
                         testing::Values(Format{"mp3", &writeMp3, QByteArray("\xff", 1)},
                                         Format{"flac", &writeFlac, QByteArray("fLaC")}),
                         [](const testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

// Frames past the cap of kept metadata are left out as well, whatever they are, and the tag the
// reader sees stays well formed: its text frames still read.
TEST(TagTrimLimits, KeptMetadataStaysWithinTheCap)
{
    TestSupport::TemporaryFolder folder;
    const QString path = writeMp3(folder.path(), "song.mp3");
    TestTags tags{"Title", "Artist", "Album", std::nullopt, std::nullopt};
    tags.picture = picture(64 * 1024);
    ASSERT_TRUE(AudioCoreTestSupport::writeTags(path, tags));

    TagTrim::Limits limits = TagTrim::forTags();
    limits.metadataBytes = 16 * 1024; // the text frames fit, the picture does not
    const QByteArray view = readView(path, limits);
    EXPECT_FALSE(view.contains(picture(64)));
    EXPECT_TRUE(view.contains("Artist"));
    // The mended header states the kept frames' size.
    ASSERT_TRUE(view.startsWith("ID3"));
    const qint64 stated = (qint64(view[6]) << 21) | (qint64(view[7]) << 14) | (qint64(view[8]) << 7) | qint64(view[9]);
    EXPECT_LE(stated, limits.metadataBytes);
    EXPECT_EQ(quint8(view[10 + stated]), 0xff); // the audio follows at once
}

} // namespace
