// What This Mac plays: its own queue through the local engine, or a Music Assistant stream that
// a server sends it as a Sendspin player; and the rule that gives the feed after each event.
#pragma once

#include <QHashFunctions>

namespace LibraryBrowser {

enum class ThisMacFeed { local, musicAssistant };

inline size_t qHash(ThisMacFeed feed, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(feed), seed);
}

// What can happen to This Mac's feed.
struct ThisMacFeedEvent {
    enum class Kind {
        musicAssistantPlayFailed, // a play request to the server for This Mac failed
        musicAssistantPlayRequested,
        streamStarted,
        streamStopped,
        localPlayRequested,
    };

    Kind kind = Kind::localPlayRequested;
    bool isStreaming = false; // musicAssistantPlayFailed: a Sendspin stream still runs

    static ThisMacFeedEvent musicAssistantPlayFailed(bool isStreaming)
    {
        return {Kind::musicAssistantPlayFailed, isStreaming};
    }
    static ThisMacFeedEvent musicAssistantPlayRequested() { return {Kind::musicAssistantPlayRequested, false}; }
    static ThisMacFeedEvent streamStarted() { return {Kind::streamStarted, false}; }
    static ThisMacFeedEvent streamStopped() { return {Kind::streamStopped, false}; }
    static ThisMacFeedEvent localPlayRequested() { return {Kind::localPlayRequested, false}; }

    friend bool operator==(const ThisMacFeedEvent&, const ThisMacFeedEvent&) = default;
};

// The feed after `event`, whatever the feed was before.
ThisMacFeed after(const ThisMacFeedEvent& event);

} // namespace LibraryBrowser
