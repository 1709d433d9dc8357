// What a music source can do. Callers test a bit before they offer a feature; an operation whose
// bit a source lacks falls to the contract's default, which fails with unsupported carrying it.
#pragma once

#include "MusicBackendKit/OptionSet.h"

namespace MusicBackendKit {

struct BackendCapabilities : OptionSet<BackendCapabilities> {
    using OptionSet::OptionSet;

    static const BackendCapabilities search;           // answers search
    static const BackendCapabilities playlists;        // lists playlists and their tracks
    static const BackendCapabilities artwork;          // delivers artwork bytes
    static const BackendCapabilities localOutput;      // plays on This Mac
    static const BackendCapabilities remoteOutputs;    // plays on outputs of its own
    static const BackendCapabilities playlistEditing;  // creates, changes, deletes, imports, exports
    static const BackendCapabilities favorites;        // reads and sets favourites
    static const BackendCapabilities recommendations;  // gives recommendation rows
    static const BackendCapabilities radio;            // lists and adds radio stations
    static const BackendCapabilities queueEditing;     // edits its outputs' play queues
};

inline constexpr BackendCapabilities BackendCapabilities::search{1};
inline constexpr BackendCapabilities BackendCapabilities::playlists{2};
inline constexpr BackendCapabilities BackendCapabilities::artwork{4};
inline constexpr BackendCapabilities BackendCapabilities::localOutput{8};
inline constexpr BackendCapabilities BackendCapabilities::remoteOutputs{16};
inline constexpr BackendCapabilities BackendCapabilities::playlistEditing{32};
inline constexpr BackendCapabilities BackendCapabilities::favorites{64};
inline constexpr BackendCapabilities BackendCapabilities::recommendations{128};
inline constexpr BackendCapabilities BackendCapabilities::radio{256};
inline constexpr BackendCapabilities BackendCapabilities::queueEditing{512};

} // namespace MusicBackendKit
