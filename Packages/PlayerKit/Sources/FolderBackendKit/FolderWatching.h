// A watcher of one music folder, as the folder backend sees it: it calls its change callback
// (given at creation) once per delivered batch of changes, on a thread of its own, until it is
// stopped. The backend creates one per connection and stops it when it disconnects.
#pragma once

#include "FolderBackendKit/FolderChange.h"

#include <functional>

namespace FolderBackendKit {

class FolderWatching {
public:
    // Called on the watcher's own thread, one call at a time; it must hand work elsewhere.
    using OnChange = std::function<void(FolderChange)>;

    // Destroying a watcher stops it: every implementation's destructor calls stop().
    virtual ~FolderWatching() = default;

    // Whether the watcher holds a live watch of its folder. Any thread.
    virtual bool isRunning() const = 0;

    // Ends the watching for good: after it returns no further callback starts (one already
    // running finishes). Any thread, also from inside the callback; a second call does nothing.
    virtual void stop() = 0;
};

} // namespace FolderBackendKit
