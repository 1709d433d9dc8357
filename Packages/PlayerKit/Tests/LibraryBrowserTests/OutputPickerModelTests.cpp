// The output picker's list: not connected, overlapping refreshes, failures, cancellation, This
// Mac from the server, and the sort.
#include "LibraryBrowser/OutputPickerModel.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "MusicBackendKitTestSupport/TaskProbe.h"
#include "TestSupport/RunTask.h"
#include "Support/CancelledError.h"
#include "Support/Completion.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace LibraryBrowser;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::OutputDevice;
using MusicBackendKitTestSupport::FakeMusicBackend;
using MusicBackendKitTestSupport::TaskProbe;
using Operation = FakeMusicBackend::Operation;

namespace {

// Builds a listed remote output; the name is kept apart from the id so a sort test can read names,
// the group flag decides whether it lands among speakers or groups, and the last argument leaves
// the groupable set absent.
OutputDevice outputPickerDevice(const QString& id, const QString& name, bool group = false)
{
    return OutputDevice(OutputDevice::ID(id), name, OutputDevice::Kind::remote, true, group, std::nullopt);
}

// Keeps the devices' order, so one comparison checks both membership and sort order.
QStringList outputPickerNames(const QList<OutputDevice>& devices)
{
    QStringList names;
    for (const OutputDevice& device : devices)
        names.append(device.name);
    return names;
}

// The picker is declared after remote and connected, so both exist before it is built. Its second
// argument is the connection check: the coroutine reads connected on each call, so a test sets it
// before refresh().
class OutputPickerModelTest : public testing::Test {
protected:
    std::shared_ptr<FakeMusicBackend> remote =
        std::make_shared<FakeMusicBackend>("musicAssistant", "Music Assistant", BackendCapabilities::remoteOutputs);
    bool connected = true;
    OutputPickerModel picker{remote, [this]() -> QCoro::Task<bool> { co_return connected; }};
};

} // namespace

// Before any refresh, the picker shows only This Mac and a hint built from the backend's display
// name, the fake's second constructor argument.
TEST_F(OutputPickerModelTest, StartsWithThisMacAndTheHint)
{
    EXPECT_EQ(picker.devices(), QList<OutputDevice>{OutputDevice::thisMac()});
    EXPECT_EQ(picker.hint(), QString("Open the Library to connect to Music Assistant."));
    connected = false;
    TestSupport::runTask(picker.refresh());
    EXPECT_EQ(picker.devices(), QList<OutputDevice>{OutputDevice::thisMac()});
    EXPECT_EQ(picker.hint(), OutputPickerModel::notConnectedHint());
    // Zero calls shows that a failed connection check stops refresh() before it asks the backend
    // for outputs.
    EXPECT_EQ(remote->callCount(Operation::outputs), 0);
}

TEST_F(OutputPickerModelTest, SortsSpeakersThenGroupsAndDropsThisMac)
{
    // The input is unsorted and holds the server's own This Mac entry, which must not appear a
    // second time in the result.
    remote->library.outputs = {outputPickerDevice("g2", "Upstairs", true), outputPickerDevice("s10", "Speaker 10"),
                               outputPickerDevice("this-mac", "This Mac"), outputPickerDevice("s9", "speaker 9"),
                               outputPickerDevice("g1", "Everywhere", true), outputPickerDevice("k", "Kitchen")};
    QSignalSpy devices(&picker, &OutputPickerModel::devicesChanged);
    TestSupport::runTask(picker.refresh());

    // Speakers come before groups, and names compare ignoring case and by number: "speaker 9"
    // precedes "Speaker 10", though a plain or merely case-blind compare would put "Speaker 10"
    // first. thisMac() leads, shown as "This Computer".
    EXPECT_EQ(outputPickerNames(picker.devices()),
              (QStringList{"This Computer", "Kitchen", "speaker 9", "Speaker 10", "Everywhere", "Upstairs"}));
    EXPECT_EQ(outputPickerNames(picker.speakers()), (QStringList{"Kitchen", "speaker 9", "Speaker 10"}));
    EXPECT_EQ(outputPickerNames(picker.groups()), (QStringList{"Everywhere", "Upstairs"}));
    EXPECT_FALSE(picker.hint());
    // reconcile keeps an id that is still listed and falls back to thisMacID() for one that has
    // gone.
    EXPECT_EQ(picker.reconcile(OutputDevice::ID("k")), OutputDevice::ID("k"));
    EXPECT_EQ(picker.reconcile(OutputDevice::ID("gone")), OutputDevice::thisMacID());

    TestSupport::runTask(picker.refresh()); // the same list notifies nobody
    // One signal, from the first refresh only, shows that an unchanged list emits no
    // devicesChanged.
    EXPECT_EQ(devices.count(), 1);
}

// Only the first call to the check waits on firstCheck; the counter lets the second refresh pass
// at once, so the two overlap with the earlier one finishing last.
TEST_F(OutputPickerModelTest, TheLaterOfTwoOverlappingRefreshesWins)
{
    // The first refresh waits on its connection check until the test answers it.
    Support::Completion<bool> firstCheck;
    int checks = 0;
    OutputPickerModel overlapping(remote, [&]() -> QCoro::Task<bool> {
        if (++checks > 1)
            co_return true;
        auto waiting = firstCheck.wait();
        co_return co_await std::move(waiting);
    });
    // The probe keeps the first refresh's task so the test can later check that it ended.
    TaskProbe<void> earlier(overlapping.refresh());
    remote->library.outputs = {outputPickerDevice("b", "New")};
    TestSupport::runTask(overlapping.refresh());
    EXPECT_EQ(outputPickerNames(overlapping.devices()), (QStringList{"This Computer", "New"}));

    remote->library.outputs = {outputPickerDevice("a", "Old")};
    // The list now says "Old", so if the stale refresh applied its result the names would change.
    firstCheck.resolve(true);
    // Drains the queued continuations so the resumed first refresh runs to its end before the
    // asserts.
    TestSupport::runPending();
    ASSERT_TRUE(earlier.isDone());
    // Two calls show that the stale refresh still asked the backend; only its result is dropped,
    // and "New" stays.
    EXPECT_EQ(remote->callCount(Operation::outputs), 2);
    EXPECT_EQ(outputPickerNames(overlapping.devices()), (QStringList{"This Computer", "New"}));
}

TEST_F(OutputPickerModelTest, AFailureShowsItsSentenceAndACancellationNothing)
{
    remote->library.outputs = {outputPickerDevice("k", "Kitchen")};
    TestSupport::runTask(picker.refresh());

    // A cancelled refresh leaves the last good list and no hint.
    remote->fail(Operation::outputs, Support::CancelledError());
    TestSupport::runTask(picker.refresh());
    EXPECT_EQ(outputPickerNames(picker.devices()), (QStringList{"This Computer", "Kitchen"}));
    EXPECT_FALSE(picker.hint());

    // notConnected clears the list back to This Mac alone and shows its own sentence.
    remote->fail(Operation::outputs, MusicBackendError::notConnected());
    TestSupport::runTask(picker.refresh());
    EXPECT_EQ(picker.devices(), QList<OutputDevice>{OutputDevice::thisMac()});
    EXPECT_EQ(picker.hint(), QString("Not connected to the music source."));

    // A backend error shows the generic sentence.
    remote->fail(Operation::outputs, MusicBackendError::backend(""));
    TestSupport::runTask(picker.refresh());
    EXPECT_EQ(picker.hint(), QString("Could not list the speakers."));

    // A thrown int, not a std::exception, also gets the generic sentence; the fake fails only this
    // one call.
    remote->failWith(Operation::outputs, std::make_exception_ptr(42), FakeMusicBackend::Times::once);
    TestSupport::runTask(picker.refresh());
    EXPECT_EQ(picker.hint(), QString("Could not list the speakers."));
}
