// Whether a launch shows the welcome window: skip once the current first-run version is
// recorded; record it silently for someone who already set something up; else welcome. The
// application gathers the facts and carries the decision out.
#pragma once

#include "Support/HashCombine.h"

#include <QString>

namespace LibraryBrowser {

struct FirstRunState {
    qint64 completedVersion = 0; // stored under FirstRunPolicy::defaultsKey(), 0 when absent
    bool hasSkinsFolder = false;
    bool hasLastSkin = false;
    bool hasMusicFolder = false;
    bool hasVerifiedServer = false;

    friend bool operator==(const FirstRunState&, const FirstRunState&) = default;
    friend size_t qHash(const FirstRunState& s, size_t seed = 0)
    {
        return Support::hashFields(seed, s.completedVersion, s.hasSkinsFolder, s.hasLastSkin, s.hasMusicFolder,
                                   s.hasVerifiedServer);
    }
};

enum class FirstRunDecision { skip, markCompleted, welcome };

struct FirstRunPolicy {
    // "firstRunVersion": an integer, the first-run version completed.
    static QString defaultsKey() { return QStringLiteral("firstRunVersion"); }
    static constexpr qint64 currentVersion = 1;

    static FirstRunDecision decide(const FirstRunState& state);
};

} // namespace LibraryBrowser
