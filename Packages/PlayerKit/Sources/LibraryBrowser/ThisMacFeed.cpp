/*
 * Gives This Mac's feed after an event, from the event alone.
 */
#include "LibraryBrowser/ThisMacFeed.h"

namespace LibraryBrowser {

ThisMacFeed after(const ThisMacFeedEvent& event)
{
    switch (event.kind) {
    case ThisMacFeedEvent::Kind::musicAssistantPlayFailed:
        // A failed server play keeps the stream feed only while a Sendspin stream still runs.
        return event.isStreaming ? ThisMacFeed::musicAssistant : ThisMacFeed::local;
    case ThisMacFeedEvent::Kind::musicAssistantPlayRequested:
    case ThisMacFeedEvent::Kind::streamStarted:
        return ThisMacFeed::musicAssistant;
    case ThisMacFeedEvent::Kind::streamStopped:
    case ThisMacFeedEvent::Kind::localPlayRequested:
        return ThisMacFeed::local;
    }
    // Kind values outside the enum give local.
    return ThisMacFeed::local;
}

} // namespace LibraryBrowser
