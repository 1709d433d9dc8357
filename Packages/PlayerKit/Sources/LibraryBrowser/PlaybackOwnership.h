// Who owns playback: which output to adopt when playback starts on one by itself (another
// controller of the server started it), and which outputs to stop when playback starts here.
#pragma once

#include "LibraryBrowser/ThisMacFeed.h"
#include "MusicBackendKit/NowPlaying.h"
#include "MusicBackendKit/OutputActivity.h"
#include "MusicBackendKit/OutputDevice.h"
#include "Support/HashCombine.h"

#include <QList>

#include <optional>

namespace LibraryBrowser {

struct PlaybackOwnership {
    // Why the activity list is looked at.
    struct Trigger {
        enum class Kind { activityChanged, connected };

        Kind kind = Kind::connected;
        QList<MusicBackendKit::OutputActivity> previous; // activityChanged: the list before

        static Trigger activityChanged(QList<MusicBackendKit::OutputActivity> previous)
        {
            return {Kind::activityChanged, std::move(previous)};
        }
        static Trigger connected() { return {Kind::connected, {}}; }

        friend bool operator==(const Trigger&, const Trigger&) = default;
    };

    struct Stop {
        enum class Kind { thisMacLocal, musicAssistant };

        Kind kind = Kind::thisMacLocal;
        MusicBackendKit::OutputDevice::ID output; // musicAssistant

        static Stop thisMacLocal() { return {Kind::thisMacLocal, {}}; }
        static Stop musicAssistant(MusicBackendKit::OutputDevice::ID output)
        {
            return {Kind::musicAssistant, std::move(output)};
        }

        friend bool operator==(const Stop&, const Stop&) = default;
        friend size_t qHash(const Stop& s, size_t seed = 0)
        {
            return Support::hashFields(seed, static_cast<int>(s.kind), s.output);
        }
    };

    // The output to adopt as the selected one, or none.
    static std::optional<MusicBackendKit::OutputDevice::ID>
    adoption(const std::optional<MusicBackendKit::OutputDevice::ID>& selected,
             MusicBackendKit::NowPlaying::State selectedState,
             const QList<MusicBackendKit::OutputActivity>& activity, const Trigger& trigger);

    // At most two stops, This Mac's first.
    static QList<Stop> stops(const MusicBackendKit::OutputDevice::ID& startingOn,
                             const std::optional<MusicBackendKit::OutputDevice::ID>& previous,
                             ThisMacFeed thisMacFeed, bool thisMacSounding,
                             const QList<MusicBackendKit::OutputActivity>& activity);
};

} // namespace LibraryBrowser
