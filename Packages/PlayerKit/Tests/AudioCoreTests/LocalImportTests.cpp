// The import end to end over generated files: walk order, the checks and their reasons, the
// order of skipped files, bounded concurrent reads, and the files that must never be read
// (FIFOs, playlists disguised or sniffed as audio, oversized playlists).
#include "AudioCore/Import/AudioFileError.h"
#include "AudioCore/Import/LocalTrackLoader.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "AudioCoreTestSupport/TestTags.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <sys/stat.h>

using namespace AudioCore;
using AudioCoreTestSupport::TestAudioFormat;

namespace {

// A reader that reads nothing: the title is the file's name, the hint is kept in the album.
Track nameOnly(const QString& path, const std::optional<LocalTrackLoader::PlaylistHint>& hint)
{
    // Each call makes a new id, so the same file handed in twice still yields distinct tracks.
    Track track;
    track.id = QUuid::createUuid();
    track.title = QDir(path).dirName();
    // A hint without a title still writes an album, so tests can tell hinted tracks apart from
    // unhinted ones.
    if (hint)
        track.album = hint->title.value_or(QStringLiteral("<hint>"));
    track.source = Track::Source::file(path);
    return track;
}

QStringList titles(const LocalImport& result)
{
    QStringList list;
    for (const Track& track : result.tracks)
        list.append(track.title);
    return list;
}

class LocalImportTest : public testing::Test {
protected:
    // Returns the finished import from the load task, with the name-only reader unless a test
    // passes its own.
    LocalImport import(const QStringList& paths, LocalTrackLoader::TrackReader reader = &nameOnly)
    {
        return TestSupport::runTask(LocalTrackLoader::load(paths, std::move(reader)));
    }
    // folder.write creates missing subfolders, which the walk tests rely on for paths such as
    // "Disc 1/x.mp3".
    QString mp3(const QString& name) const { return folder.write(name, AudioCoreTestSupport::mp3Bytes(4)); }
    QString wav(const QString& name) const { return AudioCoreTestSupport::writeWav(folder.path(), name, TestAudioFormat{}); }
    QString path(const QString& name) const { return folder.filePath(name); }
    // As a gtest assertion inside a helper, a failed mkfifo aborts only this helper and records a
    // fatal failure.
    void fifo(const QString& name) const { ASSERT_EQ(::mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0); }

    TestSupport::TemporaryFolder folder;
};

TEST_F(LocalImportTest, WalksFoldersInNameOrderAudioFirst)
{
    const QLocale previous;
    // Name sorting depends on the default locale, so the test pins it and restores the old default
    // right after the import.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const char* name : {"b.mp3", "A.mp3", "track 9.mp3", "Track 10.mp3", ".x.mp3", "Disc 1/x.mp3", "Disc 1/.h/y.mp3"})
        mp3(name);
    folder.write("notes.txt", "hello\n");
    QDir(folder.path()).mkpath("Empty");

    const LocalImport result = import({folder.path()});
    QLocale::setDefault(previous);

    // The expected titles show the ordering rules. A sorts before b regardless of case, and track
    // 9 sorts before Track 10 by number. Hidden files and hidden folders are left out. A folder's
    // files come before its subfolders, which puts x.mp3 last.
    EXPECT_EQ(titles(result), (QStringList{"A.mp3", "b.mp3", "track 9.mp3", "Track 10.mp3", "x.mp3"}));
    // Non-audio files found while walking a folder, such as notes.txt, are passed over silently
    // rather than reported as skipped.
    EXPECT_TRUE(result.skipped.isEmpty());
    EXPECT_EQ(result.tracks.last().source.filePath, path("Disc 1/x.mp3"));
}

TEST_F(LocalImportTest, ChecksHandedInFiles)
{
    const QString text = folder.write("notes.txt", "hello\n");
    const QString audio = wav("a.wav");
    const QString sniffed = folder.write("noextension", "#EXTM3U\n#EXTINF:1,x\na.wav\n");
    const QString unknown = folder.write("blob", QByteArray(64, '\x01'));

    // These handed-in files go through the real loader. Text, playlist content without an
    // extension and unknown bytes are each rejected as not audio, the missing path is reported as
    // not found, and the duplicated audio yields two tracks.
    const LocalImport result = import({text, path("missing.mp3"), audio, audio, sniffed, unknown},
                                      &LocalTrackLoader::loadTrack);

    ASSERT_EQ(result.tracks.size(), 2);
    EXPECT_NE(result.tracks[0].id, result.tracks[1].id);
    EXPECT_EQ(result.tracks[0].source.filePath, audio);
    EXPECT_EQ(result.skipped, (QList<SkippedFile>{{text, "not an audio file"},
                                                  {path("missing.mp3"), "file not found"},
                                                  {sniffed, "not an audio file"},
                                                  {unknown, "not an audio file"}}));
}

// A folder named like a track that holds none is skipped in its place like a file; an empty
// folder of any other name adds nothing, and one named like a track that holds tracks is walked.
TEST_F(LocalImportTest, AFolderNamedLikeATrackWithoutTracksIsSkipped)
{
    QDir(folder.path()).mkpath("x.mp3");
    QDir(folder.path()).mkpath("Empty");
    mp3("album.flac/one.mp3");
    const QString audio = mp3("a.mp3");

    // Tracks keep the order of the handed-in paths. The empty folder adds nothing, and album.flac
    // is walked because it holds a track.
    const LocalImport result = import({path("Empty"), path("x.mp3"), audio, path("album.flac")});

    EXPECT_EQ(titles(result), (QStringList{"a.mp3", "one.mp3"}));
    EXPECT_EQ(result.skipped, (QList<SkippedFile>{{path("x.mp3"), "not an audio file"}}));
}

TEST_F(LocalImportTest, ExpansionSkipsComeFirst)
{
    const QString text = folder.write("notes.txt", "hello\n");
    const LocalImport result = import({text, path("missing.m3u")});
    // Skips from playlist expansion are listed before skips from the audio checks, even though the
    // text file was handed in first.
    EXPECT_EQ(result.skipped, (QList<SkippedFile>{{path("missing.m3u"), "could not read playlist"},
                                                  {text, "not an audio file"}}));
}

TEST_F(LocalImportTest, EmptyImportLogsItsCounts)
{
    TestSupport::LogCapture log;
    const LocalImport result = import({});
    EXPECT_EQ(result, LocalImport{});
    // An empty input still logs the summary line with both counts at zero.
    EXPECT_TRUE(log.contains("co.quorbel.tavlen.LocalTrackLoader: Imported 0 track(s), skipped 0"));
}

TEST_F(LocalImportTest, PlaylistEntriesCarryHintsButFoldersTheirFilesDoNot)
{
    mp3("album/one.mp3");
    mp3("two.mp3");
    // The playlist names a folder with a hint, a file with a hint, and a missing file. The
    // folder's files get no album, while two.mp3 takes the hint's title as its album.
    folder.write("list.m3u", "#EXTINF:3,Folder\nalbum\n#EXTINF:4,Artist - Two\ntwo.mp3\nmissing.mp3\n");

    const LocalImport result = import({path("list.m3u")});

    ASSERT_EQ(result.tracks.size(), 2);
    EXPECT_EQ(result.tracks[0].title, "one.mp3");
    EXPECT_EQ(result.tracks[0].album, std::nullopt);
    EXPECT_EQ(result.tracks[1].album, std::optional<QString>("Artist - Two"));
    EXPECT_EQ(result.skipped, (QList<SkippedFile>{{path("missing.mp3"), "file not found"}}));
}

TEST_F(LocalImportTest, LinksToFoldersAreWalkedOnlyWhenHandedIn)
{
    mp3("real/inside.mp3");
    mp3("top/own.mp3");
    QFile::link(path("real"), path("top/link"));
    QFile::link(path("top/own.mp3"), path("top/z-link.mp3"));

    // Inside a walked folder, a link to a folder is not followed, but a link to a file is
    // imported. A link handed in directly is walked.
    EXPECT_EQ(titles(import({path("top")})), (QStringList{"own.mp3", "z-link.mp3"}));
    EXPECT_EQ(titles(import({path("top/link")})), (QStringList{"inside.mp3"}));
}

TEST_F(LocalImportTest, ReadsAtMostFourAtOnceAndKeepsTheOrder)
{
    QStringList paths;
    for (int i = 0; i < 10; ++i)
        paths.append(mp3(QStringLiteral("%1.mp3").arg(i)));

    // The latch holds the first four reads open until all four have started. If the loader ran
    // fewer than four at once it would never open, and if it ran more the peak would exceed 4.
    std::latch firstFour(4);
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    QMutex mutex;
    QStringList seen;
    const auto reader = [&](const QString& file, const std::optional<LocalTrackLoader::PlaylistHint>& hint) {
        const int now = ++running;
        int most = mostRunning.load();
        // On failure compare_exchange_weak reloads most, so the loop ends once the stored peak is
        // at least now.
        while (now > most && !mostRunning.compare_exchange_weak(most, now)) {
        }
        qsizetype started = 0;
        {
            QMutexLocker lock(&mutex);
            seen.append(file);
            started = seen.size();
        }
        // Only the first four reads wait, since the latch counts exactly four arrivals.
        if (started <= 4)
            firstFour.arrive_and_wait(); // the first four are held open together
        --running;
        // The file that throws is reported with the error's user-facing text, while the other
        // tracks keep their input order even though the reads run at once.
        if (file.endsWith("/2.mp3"))
            throw AudioFileError(AudioFileError::Kind::notAudio);
        return nameOnly(file, hint);
    };

    const LocalImport result = import(paths, reader);

    EXPECT_EQ(mostRunning.load(), 4);
    EXPECT_EQ(titles(result), (QStringList{"0.mp3", "1.mp3", "3.mp3", "4.mp3", "5.mp3", "6.mp3", "7.mp3", "8.mp3", "9.mp3"}));
    EXPECT_EQ(result.skipped, (QList<SkippedFile>{{paths[2], "This file is not a supported audio file."}}));
    // Both lists are sorted because the order in which reads start is not fixed.
    seen.sort();
    QStringList expected = paths;
    expected.sort();
    EXPECT_EQ(seen, expected); // each candidate exactly once
}

TEST_F(LocalImportTest, NonRegularFilesAndPlaylistsAreNeverRead)
{
    // Both FIFOs carry audio or playlist names, yet the expected skips show neither is treated as
    // a track or a playlist.
    fifo("x.mp3");
    fifo("list.m3u");
    // A playlist found inside a walked folder is not expanded, so its entry pointing at the FIFO
    // is never followed and only song.mp3 is imported.
    folder.write("dropped/inner.m3u", "../x.mp3\n");
    mp3("dropped/song.mp3");
    const QString hls = folder.write("fake.mp3", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nhttp://127.0.0.1:9/a.ts\n");
    QFile huge(path("huge.m3u"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // The file is one byte over maxPlaylistBytes, so it is skipped as an unreadable playlist.
    ASSERT_TRUE(huge.resize(LocalTrackLoader::maxPlaylistBytes + 1));
    huge.close();

    const LocalImport result = import({path("x.mp3"), path("list.m3u"), path("dropped"), hls, path("huge.m3u")},
                                      &LocalTrackLoader::loadTrack);

    ASSERT_EQ(result.tracks.size(), 1);
    EXPECT_EQ(result.tracks[0].source.filePath, path("dropped/song.mp3"));
    // Both playlist skips come first, then the FIFO named x.mp3 as not audio, then the HLS
    // playlist disguised with an .mp3 name, which is rejected with the error's user-facing text.
    EXPECT_EQ(result.skipped, (QList<SkippedFile>{{path("list.m3u"), "could not read playlist"},
                                                  {path("huge.m3u"), "could not read playlist"},
                                                  {path("x.mp3"), "not an audio file"},
                                                  {hls, "This file is not a supported audio file."}}));
}

TEST(LocalTrackLoaderAudioTest, ByContentNameAndKind)
{
    TestSupport::TemporaryFolder folder;
    // FLAC content with no extension is recognised as audio from its content alone.
    const QString flac = AudioCoreTestSupport::writeFlac(folder.path(), "noextension", TestAudioFormat{});
    const QString m3u = folder.write("sniffed", "#EXTM3U\n#EXTINF:1,x\na.mp3\n");
    const QString pls = folder.write("sniffed2", "[playlist]\nFile1=a.mp3\nNumberOfEntries=1\n");
    QDir(folder.path()).mkpath("dir.mp3");

    EXPECT_TRUE(LocalTrackLoader::isAudio(flac));
    // A path that does not exist is judged by its extension alone. Playlist content, a folder
    // named .mp3, playlist extensions in any case, and a name with no extension are all rejected.
    EXPECT_TRUE(LocalTrackLoader::isAudio(folder.filePath("missing.flac"))); // by extension
    EXPECT_FALSE(LocalTrackLoader::isAudio(m3u));
    EXPECT_FALSE(LocalTrackLoader::isAudio(pls));
    EXPECT_FALSE(LocalTrackLoader::isAudio(folder.filePath("dir.mp3")));
    EXPECT_FALSE(LocalTrackLoader::isAudio(folder.filePath("missing.m3u")));
    EXPECT_FALSE(LocalTrackLoader::isAudio(folder.filePath("missing.PLS")));
    EXPECT_FALSE(LocalTrackLoader::isAudio(folder.filePath("missing")));
}

TEST(LocalTrackLoaderTypes, OpenPanelTypes)
{
    // The first entry is the wildcard audio type, whose globs cover mp3 and flac but no playlist
    // extensions, and it is followed by audio/mpeg.
    const auto& audio = LocalTrackLoader::audioTypes();
    ASSERT_GE(audio.size(), 2);
    EXPECT_EQ(audio[0].name, "audio/*");
    EXPECT_TRUE(audio[0].globPatterns.contains("*.mp3"));
    EXPECT_TRUE(audio[0].globPatterns.contains("*.flac"));
    EXPECT_FALSE(audio[0].globPatterns.contains("*.m3u"));
    EXPECT_FALSE(audio[0].globPatterns.contains("*.pls"));
    EXPECT_EQ(audio[1].name, "audio/mpeg");
    const auto& playlists = LocalTrackLoader::playlistTypes();
    ASSERT_FALSE(playlists.isEmpty());
    // The playlist globs are gathered from every entry, so m3u and pls may come from different
    // types.
    QStringList globs;
    for (const auto& type : playlists)
        globs += type.globPatterns;
    EXPECT_TRUE(globs.contains("*.m3u"));
    EXPECT_TRUE(globs.contains("*.pls"));
}

} // namespace
