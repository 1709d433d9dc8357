/*
 * Writes the shared benchmark music tree on four threads and keeps each size in a process-wide
 * map, so each size is made once. Writers draw artists from an atomic counter and fill that
 * artist's own slot; the slots are then joined in artist order and every file is read once.
 */
#include "FolderBenchTree.h"

#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "AudioCoreTestSupport/TestTags.h"
#include "FolderBackendKitTestSupport/TaggedAudio.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The ten files of one album, in track order.
QStringList benchAlbum(const QString& root, int artist, int album, const QByteArray& audio)
{
    static const QByteArray picture(2048, '\x7f');
    const int albumNumber = artist * 10 + album;
    const QString albumFolder =
        root + QStringLiteral("/Artist %1/Album %2").arg(artist, 3, 10, QLatin1Char('0')).arg(album);
    QDir().mkpath(albumFolder);
    // Even album numbers get a cover file; odd ones whose half is a multiple of ten embed the
    // picture instead: 20 gets cover.jpg, 21 (21 / 2 = 10) embeds, 23 (11) has neither.
    const bool cover = albumNumber % 2 == 0;
    const bool embedded = !cover && (albumNumber / 2) % 10 == 0;
    if (cover)
        AudioCoreTestSupport::writeFile(albumFolder, QStringLiteral("cover.jpg"), picture);
    QStringList files;
    for (int track = 1; track <= 10; ++track) {
        const QString path = AudioCoreTestSupport::writeFile(
            albumFolder, QStringLiteral("%1 Song %2.flac").arg(track, 2, 10, QLatin1Char('0')).arg(track), audio);
        AudioCoreTestSupport::TestTags tags;
        tags.title = QStringLiteral("Song %1").arg(track);
        tags.artist = QStringLiteral("Artist %1").arg(artist);
        tags.album = QStringLiteral("Album %1").arg(album);
        tags.trackNumber = QStringLiteral("%1/10").arg(track);
        if (embedded)
            tags.picture = picture;
        AudioCoreTestSupport::writeTags(path, tags);
        files.append(path);
    }
    return files;
}

std::unique_ptr<FolderIndexBenchFolder> makeBenchFolder(int tracks)
{
    auto made = std::make_unique<FolderIndexBenchFolder>();
    const QByteArray audio = AudioCoreTestSupport::flacBytes(FolderBackendKitTestSupport::TaggedAudio::format(0.2));
    const QString root = made->root.path();
    // Each artist's folder by one of four writers; the files listed in artist order.
    const int artists = tracks / 100;
    // Sized before the threads start so it never reallocates while they write; each slot is
    // written only by the writer that drew that artist.
    std::vector<QStringList> filesOfArtist(static_cast<size_t>(artists));
    std::atomic<int> nextArtist = 0;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([&] {
            // The atomic increment gives each artist to exactly one writer, which stops once the
            // counter passes the last artist.
            for (int artist = nextArtist++; artist < artists; artist = nextArtist++) {
                for (int album = 0; album < 10; ++album)
                    filesOfArtist[size_t(artist)] += benchAlbum(root, artist, album, audio);
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    for (const QStringList& files : filesOfArtist)
        made->files += files;
    for (const QString& path : std::as_const(made->files)) { // warm the page cache
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            benchmark::DoNotOptimize(file.readAll());
    }
    return made;
}

} // namespace

const FolderIndexBenchFolder& benchFolder(int tracks)
{
    // Made on the main thread only, by the benchmarks' set-up; removed as the process exits.
    static std::map<int, std::unique_ptr<FolderIndexBenchFolder>> folders;
    // The first request for a size inserts an empty pointer, which the check below fills.
    std::unique_ptr<FolderIndexBenchFolder>& folder = folders[tracks];
    if (!folder)
        folder = makeBenchFolder(tracks);
    return *folder;
}
