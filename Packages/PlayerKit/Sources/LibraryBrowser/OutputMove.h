// What to do with playback when the user selects another output: move the running queue there
// (starting it unless it was paused), only change the selection, or leave local playback
// running on This Mac.
#pragma once

#include "LibraryBrowser/ThisMacFeed.h"
#include "MusicBackendKit/NowPlaying.h"
#include "MusicBackendKit/OutputDevice.h"
#include "Support/PlatformWords.h"

#include <QString>

namespace LibraryBrowser {

struct OutputMove {
    enum class Kind { transfer, select, keepLocal };

    Kind kind = Kind::select;
    bool autoPlay = false; // transfer only

    static OutputMove transfer(bool autoPlay) { return {Kind::transfer, autoPlay}; }
    static OutputMove select() { return {Kind::select, false}; }
    static OutputMove keepLocal() { return {Kind::keepLocal, false}; }

    static QString localStaysText()
    {
        return Support::PlatformWords::apply(QStringLiteral("Local files keep playing on This Mac."));
    }

    // `sourceState` is the old output's state.
    static OutputMove decide(const MusicBackendKit::OutputDevice::ID& from,
                             const MusicBackendKit::OutputDevice::ID& to,
                             MusicBackendKit::NowPlaying::State sourceState, ThisMacFeed thisMacFeed);

    friend bool operator==(const OutputMove&, const OutputMove&) = default;
};

} // namespace LibraryBrowser
