// The shell places every ordinary window as it first shows, clear of the player's windows as far as
// the screen allows, and leaves it where the user moved it after that. Offscreen, on its
// 800 × 600 screen, with the main window and the equalizer where a launch puts them.
#include "ShellRig.h"

#include "Shell/FileInfoPanel.h"
#include "Shell/Welcome/WelcomeWindowController.h"
#include "Shell/WindowPlacement.h"
#include "Shell/WindowRegistry.h"
#include "Window/SkinWindow.h"
#include "Window/SkinWindowController.h"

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

    struct WindowPlacerCase {
        const char* id;
        std::function<QWidget*()> open;
    };
    const WindowPlacerCase cases[] = {
        {"library", [&] { return d.registry().open(QStringLiteral("library")); }},
        {"skins", [&] { return d.registry().open(QStringLiteral("skins")); }},
        {"settings", [&] { return d.registry().openSettings(); }},
        {"welcome",
         [&] {
             d.welcome().show(false);
             return d.welcome().window();
         }},
        {"fileInfo",
         [&] {
             AudioCore::TrackInfo info;
             info.title = QStringLiteral("Song");
             Tavlen::FileInfoPanel::shared().show(info);
             return Tavlen::FileInfoPanel::shared().window();
         }},
        {"about",
         [&] {
             QApplication::setActiveWindow(&d.player().window());
             rig.workspace.showAbout();
             return windowPlacerAbout();
         }},
    };
    for (const WindowPlacerCase& c : cases) {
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
