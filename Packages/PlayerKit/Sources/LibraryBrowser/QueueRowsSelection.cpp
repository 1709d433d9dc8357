/*
 * Chooses the playlist window's queue. The local engine's queue is shown only when This Mac is
 * selected and plays its own queue; otherwise the server's queue for that output is shown if the
 * server allows queue editing, and none is shown if it does not.
 */
#include "LibraryBrowser/QueueRowsSelection.h"

namespace LibraryBrowser {

using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::OutputDevice;

QueueRowsSource QueueRowsSelection::choose(const OutputDevice::ID& output, ThisMacFeed feed,
                                           BackendCapabilities remoteCapabilities)
{
    if (output == OutputDevice::thisMacID() && feed == ThisMacFeed::local)
        return QueueRowsSource::local();
    // This Mac fed a Music Assistant stream reaches this check and shows the server's queue.
    if (remoteCapabilities.contains(BackendCapabilities::queueEditing))
        return QueueRowsSource::remote(output);
    return QueueRowsSource::none();
}

} // namespace LibraryBrowser
