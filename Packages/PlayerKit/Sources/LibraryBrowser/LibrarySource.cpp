/*
 * Builds a library source from its backend, reading the id and name once and supplying a
 * connect-based probe when none is given.
 */
#include "LibraryBrowser/LibrarySource.h"

namespace LibraryBrowser {

// id and displayName read the parameter `backend` before it is moved, which depends on both being
// declared before the backend member.
LibrarySource::LibrarySource(std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                             std::function<bool()> isConfigured, Probe probe)
    : id(backend->sourceID()), displayName(backend->displayName()), backend(std::move(backend)),
      isConfigured(std::move(isConfigured)), probe(std::move(probe))
{
    if (!this->probe) {
        // The lambda holds its own shared pointer copy, so the probe keeps the backend alive
        // independently of this source.
        std::shared_ptr<MusicBackendKit::MusicBackend> connecting = this->backend;
        this->probe = SourceProbes::checking(
            [connecting](Support::CancellationToken token) { return connecting->connect(std::move(token)); });
    }
}

} // namespace LibraryBrowser
