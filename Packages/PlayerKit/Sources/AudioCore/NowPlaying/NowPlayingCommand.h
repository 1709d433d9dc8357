// One command from the system's media controls, decoded: what the bridge hands its target.
#pragma once

namespace AudioCore {

struct NowPlayingCommand {
    enum class Kind { seek, play, pause, togglePlayPause, stop, next, previous };

    Kind kind = Kind::play;
    double seconds = 0; // seek: the position to play from

    static NowPlayingCommand seek(double seconds) { return {Kind::seek, seconds}; }
    static NowPlayingCommand play() { return {Kind::play}; }
    static NowPlayingCommand pause() { return {Kind::pause}; }
    static NowPlayingCommand togglePlayPause() { return {Kind::togglePlayPause}; }
    static NowPlayingCommand stop() { return {Kind::stop}; }
    static NowPlayingCommand next() { return {Kind::next}; }
    static NowPlayingCommand previous() { return {Kind::previous}; }

    bool operator==(const NowPlayingCommand&) const = default;
};

} // namespace AudioCore
