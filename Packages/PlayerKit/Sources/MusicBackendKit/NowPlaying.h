// What one output is playing, with the rule that extrapolates the elapsed time between updates.
//
// Dates are wall-clock dates (a source may derive them from a server's seconds-since-1970
// stamps); nothing here reads a clock: every operation takes its date as an argument.
#pragma once

#include "MusicBackendKit/ArtworkRef.h"
#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/OutputDevice.h"
#include "Support/HashCombine.h"

#include <QString>

#include <chrono>
#include <optional>

namespace MusicBackendKit {

struct NowPlaying {
    using Date = std::chrono::system_clock::time_point;

    enum class State { stopped, loading, playing, paused };

    // Seconds after a whole second of remote elapsed time at which the time display redraws.
    static constexpr double clockLead = 0.05;

    OutputDevice::ID output;          // the output this record describes
    State state = State::stopped;
    std::optional<MediaID> item;      // the library item playing, when the source knows it
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<double> duration;   // seconds; absent when the source reports no length
    double elapsed = 0.0;             // seconds into the item at updatedAt
    Date updatedAt;                   // when elapsed was true
    std::optional<float> volume;      // fraction 0…1
    std::optional<ArtworkRef> artwork;
    // How the output's queue plays on, when the source reports it: in shuffled order, and
    // repeating (one item or the whole queue).
    std::optional<bool> isShuffled;
    std::optional<bool> repeats;

    NowPlaying() = default;
    NowPlaying(OutputDevice::ID output, State state, std::optional<MediaID> item,
               std::optional<QString> title, std::optional<QString> artist,
               std::optional<QString> album, std::optional<double> duration, double elapsed,
               Date updatedAt, std::optional<float> volume, std::optional<ArtworkRef> artwork);

    // An output with nothing to report: stopped, elapsed 0, nothing else known.
    static NowPlaying idle(OutputDevice::ID on, Date at);

    // The elapsed time extrapolated to `at`: a playing record advances from updatedAt (never
    // backwards), a positive duration caps it, and the result is at least 0 (NaN gives 0).
    double elapsedAt(Date at) const;

    // The date from which the time display counts its second boundaries: updatedAt plus
    // clockLead minus the fraction of elapsed. Absent for This Mac, when not playing, or when
    // elapsed is not finite.
    std::optional<Date> remoteClockAnchor(const OutputDevice::ID& selected) const;
    // The same, absent when the display follows the local player.
    std::optional<Date> remoteClockAnchor(bool followsLocalPlayer) const;

    friend bool operator==(const NowPlaying&, const NowPlaying&) = default;
    friend size_t qHash(const NowPlaying& n, size_t seed = 0)
    {
        return Support::hashFields(seed, n.output, static_cast<int>(n.state), n.item, n.title,
                                   n.artist, n.album, n.duration, n.elapsed,
                                   qint64(n.updatedAt.time_since_epoch().count()), n.volume,
                                   n.artwork, n.isShuffled, n.repeats);
    }

private:
    std::optional<Date> anchor() const;
};

} // namespace MusicBackendKit
