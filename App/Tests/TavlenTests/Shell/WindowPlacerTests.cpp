// The shell places every ordinary window as it first shows, clear of the player's windows as far as
// the screen allows, fits it again once a window manager has framed it, and leaves it where the
// user moved it after that. Offscreen, on its
// 800 × 600 screen, with the main window and the equalizer where a launch puts them.
#include "ShellRig.h"

#include "Shell/FileInfoPanel.h"
#include "Shell/Welcome/WelcomeWindowController.h"
#include "Shell/WindowPlacement.h"
#include "Shell/WindowRegistry.h"
#include "Window/SkinWindow.h"
#include "Window/SkinWindowController.h"
#include "Widgets/WindowFit.h"
#include "Widgets/WindowFraming.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>

using ShellTesting::ShellRig;

namespace {

QWidget* windowPlacerAbout()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("about"))
            return window;
    return nullptr;
}

struct WindowPlacerCase {
    const char* id;
    std::function<QWidget*()> open;
};

// Each ordinary window the shell places, opened (or shown again) as the person opens it.
QList<WindowPlacerCase> windowPlacerCases(ShellRig& rig)
{
    Tavlen::AppDelegate& d = *rig.delegate;
    return {
        {"library", [&d] { return d.registry().open(QStringLiteral("library")); }},
        {"skins", [&d] { return d.registry().open(QStringLiteral("skins")); }},
        {"settings", [&d] { return d.registry().openSettings(); }},
        {"welcome",
         [&d] {
             d.welcome().show(false);
             return d.welcome().window();
         }},
        {"fileInfo",
         [] {
             AudioCore::TrackInfo info;
             info.title = QStringLiteral("Song");
             Tavlen::FileInfoPanel::shared().show(info);
             return Tavlen::FileInfoPanel::shared().window();
         }},
        {"about",
         [&rig, &d] {
             QApplication::setActiveWindow(&d.player().window());
             rig.workspace.showAbout();
             return windowPlacerAbout();
         }},
    };
}

} // namespace

TEST(ShellWindowPlacement, EachOrdinaryWindowFirstOpensByThePlacementRuleAndThenStaysWhereTheUserPutIt)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}, {"eqWindowOpen", true}});
    rig.launch();
    Tavlen::AppDelegate& d = *rig.delegate;
    ASSERT_TRUE(d.equalizer().window().isVisible());
    const QList<QRect> players{d.player().window().frameGeometry(), d.equalizer().window().frameGeometry()};
    const QRect available = d.player().window().screen()->availableGeometry();
    // The File Info panel lives as long as the process: a new one, as in a new run.
    delete Tavlen::FileInfoPanel::shared().window();

    for (const WindowPlacerCase& c : windowPlacerCases(rig)) {
        SCOPED_TRACE(c.id);
        QWidget* window = c.open();
        ShellRig::settle();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(window->pos(), Tavlen::WindowPlacement::topLeft(window->frameGeometry().size(), available, players))
            << "at " << window->x() << ", " << window->y();

        // Moved, hidden and shown again: where the user put it.
        const QPoint moved = window->pos() + QPoint(17, 11);
        window->move(moved);
        window->hide();
        EXPECT_EQ(c.open(), window);
        ShellRig::settle();
        EXPECT_EQ(window->pos(), moved);
        window->hide();
    }
    delete windowPlacerAbout();
}

// A window manager that frames a window only after it was fitted, as a busy one does, with a title
// bar larger than the one assumed: each ordinary window is fitted again, size and place, so its
// frame stands on the screen's area; what the person does with it afterwards stays.
TEST(ShellWindowPlacement, EachOrdinaryWindowIsFittedAgainOnceFramedAndThenLeftToThePerson)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    rig.launch();
    const QRect area = Tavlen::WindowFit::area(*rig.delegate->player().window().screen());
    delete Tavlen::FileInfoPanel::shared().window();
    // Native pixels, at a scale of one offscreen.
    const QMargins frame(3, 60, 3, 9);

    for (const WindowPlacerCase& c : windowPlacerCases(rig)) {
        SCOPED_TRACE(c.id);
        QWidget* window = c.open();
        ShellRig::settle();
        ASSERT_NE(window, nullptr);
        // At the top of the area, where a title bar taller than assumed ends above it.
        window->move(window->pos().x(), area.top());
        ShellRig::settle();

        Tavlen::WindowFraming::of(*window).setFramed(frame);
        ShellRig::settle();
        const QRect framed = window->geometry().marginsAdded(frame);
        EXPECT_TRUE(area.contains(framed)) << "the frame stands at " << framed.x() << ", " << framed.y()
                                           << " and ends at " << framed.right() << ", " << framed.bottom();

        // Moved by the person, then the window manager says its frame again.
        const QRect own = window->geometry().translated(5, 7);
        window->setGeometry(own);
        ShellRig::settle();
        Tavlen::WindowFraming::of(*window).setFramed(frame + QMargins(0, 4, 0, 0));
        ShellRig::settle();
        EXPECT_EQ(window->geometry(), own) << "the person's move was undone";
        window->hide();
    }
    delete windowPlacerAbout();
}
