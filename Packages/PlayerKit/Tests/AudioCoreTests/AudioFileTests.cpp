// Opening local audio files: what FFmpeg may and may not do with a path or a file's contents, and
// how every kind of bad input fails.
#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/Import/AudioFileError.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "TestSupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QLocalServer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace AudioCore;
using AudioCoreTestSupport::TestAudioFormat;
using Kind = AudioFileError::Kind;

namespace {

// Returns nothing when open succeeds and the error kind when it throws AudioFileError; any other
// exception fails the test.
std::optional<Kind> failureOf(const QString& path)
{
    try {
        AudioFile::open(path);
        return std::nullopt;
    } catch (const AudioFileError& error) {
        return error.kind;
    }
}

// Watches files for being opened by anyone (inotify IN_OPEN).
class OpenWatch {
public:
    // The watch is non-blocking, so sawOpen answers at once instead of waiting for an event.
    OpenWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch() { ::close(fd_); }
    void watch(const QString& path) { inotify_add_watch(fd_, path.toLocal8Bit().constData(), IN_OPEN); }
    bool sawOpen() const
    {
        // The buffer is aligned for inotify_event. Any positive read means at least one open was
        // queued; with nothing queued, the non-blocking read returns -1.
        alignas(inotify_event) char buffer[4096];
        return ::read(fd_, buffer, sizeof buffer) > 0;
    }

private:
    int fd_;
};

// A local server that notes whether anyone connected.
class ListeningServer {
public:
    // Listens on loopback at a port the system picks; port() reports it for building URLs.
    ListeningServer() { server_.listen(QHostAddress::LocalHost); }
    quint16 port() const { return server_.serverPort(); }
    bool sawConnection()
    {
        QCoreApplication::processEvents();
        // Events are processed first, then polled with a zero timeout, so the check never waits.
        return server_.hasPendingConnections() || server_.waitForNewConnection(0);
    }

private:
    QTcpServer server_;
};

// A default test format with only the frame count set.
TestAudioFormat frames(qint64 count)
{
    TestAudioFormat format;
    format.frames = count;
    return format;
}

TEST(AudioFile, ReadsTheHeaderOfWavAndFlac)
{
    TestSupport::TemporaryFolder folder;
    TestAudioFormat format;
    format.sampleRate = 48000;
    format.channels = 1;
    format.frames = 12345;
    // WAV and FLAC written with the same format must give the same header values.
    for (const QString& path : {AudioCoreTestSupport::writeWav(folder.path(), "a.wav", format),
                                AudioCoreTestSupport::writeFlac(folder.path(), "a.flac", format)}) {
        const AudioFile file = AudioFile::open(path);
        EXPECT_EQ(file.fileSampleRate(), 48000);
        EXPECT_EQ(file.processingSampleRate(), 48000);
        EXPECT_EQ(file.fileChannels(), 1);
        EXPECT_EQ(file.length(), 12345) << path.toStdString();
        EXPECT_GE(file.descriptor(), 0);
        EXPECT_NE(file.formatContext(), nullptr);
        EXPECT_GE(file.streamIndex(), 0);
    }
}

TEST(AudioFile, ProtocolPrefixInAFileNameIsJustAName)
{
    TestSupport::TemporaryFolder folder;
    AudioCoreTestSupport::writeWav(folder.path(), "a.wav", frames(100));
    AudioCoreTestSupport::writeWav(folder.path(), "b.wav", frames(200));
    const QString path =
        AudioCoreTestSupport::writeWav(folder.path(), "concat:a.wav|b.wav", frames(1000));

    // The file is named literally "concat:a.wav|b.wav". Reading it as a concat protocol would give
    // 100 + 200 = 300 frames instead of the file's own 1000.
    EXPECT_EQ(AudioFile::open(path).length(), 1000);
}

TEST(AudioFile, AUrlIsNotFetched)
{
    ListeningServer server;
    const QString url = QStringLiteral("http://127.0.0.1:%1/x.mp3").arg(server.port());

    // The URL has the form of a network address but is treated as a missing path, and the check
    // below shows no TCP connection was made.
    EXPECT_EQ(failureOf(url), Kind::notFound);
    EXPECT_FALSE(server.sawConnection());
}

TEST(AudioFile, PlaylistsAreNotFollowed)
{
    TestSupport::TemporaryFolder folder;
    ListeningServer server;
    OpenWatch watch;
    const QString other = AudioCoreTestSupport::writeWav(folder.path(), "other.wav", frames(100));
    // The watch is set after the file is written, so only opens by AudioFile::open could be seen.
    watch.watch(other);

    const QByteArray hls = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXT-X-VERSION:3\n#EXTINF:10,\n"
                           "http://127.0.0.1:" + QByteArray::number(server.port())
        + "/segment.ts\n#EXTINF:10,\n" + other.toUtf8() + "\n#EXT-X-ENDLIST\n";
    // An ffconcat list naming other.wav by a relative and an absolute path.
    const QByteArray concat = "ffconcat version 1.0\nfile 'other.wav'\nfile '" + other.toUtf8() + "'\n";
    // Each list is written under an audio-like name and with no extension; all must be rejected
    // without following any entry.
    for (const char* name : {"list.m3u8", "list.mp3", "list"})
        EXPECT_EQ(failureOf(folder.write(name, hls)), Kind::notAudio) << name;
    for (const char* name : {"list.ffconcat", "list.wav", "list"})
        EXPECT_EQ(failureOf(folder.write(name, concat)), Kind::notAudio) << name;

    EXPECT_FALSE(server.sawConnection());
    EXPECT_FALSE(watch.sawOpen());
}

TEST(AudioFile, ThingsThatAreNotRegularFilesFailAtOnce)
{
    TestSupport::TemporaryFolder folder;
    const QString fifo = folder.filePath("pipe.mp3");
    // Opening a FIFO for reading blocks until a writer appears, so this fails only if open refuses
    // it first.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    QLocalServer socket;
    socket.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(socket.listen(folder.filePath("socket.wav")));
    QDir(folder.path()).mkdir("folder.flac");

    EXPECT_EQ(failureOf(fifo), Kind::notAudio);
    EXPECT_EQ(failureOf(socket.fullServerName()), Kind::notAudio);
    EXPECT_EQ(failureOf(folder.filePath("folder.flac")), Kind::notAudio);
    // /dev/zero is an endless character device, not a regular file.
    EXPECT_EQ(failureOf("/dev/zero"), Kind::notAudio);
}

TEST(AudioFile, MissingFilesAreNotFound)
{
    TestSupport::TemporaryFolder folder;
    const QString wav = AudioCoreTestSupport::writeWav(folder.path(), "a.wav", frames(10));

    EXPECT_EQ(failureOf(folder.filePath("missing.wav")), Kind::notFound);
    // A path that continues below a regular file cannot exist and counts as missing, not
    // unreadable.
    EXPECT_EQ(failureOf(wav + "/inside.wav"), Kind::notFound);
    // An empty path is reported as not found.
    EXPECT_EQ(failureOf(QString()), Kind::notFound);
}

TEST(AudioFile, TheFourTexts)
{
    EXPECT_EQ(AudioFileError(Kind::notFound).description(), "This file could not be found.");
    EXPECT_EQ(AudioFileError(Kind::unreadable).description(), "This audio file could not be read.");
    EXPECT_EQ(AudioFileError(Kind::notAudio).description(),
              "This file is not a supported audio file.");
    EXPECT_EQ(AudioFileError(Kind::unsupportedFormat).description(),
              "This audio file's format is not supported.");
}

TEST(AudioFile, NoisesAndTextsAreNotAudio)
{
    TestSupport::TemporaryFolder folder;
    QRandomGenerator random(7);
    for (int round = 0; round < 8; ++round) {
        // Sizes cycle through 4096, 8192, 16384 and 32768 bytes, twice, with fresh random data
        // each round; seed 7 makes the data repeatable.
        QByteArray noise(4096 << round % 4, Qt::Uninitialized);
        // fillRange fills size / 4 32-bit words, which covers every byte because each size is a
        // multiple of 4.
        random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        for (const char* name : {"x.mp3", "x.flac", "x.wav", "x.m4a", "x.ogg", "x"})
            EXPECT_EQ(failureOf(folder.write(name, noise)), Kind::notAudio)
                << name << " round " << round;
    }
    const QByteArray text = "This is a plain text file.\nIt has a few lines.\n";
    EXPECT_EQ(failureOf(folder.write("notes.txt", text)), Kind::notAudio);
    EXPECT_EQ(failureOf(folder.write("notes.mp3", text)), Kind::notAudio);
    // An empty file is not audio rather than not found.
    EXPECT_EQ(failureOf(folder.write("empty.wav", QByteArray())), Kind::notAudio);
}

TEST(AudioFile, TruncatedHeadersFailCleanly)
{
    TestSupport::TemporaryFolder folder;
    const QByteArray wav = AudioCoreTestSupport::wavBytes(frames(64));
    for (int cut = 0; cut < 44; ++cut) {
        const auto failure = failureOf(folder.write("cut.wav", wav.left(cut)));
        // Any prefix of the header that fails must fail as notAudio, never as another kind.
        EXPECT_TRUE(!failure || *failure == Kind::notAudio) << "cut at " << cut;
        // Prefixes of 36 bytes or more may still open; shorter ones must not.
        if (cut < 36) {
            EXPECT_EQ(failure, Kind::notAudio) << "cut at " << cut;
        }
    }
    const QByteArray flac = AudioCoreTestSupport::flacBytes(frames(64));
    // Every FLAC prefix below 42 bytes must be rejected.
    for (int cut = 0; cut < 42; ++cut)
        EXPECT_EQ(failureOf(folder.write("cut.flac", flac.left(cut))), Kind::notAudio)
            << "cut at " << cut;
}

} // namespace
