/*
 * Holds the feed; setting the same value again emits nothing.
 */
#include "LibraryBrowser/ThisMacFeedState.h"

namespace LibraryBrowser {

void ThisMacFeedState::setFeed(ThisMacFeed feed)
{
    if (feed == feed_)
        return;
    feed_ = feed;
    Q_EMIT feedChanged();
}

} // namespace LibraryBrowser
