// This Mac's feed after each event, and the three forms of the local playback gate.
#include "LibraryBrowser/LocalPlaybackGate.h"
#include "LibraryBrowser/ThisMacFeed.h"

#include <gtest/gtest.h>

using namespace LibraryBrowser;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::OutputDevice;

// Each event alone decides the feed. A failed Music Assistant play keeps musicAssistant only when
// its flag is true and otherwise falls back to local. Requesting or starting a stream gives
// musicAssistant, while stopping one or requesting local play gives local. The last check shows
// that the flag takes part in event equality.
TEST(ThisMacFeedTest, AfterEachEvent)
{
    EXPECT_EQ(after(ThisMacFeedEvent::musicAssistantPlayFailed(true)), ThisMacFeed::musicAssistant);
    EXPECT_EQ(after(ThisMacFeedEvent::musicAssistantPlayFailed(false)), ThisMacFeed::local);
    EXPECT_EQ(after(ThisMacFeedEvent::musicAssistantPlayRequested()), ThisMacFeed::musicAssistant);
    EXPECT_EQ(after(ThisMacFeedEvent::streamStarted()), ThisMacFeed::musicAssistant);
    EXPECT_EQ(after(ThisMacFeedEvent::streamStopped()), ThisMacFeed::local);
    EXPECT_EQ(after(ThisMacFeedEvent::localPlayRequested()), ThisMacFeed::local);
    EXPECT_NE(ThisMacFeedEvent::musicAssistantPlayFailed(true), ThisMacFeedEvent::musicAssistantPlayFailed(false));
}

// Each form refuses with the same message. A bare id passes only for This Mac, and a selection
// passes only when This Mac is its sole output. With localOutput capabilities only This Mac
// passes, while remoteOutputs with kitchen is not refused.
TEST(LocalPlaybackGateTest, RefusesEverythingButThisMac)
{
    const OutputDevice::ID kitchen("kitchen");
    const QString refusal = "Switch the output to This Computer to play local files.";
    EXPECT_FALSE(LocalPlaybackGate::refusal(OutputDevice::thisMacID()));
    EXPECT_EQ(LocalPlaybackGate::refusal(kitchen), refusal);
    EXPECT_FALSE(LocalPlaybackGate::refusal(OutputSelection::thisMac()));
    EXPECT_EQ(LocalPlaybackGate::refusal(OutputSelection(OutputDevice::thisMacID(), {kitchen})), refusal);
    EXPECT_EQ(LocalPlaybackGate::refusal(OutputSelection(kitchen, {})), refusal);
    EXPECT_FALSE(LocalPlaybackGate::refusal(BackendCapabilities::localOutput, OutputDevice::thisMacID()));
    EXPECT_FALSE(LocalPlaybackGate::refusal(BackendCapabilities::remoteOutputs, kitchen));
    EXPECT_EQ(LocalPlaybackGate::refusal(BackendCapabilities::localOutput, kitchen), refusal);
}
