/*
 * Both keys come from the track's source file path; fileName takes its last part through
 * PathParts.
 */
#include "AudioCore/Import/PlaylistSortKey.h"

#include "AudioCore/PathParts.h"
#include "AudioCore/Track.h"

namespace AudioCore {

QString PlaylistSortKey::fileName(const Track& track)
{
    return PathParts::fileName(track.source.filePath);
}

QString PlaylistSortKey::path(const Track& track)
{
    return track.source.filePath;
}

} // namespace AudioCore
