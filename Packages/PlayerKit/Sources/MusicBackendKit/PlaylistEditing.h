// What may be done to a playlist. The library offers an edit only when the source has the
// playlistEditing capability and the matching bit is here; isEditable is not consulted for that.
#pragma once

#include "MusicBackendKit/OptionSet.h"

namespace MusicBackendKit {

struct PlaylistEditing : OptionSet<PlaylistEditing> {
    using OptionSet::OptionSet;

    static const PlaylistEditing addRemove;  // tracks may be added and removed
    static const PlaylistEditing reorder;    // tracks may be moved within it
    static const PlaylistEditing rename;     // it may be given a new name
    static const PlaylistEditing delete_;    // it may be deleted
};

inline constexpr PlaylistEditing PlaylistEditing::addRemove{1};
inline constexpr PlaylistEditing PlaylistEditing::reorder{2};
inline constexpr PlaylistEditing PlaylistEditing::rename{4};
inline constexpr PlaylistEditing PlaylistEditing::delete_{8};

} // namespace MusicBackendKit
