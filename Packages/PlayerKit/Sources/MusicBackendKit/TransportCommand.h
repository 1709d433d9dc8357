// A transport command the player sends to one output.
//
// Equality compares the case and its payload by numeric value, so seek(0.0) == seek(-0.0); the
// hash feeds the case's position and then the payload, with negative zero hashed as zero.
#pragma once

#include <QHashFunctions>

namespace MusicBackendKit {

struct TransportCommand {
    enum class Kind {
        play,
        pause,
        togglePlayPause,
        stop,
        next,
        previous,
        seek,        // payload: position in seconds from the start of the current item
        setVolume,   // payload: 0 silent … 1 full
        setBalance,  // payload: −1 full left, 0 centre, +1 full right
        setShuffle,  // payload: on or off
        setRepeat,   // payload: on or off
    };

    Kind kind = Kind::play;

    static TransportCommand play() { return TransportCommand(Kind::play); }
    static TransportCommand pause() { return TransportCommand(Kind::pause); }
    static TransportCommand togglePlayPause() { return TransportCommand(Kind::togglePlayPause); }
    static TransportCommand stop() { return TransportCommand(Kind::stop); }
    static TransportCommand next() { return TransportCommand(Kind::next); }
    static TransportCommand previous() { return TransportCommand(Kind::previous); }
    static TransportCommand seek(double seconds) { return {Kind::seek, seconds, 0.0f, false}; }
    static TransportCommand setVolume(float volume) { return {Kind::setVolume, 0.0, volume, false}; }
    static TransportCommand setBalance(float balance)
    {
        return {Kind::setBalance, 0.0, balance, false};
    }
    static TransportCommand setShuffle(bool on) { return {Kind::setShuffle, 0.0, 0.0f, on}; }
    static TransportCommand setRepeat(bool on) { return {Kind::setRepeat, 0.0, 0.0f, on}; }

    // The payloads; each is meaningful only for its cases and zero/false otherwise.
    double seconds() const { return seconds_; }  // seek
    float level() const { return level_; }       // setVolume, setBalance
    bool isOn() const { return isOn_; }          // setShuffle, setRepeat

    TransportCommand() = default;

    friend bool operator==(const TransportCommand& a, const TransportCommand& b)
    {
        return a.kind == b.kind && a.seconds_ == b.seconds_ && a.level_ == b.level_
            && a.isOn_ == b.isOn_;
    }
    friend size_t qHash(const TransportCommand& c, size_t seed = 0) noexcept
    {
        // Adding +0 turns −0 into +0 and leaves every other value as it is.
        switch (c.kind) {
        case Kind::seek: return qHashMulti(seed, static_cast<int>(c.kind), c.seconds_ + 0.0);
        case Kind::setVolume:
        case Kind::setBalance: return qHashMulti(seed, static_cast<int>(c.kind), c.level_ + 0.0f);
        case Kind::setShuffle:
        case Kind::setRepeat: return qHashMulti(seed, static_cast<int>(c.kind), c.isOn_);
        default: return qHashMulti(seed, static_cast<int>(c.kind));
        }
    }

private:
    explicit TransportCommand(Kind kind) : kind(kind) {}
    TransportCommand(Kind kind, double seconds, float level, bool isOn)
        : kind(kind), seconds_(seconds), level_(level), isOn_(isOn)
    {
    }

    double seconds_ = 0.0;
    float level_ = 0.0f;
    bool isOn_ = false;
};

} // namespace MusicBackendKit
