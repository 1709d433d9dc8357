// Output moves, adoption of playback started elsewhere, and the stops when playback starts.
#include "LibraryBrowser/OutputMove.h"
#include "LibraryBrowser/PlaybackOwnership.h"

#include <gtest/gtest.h>

using namespace LibraryBrowser;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputActivity;
using MusicBackendKit::OutputDevice;
using State = NowPlaying::State;
using Stop = PlaybackOwnership::Stop;
using Trigger = PlaybackOwnership::Trigger;
using ID = OutputDevice::ID;

namespace {

const ID ownershipA("A"), ownershipB("B"), ownershipC("C");
const ID& ownershipThisMac = OutputDevice::thisMacID();

// Builds an activity entry whose name is its id, with an optional leader for an output that plays
// as a group member and an optional update stamp.
OutputActivity ownershipEntry(const ID& output, State state, std::optional<ID> leader = std::nullopt,
                              std::optional<double> updatedAt = std::nullopt)
{
    return OutputActivity(output, output.rawValue, state, std::move(leader), updatedAt);
}

} // namespace

TEST(OutputMoveTest, Decide)
{
    // Between remote outputs, paused moves with transfer(false) and loading with transfer(true).
    EXPECT_EQ(OutputMove::decide(ownershipA, ownershipB, State::paused, ThisMacFeed::local), OutputMove::transfer(false));
    EXPECT_EQ(OutputMove::decide(ownershipA, ownershipB, State::loading, ThisMacFeed::local), OutputMove::transfer(true));
    // From This Mac, a server-fed feed transfers, but a local feed keeps playing locally whether
    // playing or paused.
    EXPECT_EQ(OutputMove::decide(ownershipThisMac, ownershipB, State::playing, ThisMacFeed::musicAssistant),
              OutputMove::transfer(true));
    EXPECT_EQ(OutputMove::decide(ownershipThisMac, ownershipB, State::playing, ThisMacFeed::local), OutputMove::keepLocal());
    EXPECT_EQ(OutputMove::decide(ownershipThisMac, ownershipB, State::paused, ThisMacFeed::local), OutputMove::keepLocal());
    // A stopped player or a move to the same output only changes the selection.
    EXPECT_EQ(OutputMove::decide(ownershipA, ownershipB, State::stopped, ThisMacFeed::local), OutputMove::select());
    EXPECT_EQ(OutputMove::decide(ownershipA, ownershipA, State::playing, ThisMacFeed::local), OutputMove::select());
}

TEST(PlaybackOwnershipTest, Adoption)
{
    const QList<OutputActivity> activity{ownershipEntry(ownershipA, State::playing, ownershipC, 9),
                                         ownershipEntry(ownershipB, State::playing, std::nullopt, 5),
                                         ownershipEntry(ownershipC, State::playing, std::nullopt, 5)};
    // Members and the selected output are never adopted; ties go to the earlier entry.
    EXPECT_EQ(PlaybackOwnership::adoption(std::nullopt, State::stopped, activity, Trigger::connected()), ownershipB);
    // With B selected it is skipped, leaving C.
    EXPECT_EQ(PlaybackOwnership::adoption(ownershipB, State::stopped, activity, Trigger::connected()), ownershipC);
    // A selection that is playing or loading adopts nothing.
    EXPECT_EQ(PlaybackOwnership::adoption(ownershipB, State::playing, activity, Trigger::connected()), std::nullopt);
    EXPECT_EQ(PlaybackOwnership::adoption(ownershipB, State::loading, activity, Trigger::connected()), std::nullopt);

    // Outputs that were already playing before are not adopted again.
    const QList<OutputActivity> before{ownershipEntry(ownershipB, State::playing)};
    // B played before, so only C counts as newly playing.
    EXPECT_EQ(PlaybackOwnership::adoption(std::nullopt, State::stopped, activity, Trigger::activityChanged(before)),
              ownershipC);
    // The only playing output was already playing, so nothing is adopted.
    EXPECT_EQ(PlaybackOwnership::adoption(std::nullopt, State::stopped, {ownershipEntry(ownershipB, State::playing)},
                                          Trigger::activityChanged(before)),
              std::nullopt);

    // After a connection with nothing playing: a paused output only when the selection is stopped.
    const QList<OutputActivity> paused{ownershipEntry(ownershipA, State::paused, std::nullopt, 1),
                                       ownershipEntry(ownershipB, State::paused, std::nullopt, 3)};
    // Between the paused outputs, B's stamp of 3 beats A's 1, so the latest stamp wins.
    EXPECT_EQ(PlaybackOwnership::adoption(ownershipC, State::stopped, paused, Trigger::connected()), ownershipB);
    EXPECT_EQ(PlaybackOwnership::adoption(ownershipC, State::paused, paused, Trigger::connected()), std::nullopt);
    // An absent or NaN stamp counts as 0.
    const QList<OutputActivity> stamps{ownershipEntry(ownershipA, State::playing, std::nullopt, std::nan("")),
                                       ownershipEntry(ownershipB, State::playing, std::nullopt, -1)};
    // B's stamp of -1 stays below the 0 that NaN counts as, so A wins.
    EXPECT_EQ(PlaybackOwnership::adoption(ownershipC, State::stopped, stamps, Trigger::connected()), ownershipA);
}

TEST(PlaybackOwnershipTest, Stops)
{
    const QList<OutputActivity> activity{ownershipEntry(ownershipA, State::playing),
                                         ownershipEntry(ownershipB, State::stopped),
                                         ownershipEntry(ownershipC, State::loading)};
    // Starting on This Mac never stops This Mac.
    EXPECT_EQ(PlaybackOwnership::stops(ownershipThisMac, ownershipA, ThisMacFeed::local, true, activity),
              (QList<Stop>{Stop::musicAssistant(ownershipA)}));
    // Starting on B stops local This Mac playback first, then A through the server.
    EXPECT_EQ(PlaybackOwnership::stops(ownershipB, ownershipA, ThisMacFeed::local, true, activity),
              (QList<Stop>{Stop::thisMacLocal(), Stop::musicAssistant(ownershipA)}));
    // With This Mac fed by the server, it is stopped through the server as an output.
    EXPECT_EQ(PlaybackOwnership::stops(ownershipB, std::nullopt, ThisMacFeed::musicAssistant, true, activity),
              (QList<Stop>{Stop::musicAssistant(ownershipThisMac)}));
    // This Mac playing as a member of the new output's group keeps playing.
    const QList<OutputActivity> joined{ownershipEntry(ownershipThisMac, State::playing, ownershipB)};
    EXPECT_EQ(PlaybackOwnership::stops(ownershipB, std::nullopt, ThisMacFeed::musicAssistant, true, joined), QList<Stop>{});
    // A stopped or loading previous output is not stopped again; nor one absent from the list.
    EXPECT_EQ(PlaybackOwnership::stops(ownershipA, ownershipB, ThisMacFeed::local, false, activity), QList<Stop>{});
    EXPECT_EQ(PlaybackOwnership::stops(ownershipA, ownershipC, ThisMacFeed::local, false, activity), QList<Stop>{});
    EXPECT_EQ(PlaybackOwnership::stops(ownershipA, ID("gone"), ThisMacFeed::local, false, activity), QList<Stop>{});
    // Group relations between the previous and the new output.
    const QList<OutputActivity> grouped{ownershipEntry(ownershipA, State::playing, ownershipB),
                                        ownershipEntry(ownershipB, State::playing)};
    // A plays under B, so moving to B stops nothing, and moving from B to its member A stops
    // nothing either.
    EXPECT_EQ(PlaybackOwnership::stops(ownershipB, ownershipA, ThisMacFeed::local, false, grouped), QList<Stop>{});
    EXPECT_EQ(PlaybackOwnership::stops(ownershipA, ownershipB, ThisMacFeed::local, false, grouped), QList<Stop>{});
}
