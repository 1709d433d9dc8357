/*
 * Derives the save target from the same decision that picks the shown queue, so saving goes where
 * the rows come from: local rows to a file, remote rows to that output's server, and none to
 * refused.
 */
#include "LibraryBrowser/QueueSaveTarget.h"

#include "LibraryBrowser/QueueRowsSelection.h"

namespace LibraryBrowser {

QueueSaveTarget QueueSaveTarget::load(const MusicBackendKit::OutputDevice::ID& output, ThisMacFeed feed,
                                      MusicBackendKit::BackendCapabilities capabilities)
{
    const QueueRowsSource rows = QueueRowsSelection::choose(output, feed, capabilities);
    switch (rows.kind) {
    case QueueRowsSource::Kind::local: return file();
    case QueueRowsSource::Kind::remote: return remote(rows.output);
    case QueueRowsSource::Kind::none: break;
    }
    return refused();
}

} // namespace LibraryBrowser
