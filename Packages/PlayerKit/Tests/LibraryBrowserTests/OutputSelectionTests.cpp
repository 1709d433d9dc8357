// Output selection rules: toggling, selecting only, reconciling, adding and the label.
#include "LibraryBrowser/OutputSelection.h"

#include <gtest/gtest.h>

using namespace LibraryBrowser;
using MusicBackendKit::OutputDevice;
using Step = OutputSelection::Step;
using ID = OutputDevice::ID;

namespace {

// The id also serves as the name. The groupable set is absent when not given, which canAdd treats
// as no limit; an empty set refuses every pairing.
OutputDevice outputSelectionDevice(const QString& id, bool available = true, bool group = false,
                                   std::optional<QSet<ID>> groupable = std::nullopt)
{
    return OutputDevice(ID(id), id, OutputDevice::Kind::remote, available, group, std::move(groupable));
}

// L plays the leader, A and B the members, and G a group device.
const ID outputSelectionL("L"), outputSelectionA("A"), outputSelectionB("B"), outputSelectionG("G");

// Only G has its group flag set; toggling reads this list to treat a click on G as a move to a
// group.
const QList<OutputDevice> outputSelectionDevices{outputSelectionDevice("L"), outputSelectionDevice("A"),
                                                 outputSelectionDevice("B"),
                                                 outputSelectionDevice("G", true, true)};

} // namespace

// Only the leader's own occurrences leave the members; the repeated A is kept. all() puts the
// leader first and then the members in order. thisMac() is This Mac leading nobody.
TEST(OutputSelectionTest, InitializerDropsTheLeaderFromTheMembers)
{
    const OutputSelection selection(outputSelectionL, {outputSelectionA, outputSelectionL, outputSelectionB, outputSelectionA});
    EXPECT_EQ(selection.members, (QList<ID>{outputSelectionA, outputSelectionB, outputSelectionA}));
    EXPECT_EQ(selection.all(), (QList<ID>{outputSelectionL, outputSelectionA, outputSelectionB, outputSelectionA}));
    EXPECT_EQ(OutputSelection::thisMac(), OutputSelection(OutputDevice::thisMacID(), {}));
}

// Each case gives a start, the clicked id, and the expected change: the new selection plus the
// ordered steps. From the cases, setMembers(leader, added, removed) adds its second list and
// removes its third, and move(x) sends playback to x.
TEST(OutputSelectionTest, TogglingFollowsTheTable)
{
    struct Case {
        const char* id;
        OutputSelection from;
        ID clicked;
        OutputSelection::Change expected;
    };
    // Clicking a group dissolves the current members before moving to it. Clicking the leader of
    // two removes both members, moves to A, then adds B under A. A lone leader's click changes
    // nothing and has no steps.
    const QList<Case> cases{
        {"groupLeaderItself", {outputSelectionG, {}}, outputSelectionG, {{outputSelectionG, {}}, {}}},
        {"groupLeaderOther", {outputSelectionG, {}}, outputSelectionA, {{outputSelectionA, {}}, {Step::move(outputSelectionA)}}},
        {"toGroup", {outputSelectionL, {outputSelectionA}}, outputSelectionG,
         {{outputSelectionG, {}}, {Step::setMembers(outputSelectionL, {}, {outputSelectionA}), Step::move(outputSelectionG)}}},
        {"onlyLeader", {outputSelectionL, {}}, outputSelectionL, {{outputSelectionL, {}}, {}}},
        {"leaderOfTwo", {outputSelectionL, {outputSelectionA, outputSelectionB}}, outputSelectionL,
         {{outputSelectionA, {outputSelectionB}},
          {Step::setMembers(outputSelectionL, {}, {outputSelectionA, outputSelectionB}), Step::move(outputSelectionA),
           Step::setMembers(outputSelectionA, {outputSelectionB}, {})}}},
        {"leaderOfOne", {outputSelectionL, {outputSelectionA}}, outputSelectionL,
         {{outputSelectionA, {}}, {Step::setMembers(outputSelectionL, {}, {outputSelectionA}), Step::move(outputSelectionA)}}},
        {"member", {outputSelectionL, {outputSelectionA, outputSelectionB}}, outputSelectionA,
         {{outputSelectionL, {outputSelectionB}}, {Step::setMembers(outputSelectionL, {}, {outputSelectionA})}}},
        {"newOutput", {outputSelectionL, {outputSelectionA}}, outputSelectionB,
         {{outputSelectionL, {outputSelectionA, outputSelectionB}}, {Step::setMembers(outputSelectionL, {outputSelectionB}, {})}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from.toggling(c.clicked, outputSelectionDevices), c.expected) << c.id;
}

TEST(OutputSelectionTest, SelectingOnlyTheLeaderDissolvesTheGroupWithoutMoving)
{
    // Selecting only the current leader drops its members and needs no move; another output is
    // reached with a single move.
    EXPECT_EQ(OutputSelection(outputSelectionL, {outputSelectionA}).selectingOnly(outputSelectionL),
              (OutputSelection::Change{{outputSelectionL, {}}, {Step::setMembers(outputSelectionL, {}, {outputSelectionA})}}));
    EXPECT_EQ(OutputSelection(outputSelectionL, {}).selectingOnly(outputSelectionB),
              (OutputSelection::Change{{outputSelectionB, {}}, {Step::move(outputSelectionB)}}));
}

TEST(OutputSelectionTest, ReconciledKeepsThisMacAndAvailableOutputs)
{
    const QList<OutputDevice> devices{outputSelectionDevice("A", false), outputSelectionDevice("B")};
    // A is unavailable, so it is dropped, and B, the first member still listed, becomes leader.
    // This Mac stays as a member although the device list lacks it.
    EXPECT_EQ(OutputSelection(outputSelectionA, {outputSelectionB, OutputDevice::thisMacID()}).reconciled(devices),
              OutputSelection(outputSelectionB, {OutputDevice::thisMacID()}));
    // When neither the leader nor any member survives, the result falls back to thisMac().
    EXPECT_EQ(OutputSelection(outputSelectionA, {outputSelectionL}).reconciled(devices), OutputSelection::thisMac());
}

TEST(OutputSelectionTest, CanAddRefusesUnavailableGroupsAndUngroupable)
{
    const OutputSelection selection(outputSelectionL, {outputSelectionA});
    // Refused: an unavailable output, and any group device, whatever its groupable set.
    EXPECT_FALSE(OutputSelection::canAdd(outputSelectionDevice("B", false), selection));
    EXPECT_FALSE(OutputSelection::canAdd(outputSelectionDevice("G", true, true), selection));
    // With no groupable set, an available speaker can always join.
    EXPECT_TRUE(OutputSelection::canAdd(outputSelectionDevice("B"), selection));
    // A given set must hold every output already selected: {A} lacks leader L and is refused, {A,
    // L} passes, and an empty set refuses.
    EXPECT_FALSE(OutputSelection::canAdd(outputSelectionDevice("B", true, false, QSet<ID>{outputSelectionA}), selection));
    EXPECT_TRUE(OutputSelection::canAdd(outputSelectionDevice("B", true, false, QSet<ID>{outputSelectionA, outputSelectionL}), selection));
    EXPECT_FALSE(OutputSelection::canAdd(outputSelectionDevice("B", true, false, QSet<ID>{}), selection));
    // A member's own entry does not count against it.
    EXPECT_TRUE(OutputSelection::canAdd(outputSelectionDevice("A", true, false, QSet<ID>{outputSelectionL}), selection));
}

TEST(OutputSelectionTest, Label)
{
    // The lookup names only L; other ids show their raw value.
    const auto names = [](const ID& id) { return id == outputSelectionL ? QString("Kitchen") : id.rawValue; };
    EXPECT_EQ(OutputSelection(outputSelectionL, {}).label(names), "Kitchen");
    // The label is the leader's name plus " + n" for the n members; with no members it is the name
    // alone.
    EXPECT_EQ(OutputSelection(outputSelectionL, {outputSelectionA}).label(names), "Kitchen + 1");
}
