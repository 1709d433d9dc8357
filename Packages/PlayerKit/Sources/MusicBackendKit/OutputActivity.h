// A one-line summary of what one output of a source is doing, published by sources that drive
// players of their own so the program can see playback start on another output.
#pragma once

#include "MusicBackendKit/NowPlaying.h"
#include "MusicBackendKit/OutputDevice.h"
#include "Support/HashCombine.h"

#include <QString>

#include <optional>

namespace MusicBackendKit {

struct OutputActivity {
    OutputDevice::ID output;                // This Mac's own player is reported as This Mac
    QString name;                           // the output's name as shown
    NowPlaying::State state = NowPlaying::State::stopped;
    std::optional<OutputDevice::ID> leader; // the group leader it plays under; never `output`
    std::optional<double> updatedAt;        // the source's stamp of the last change, in seconds

    OutputActivity() = default;
    OutputActivity(OutputDevice::ID output, QString name, NowPlaying::State state,
                   std::optional<OutputDevice::ID> leader, std::optional<double> updatedAt)
        : output(std::move(output)), name(std::move(name)), state(state),
          leader(std::move(leader)), updatedAt(updatedAt)
    {
    }

    friend bool operator==(const OutputActivity&, const OutputActivity&) = default;
    friend size_t qHash(const OutputActivity& a, size_t seed = 0)
    {
        return Support::hashFields(seed, a.output, a.name, static_cast<int>(a.state), a.leader,
                                   a.updatedAt);
    }
};

} // namespace MusicBackendKit
