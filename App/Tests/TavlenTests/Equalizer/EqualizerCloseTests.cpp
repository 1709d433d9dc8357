// The equalizer's close button inside a real skinned window controller: its release closes the
// window through the controller's close path (the window hides, the close hook runs), and a close
// the window refuses leaves it open.
#include "EqualizerRig.h"

#include "../Window/WindowTestRig.h"

#include "Equalizer/EQTitleBarView.h"
#include "SkinWidgets/SpriteButton.h"
#include "Window/SkinWindow.h"

#include "SkinKit/Layout/EQLayout.h"

#include <QCloseEvent>
#include <gtest/gtest.h>

using namespace EqualizerTesting;
using SkinKit::EQLayout;

namespace {

// Refuses every close of the window it watches.
class EQCloseRefuser : public QObject {
protected:
    // Swallows Close events: ignore() marks the close as refused, and returning true keeps the
    // event from the window. All other events pass through unchanged.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        return true;
    }
};

} // namespace

TEST(EqualizerClose, closeButtonRunsTheControllersClosePathAndARefusedCloseKeepsTheWindow)
{
    // Each pass builds a fresh rig, window model and controller, so the refused pass does not see
    // what the closing pass left behind.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "closing");
        EqualizerRig rig(1);
        TavlenTests::WindowTestRig windows;
        windows.model.setSkin(rig.skin.skin);
        Tavlen::EqualizerView* root = nullptr;
        // The controller builds its root view through this factory. root is captured so the test
        // can reach the title bar's close button once the window is shown.
        Tavlen::SkinWindowController controller(
            Tavlen::SkinWindowKind::equalizer(), windows.model.state,
            [&](Tavlen::SkinWindowController& host) -> QWidget* {
                root = new Tavlen::EqualizerView(Tavlen::SkinViewEnvironment{
                    .model = rig.model(),
                    .controller = &host,
                    .clock = rig.fixture.clock(),
                    .sleeper = rig.fixture.clock(),
                    .wallClock = [&rig] { return rig.fixture.wallNow(); },
                });
                return root;
            },
            windows.desktop, windows.clock);
        int closes = 0;
        // closes counts the controller's closed signal; a refused close must not emit it.
        QObject::connect(&controller, &Tavlen::SkinWindowController::closed, [&closes] { ++closes; });
        EQCloseRefuser refuser;
        // The refuser filters the controller's window only in the refused pass.
        if (refused)
            controller.window().installEventFilter(&refuser);
        controller.show();
        TavlenTests::WindowTestRig::settle();
        QApplication::setActiveWindow(&controller.window());
        ASSERT_NE(root, nullptr);
        ASSERT_NE(root->windowFace(), nullptr);
        Tavlen::SpriteButton* close = root->windowFace()->titleBar()->closeButton();
        ASSERT_TRUE(close->isVisible());

        QWindow* window = controller.window().windowHandle();
        // The button's centre is mapped into window coordinates, because QTest sends the events to
        // the window's QWindow, not to the button.
        const QPoint at = close->mapTo(&controller.window(), close->rect().center());
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        EXPECT_TRUE(close->isDown()) << "the title drag strip leaves the button its press";
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        // The window stays visible exactly when the close was refused.
        EXPECT_EQ(controller.window().isVisible(), refused);
        EXPECT_EQ(closes, refused ? 0 : 1);
        // The filter is removed and the window hidden before the refuser and the controller leave
        // this pass's scope.
        controller.window().removeEventFilter(&refuser);
        controller.hide();
    }
}
