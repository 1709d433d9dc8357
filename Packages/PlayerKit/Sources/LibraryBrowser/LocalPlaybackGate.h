// Whether local files or a library play request may start with the selected output; the text
// to show when not.
#pragma once

#include "LibraryBrowser/OutputSelection.h"
#include "MusicBackendKit/BackendCapabilities.h"
#include "MusicBackendKit/OutputDevice.h"
#include "Support/PlatformWords.h"

#include <QString>

#include <optional>

namespace LibraryBrowser {

struct LocalPlaybackGate {
    static QString switchToThisMac()
    {
        return Support::PlatformWords::apply(QStringLiteral("Switch the output to This Mac to play local files."));
    }

    // None when the output is This Mac.
    static std::optional<QString> refusal(const MusicBackendKit::OutputDevice::ID& output);
    // None only for This Mac alone (no members).
    static std::optional<QString> refusal(const OutputSelection& selection);
    // Before a library play request: none when the output is This Mac or the active source
    // plays on remote outputs itself.
    static std::optional<QString> refusal(MusicBackendKit::BackendCapabilities source,
                                          const MusicBackendKit::OutputDevice::ID& output);
};

} // namespace LibraryBrowser
