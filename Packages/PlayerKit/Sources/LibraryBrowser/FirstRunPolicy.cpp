/*
 * Turns the gathered first-run facts into one decision, checked in order: a recorded version at or
 * above currentVersion skips before any setup fact counts.
 */
#include "LibraryBrowser/FirstRunPolicy.h"

namespace LibraryBrowser {

FirstRunDecision FirstRunPolicy::decide(const FirstRunState& state)
{
    if (state.completedVersion >= currentVersion)
        return FirstRunDecision::skip;
    if (state.hasSkinsFolder || state.hasLastSkin || state.hasMusicFolder || state.hasVerifiedServer)
        return FirstRunDecision::markCompleted;
    return FirstRunDecision::welcome;
}

} // namespace LibraryBrowser
