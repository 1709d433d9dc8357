// The text keys by which the playlist window's sort menu orders the local queue, besides the
// title: the file's name and its full path.
#pragma once

#include <QString>

namespace AudioCore {

struct Track;

struct PlaylistSortKey {
    // The file's name with its extension.
    static QString fileName(const Track& track);
    // The file's path, unchanged.
    static QString path(const Track& track);
};

} // namespace AudioCore
