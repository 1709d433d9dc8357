// One library source: a music backend with its id and display name (read once, here), whether
// the user has set it up, and how to check that it can be used now. A copyable value, usable
// from any thread; the two functions hold only what their makers captured.
#pragma once

#include "LibraryBrowser/SourceProbes.h"
#include "MusicBackendKit/MusicBackend.h"

#include <QString>

#include <functional>
#include <memory>

namespace LibraryBrowser {

struct LibrarySource {
    using Probe = SourceProbes::Probe;

    // Without a probe the source probes by connecting its backend (SourceProbes::checking).
    LibrarySource(std::shared_ptr<MusicBackendKit::MusicBackend> backend, std::function<bool()> isConfigured,
                  Probe probe = {});

    QString id;          // the backend's sourceID at construction
    QString displayName; // the backend's displayName at construction
    std::shared_ptr<MusicBackendKit::MusicBackend> backend;
    std::function<bool()> isConfigured; // synchronous, any thread
    Probe probe;                        // never throws
};

} // namespace LibraryBrowser
