// Cover art stored inside a media file: the first picture of its tag, read with TagLib on a
// worker thread. ID3v2 APIC frames (MP3, and the ID3 chunk of WAV and AIFF), FLAC picture
// blocks, MP4 "covr" items and Xiph METADATA_BLOCK_PICTURE (Ogg Vorbis and Opus). A file that is
// missing, not a regular file, truncated, not audio or without a picture gives nothing; nothing is
// decoded here. A picture above the tag reader's cap in a leading ID3v2 tag or in FLAC metadata is
// never read (TaggedFile), so it gives nothing too.
#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace AudioCore {

struct Track;

class EmbeddedArtworkLoader {
public:
    // The picture bytes of the file at `path`. Awaitable from any thread with an event loop;
    // resumes there.
    static QCoro::Task<std::optional<QByteArray>> artworkData(QString path);

    // artworkData of the track's file: the Now Playing bridge's default artwork source.
    static QCoro::Task<std::optional<QByteArray>> artwork(const Track& track);

    // The blocking read behind artworkData, for callers already on a worker thread.
    static std::optional<QByteArray> readPicture(const QString& path);
};

} // namespace AudioCore
