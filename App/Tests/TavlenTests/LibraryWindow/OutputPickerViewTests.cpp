// The output picker over the outputs' controller and the real picker model listing the "musicAssistant"
// fake's outputs: the button's title and symbol, the popover's rows and their states, clicks
// through OutputSelection into applyOutputSelection, and a refresh on every opening.
#include "Controllers/OutputsController.h"
#include "LibraryWindow/OutputPickerView.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/RealLibraryObjects.h"
#include "TavlenTestSupport/SettleViews.h"

#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using LibraryBrowser::OutputSelection;
using MusicBackendKit::OutputDevice;
using MusicBackendKitTestSupport::FakeMusicBackend;
using Tavlen::OutputPickerView;
using TavlenTestSupport::PlayerModelFixture;
using Op = FakeMusicBackend::Operation;

namespace {

// Builds a remote output for the fake to list. Leaving `groupable` as nullopt is a different input
// from passing an empty set: the "Picky" device in RowsAreEnabledByAvailabilityAndGrouping passes
// an empty set, and the test expects its checkbox disabled but its Only button enabled.
OutputDevice outputPickerDevice(const char* id, const char* name, bool available = true, bool group = false,
                                std::optional<QSet<OutputDevice::ID>> groupable = std::nullopt)
{
    return OutputDevice(OutputDevice::ID(QString::fromUtf8(id)), QString::fromUtf8(name), OutputDevice::Kind::remote,
                        available, group, std::move(groupable));
}

OutputDevice::ID outputPickerID(const char* raw)
{
    return OutputDevice::ID(QString::fromUtf8(raw));
}

// Owns everything one test needs. The fake's outputs are stored before the picker model refreshes,
// so the model lists them. The view is created after that refresh, so it is first built from a
// filled model.
struct OutputPickerHarness {
    explicit OutputPickerHarness(QList<OutputDevice> outputs)
        : f(QVariantMap(), MusicBackendKit::BackendCapabilities::remoteOutputs), library(f)
    {
        f.musicAssistant->library.outputs = std::move(outputs);
        TestSupport::runTask(library.outputPicker->refresh());
        view = new OutputPickerView(f.model->outputs(), *library.outputPicker);
        host.setCentralWidget(view);
        host.show();
        // Processes the shown window's pending events before any test reads titles or rows.
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    }
    // Closes the window and processes the close while the fixture and library objects still exist.
    // They are declared before `host`, so they are destroyed after it.
    ~OutputPickerHarness()
    {
        host.close();
        TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    }
    QWidget* row(const char* id) const
    {
        // Rows are found by the object name "library.output." plus the device ID. This returns
        // null until a popover exists, and `box` and `only` pass that null through.
        return view->popover() ? view->popover()->findChild<QWidget*>(QStringLiteral("library.output.") + QString::fromUtf8(id))
                               : nullptr;
    }
    QCheckBox* box(const char* id) const
    {
        QWidget* line = row(id);
        return line ? line->findChild<QCheckBox*>(QStringLiteral("library.output.check")) : nullptr;
    }
    QPushButton* only(const char* id) const
    {
        QWidget* line = row(id);
        return line ? line->findChild<QPushButton*>(QStringLiteral("library.output.only")) : nullptr;
    }
    qsizetype regroupCalls() const
    {
        // Counts every regrouping request that reached either backend: setting group members or
        // transferring on Music Assistant, and transferring on the folder backend. Zero means a
        // click reached neither backend.
        return f.musicAssistant->callCount(Op::setGroupMembers) + f.musicAssistant->callCount(Op::transfer)
               + f.folder->callCount(Op::transfer);
    }

    PlayerModelFixture f;
    TavlenTestSupport::RealLibraryObjects library;
    QMainWindow host;
    // `setCentralWidget` makes `host` the view's parent, so the window deletes the view.
    OutputPickerView* view = nullptr;
};

} // namespace

// With this Mac alone, the button reads "This Computer". Once this Mac leads "k" and "l", the
// title counts the two members and the symbol gains the ".2" suffix. In the popover, only the
// leader's row carries the leader label and the explanatory tooltip.
TEST(OutputPickerViewTest, ButtonNamesThisMacAloneOrLeadingSpeakers)
{
    OutputPickerHarness h({outputPickerDevice("k", "Kitchen"), outputPickerDevice("l", "Living")});
    EXPECT_EQ(h.view->objectName(), QStringLiteral("library.output"));
    EXPECT_EQ(h.view->toolTip(), QStringLiteral("Output"));
    EXPECT_EQ(h.view->text(), QStringLiteral("This Computer"));
    EXPECT_EQ(h.view->property("symbol").toString(), QStringLiteral("hifispeaker"));
    // The first argument of OutputSelection is the leader and the list holds the members.
    h.f.model->outputs().setOutputSelection(OutputSelection(OutputDevice::thisMacID(), {outputPickerID("k"), outputPickerID("l")}));
    EXPECT_EQ(h.view->text(), QStringLiteral("This Computer + 2"));
    EXPECT_EQ(h.view->property("symbol").toString(), QStringLiteral("hifispeaker.2"));
    h.view->openPopover();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    QWidget* thisMac = h.row("this-mac");
    ASSERT_NE(thisMac, nullptr);
    EXPECT_NE(thisMac->findChild<QLabel*>(QStringLiteral("library.output.leader")), nullptr);
    EXPECT_EQ(thisMac->toolTip(), QStringLiteral("Transport and now-playing follow this output"));
    EXPECT_EQ(h.row("k")->findChild<QLabel*>(QStringLiteral("library.output.leader")), nullptr);
}

// Clicking the checkbox of the only checked output is refused. The box stays checked, the
// selection stays this Mac alone, and no regrouping request is made.
TEST(OutputPickerViewTest, UncheckingTheOnlyOutputChangesNothing)
{
    OutputPickerHarness h({outputPickerDevice("k", "Kitchen")});
    h.view->openPopover();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    QCheckBox* box = h.box("this-mac");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_TRUE(h.box("this-mac")->isChecked());
    EXPECT_EQ(h.f.model->outputs().outputSelection(), OutputSelection::thisMac());
    EXPECT_EQ(h.regroupCalls(), 0);
}

// Here "k" leads "l" and this Mac. Unchecking "k" makes "l", the first member, the leader, and
// this Mac remains its member.
TEST(OutputPickerViewTest, UncheckingTheLeaderOfThreeHandsTheGroupToTheFirstMember)
{
    OutputPickerHarness h({outputPickerDevice("k", "Kitchen"), outputPickerDevice("l", "Living")});
    h.f.model->outputs().setOutputSelection(OutputSelection(outputPickerID("k"), {outputPickerID("l"), OutputDevice::thisMacID()}));
    h.view->openPopover();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    QTest::mouseClick(h.box("k"), Qt::LeftButton);
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.f.model->outputs().outputSelection(), OutputSelection(outputPickerID("l"), {OutputDevice::thisMacID()}));
    EXPECT_FALSE(h.box("k")->isChecked());
    EXPECT_TRUE(h.box("l")->isChecked());
}

// Three cases: "p" is available but has an empty groupable set, so it can be chosen only alone.
// "o" is unavailable, so both of its controls are off. "g" is an unavailable group, so its whole
// row is disabled.
TEST(OutputPickerViewTest, RowsAreEnabledByAvailabilityAndGrouping)
{
    OutputPickerHarness h({outputPickerDevice("p", "Picky", true, false, QSet<OutputDevice::ID>{}),
                           outputPickerDevice("o", "Off", false), outputPickerDevice("g", "Group", false, true)});
    h.view->openPopover();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_FALSE(h.box("p")->isEnabled());
    EXPECT_TRUE(h.only("p")->isEnabled());
    EXPECT_FALSE(h.box("o")->isEnabled());
    EXPECT_FALSE(h.only("o")->isEnabled());
    EXPECT_FALSE(h.row("g")->isEnabled());
}

TEST(OutputPickerViewTest, WithoutSpeakersOnlyThisMacAndTheHintShow)
{
    OutputPickerHarness h({});
    // Marks Music Assistant as not connected and refreshes again, so the model rebuilds from that
    // state before the popover opens.
    h.library.musicAssistantConnected = false;
    TestSupport::runTask(h.library.outputPicker->refresh());
    h.view->openPopover();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    QStringList texts;
    // Collects only the labels visible within the popover, in the order `findChildren` returns
    // them. The list must hold exactly the this-Mac row's name followed by the hint.
    for (QLabel* label : h.view->popover()->findChildren<QLabel*>()) {
        if (label->isVisibleTo(h.view->popover()))
            texts << label->text();
    }
    EXPECT_EQ(texts, (QStringList{"This Computer", "Open the Library to connect to Music Assistant."}));
    EXPECT_NE(h.box("this-mac"), nullptr);
}

// "gone" is not among the listed outputs, so the title falls back to "Speaker".
TEST(OutputPickerViewTest, AMissingLeaderIsTitledSpeakerAndEveryOpeningRefreshes)
{
    OutputPickerHarness h({outputPickerDevice("k", "Kitchen")});
    h.f.model->outputs().setOutputSelection(OutputSelection(outputPickerID("gone"), {}));
    EXPECT_EQ(h.view->text(), QStringLiteral("Speaker"));
    // Each refresh lists the server's outputs once.
    const auto refreshes = h.f.musicAssistant->callCount(MusicBackendKitTestSupport::FakeMusicBackend::Operation::outputs);
    // The count is taken after the harness's own refresh, so only the two openings below are
    // counted. Closing the popover in between makes the second call a fresh opening.
    h.view->openPopover();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    h.view->popover()->close();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    h.view->openPopover();
    TavlenTestSupport::settleViews(TavlenTestSupport::DeferredDeletes::keep);
    EXPECT_EQ(h.f.musicAssistant->callCount(MusicBackendKitTestSupport::FakeMusicBackend::Operation::outputs),
              refreshes + 2);
}
