/*
 * Each refusal overload answers nothing to allow playback, or the switchToThisMac text to refuse
 * it. They differ only in what counts as allowed.
 */
#include "LibraryBrowser/LocalPlaybackGate.h"

namespace LibraryBrowser {

using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::OutputDevice;

std::optional<QString> LocalPlaybackGate::refusal(const OutputDevice::ID& output)
{
    if (output == OutputDevice::thisMacID())
        return std::nullopt;
    return switchToThisMac();
}

std::optional<QString> LocalPlaybackGate::refusal(const OutputSelection& selection)
{
    // Compares the whole selection, so This Mac leading any members is refused.
    if (selection == OutputSelection::thisMac())
        return std::nullopt;
    return switchToThisMac();
}

std::optional<QString> LocalPlaybackGate::refusal(BackendCapabilities source, const OutputDevice::ID& output)
{
    // For example, a remote speaker with a source lacking remoteOutputs is refused, while the same
    // speaker with a source that has it passes.
    if (output == OutputDevice::thisMacID() || source.contains(BackendCapabilities::remoteOutputs))
        return std::nullopt;
    return switchToThisMac();
}

} // namespace LibraryBrowser
