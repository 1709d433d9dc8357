/*
 * Turns an indexed folder track into the player's playable record, finding the file by joining the
 * caller's root and the stored relative path, and copying the library record's title, artist,
 * timing and format fields across.
 */
#include "FolderBackendKit/FolderTrack.h"

#include <QUuid>

namespace FolderBackendKit {

QString FolderTrack::url(const QString& root) const
{
    return root + u'/' + relativePath;
}

AudioCore::Track FolderTrack::audioTrack(const QString& root) const
{
    AudioCore::Track track;
    // A new id on each call, so two records made from the same track never compare equal by id.
    track.id = QUuid::createUuid();
    track.title = library.title;
    track.artist = library.artistName;
    track.album = album;
    track.duration = library.duration.value_or(0);
    if (library.bitrate)
        track.bitrate = int(*library.bitrate);
    track.sampleRate = library.sampleRate;
    if (library.channels)
        track.channels = int(*library.channels);
    track.source = AudioCore::Track::Source::file(url(root));
    return track;
}

} // namespace FolderBackendKit
