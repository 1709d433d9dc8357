#include "FolderBenchTree.h"

#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "AudioCoreTestSupport/TestTags.h"
#include "FolderBackendKitTestSupport/TaggedAudio.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

const FolderIndexBenchFolder& benchFolder()
{
    static const FolderIndexBenchFolder* folder = [] {
        auto* made = new FolderIndexBenchFolder;
        const QByteArray audio = AudioCoreTestSupport::flacBytes(FolderBackendKitTestSupport::TaggedAudio::format(0.2));
        const QByteArray picture(2048, '\x7f');
        for (int artist = 0; artist < 100; ++artist) {
            for (int album = 0; album < 10; ++album) {
                const int albumNumber = artist * 10 + album;
                const QString albumFolder = made->root.path()
                    + QStringLiteral("/Artist %1/Album %2").arg(artist, 3, 10, QLatin1Char('0')).arg(album);
                QDir().mkpath(albumFolder);
                const bool cover = albumNumber % 2 == 0;
                const bool embedded = !cover && (albumNumber / 2) % 10 == 0;
                if (cover)
                    AudioCoreTestSupport::writeFile(albumFolder, QStringLiteral("cover.jpg"), picture);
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
                    made->files.append(path);
                }
            }
        }
        for (const QString& path : std::as_const(made->files)) { // warm the page cache
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                benchmark::DoNotOptimize(file.readAll());
        }
        return made;
    }();
    return *folder;
}

