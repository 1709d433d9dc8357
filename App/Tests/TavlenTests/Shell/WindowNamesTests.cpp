// Every window names itself in its title, the one thing a Linux window list, Alt+Tab and a
// screen reader's window list show of it: the skinned windows "Tavlen", "Tavlen Equalizer" and
// "Tavlen Playlist" (their accessible names too, also while minimised), the Settings window after
// its tab as settings, and no two windows alike.
#include "ShellRig.h"

#include "Settings/SettingsTab.h"
#include "Shell/FileInfoPanel.h"
#include "Shell/Welcome/WelcomeWindowController.h"
#include "Shell/WindowRegistry.h"
#include "Window/SkinWindow.h"
#include "Window/SkinWindowController.h"

#include <QAccessible>
#include <QApplication>

#include <gtest/gtest.h>

using ShellTesting::ShellRig;

namespace {

// Reads the name a screen reader gets through Qt's accessibility interface for the window. When Qt
// gives no interface it returns an empty string, so the equality checks below fail instead of
// dereferencing null.
QString windowNamesAccessibleName(QWidget& window)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&window);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

} // namespace

TEST(ShellWindowNames, TheSkinnedWindowsAreNamedEachOnItsOwn)
{
    // Both flags are seeded to true before launch, so the equalizer and playlist windows exist
    // alongside the player and all three can be checked.
    ShellRig rig({{"firstRunVersion", qint64(1)}, {"eqWindowOpen", true}, {"playlistWindowOpen", true}});
    rig.launch();
    // The table holds references to the delegate's controllers, so each check reads the live
    // window rather than a copy.
    const struct {
        Tavlen::SkinWindowController& controller;
        const char* name;
    } windows[] = {
        {rig.delegate->player(), "Tavlen"},
        {rig.delegate->equalizer(), "Tavlen Equalizer"},
        {rig.delegate->playlist(), "Tavlen Playlist"},
    };
    for (const auto& each : windows) {
        // Tags every failure inside this iteration with the window's expected name, so a mismatch
        // shows which of the three windows broke.
        SCOPED_TRACE(each.name);
        QWidget& window = each.controller.window();
        const QString name = QString::fromUtf8(each.name);
        EXPECT_EQ(window.windowTitle(), name);
        EXPECT_EQ(windowNamesAccessibleName(window), name);
        // Settling after the minimise lets the state change be processed before the name is read
        // again. The showNormal and settle below restore the window, so the next window is checked
        // with no window left minimised.
        window.showMinimized();
        ShellRig::settle();
        EXPECT_EQ(windowNamesAccessibleName(window), name) << "minimised";
        window.showNormal();
        ShellRig::settle();
    }
}

TEST(ShellWindowNames, NoTwoWindowsShareATitleAndSettingsIsTitledAsSettings)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}, {"eqWindowOpen", true}, {"playlistWindowOpen", true}});
    rig.launch();
    Tavlen::WindowRegistry& registry = rig.delegate->registry();
    // The three skinned titles start the list. Every other window's title is appended, and the
    // final loop counts them all together.
    QStringList titles{rig.delegate->player().window().windowTitle(), rig.delegate->equalizer().window().windowTitle(),
                       rig.delegate->playlist().window().windowTitle()};
    // The ASSERT stops the test if the registry opens nothing for an id, because the title read
    // below would otherwise go through a null pointer.
    for (const char* id : {"library", "skins"}) {
        QWidget* window = registry.open(QString::fromLatin1(id));
        ASSERT_NE(window, nullptr) << id;
        ShellRig::settle();
        titles << window->windowTitle();
    }
    Support::Defaults& defaults = rig.model().defaults();
    for (const Tavlen::SettingsTab tab : Tavlen::SettingsTabs::all()) {
        // The stored tab default is changed before each openSettings call, so the window opens on
        // that tab. Each tab's title is appended separately, so two tabs with the same title would
        // fail the uniqueness check.
        defaults.set(Tavlen::SettingsTabs::defaultsKey(), Tavlen::SettingsTabs::rawValue(tab));
        QWidget* settings = registry.openSettings();
        ASSERT_NE(settings, nullptr);
        ShellRig::settle();
        const QString title = settings->windowTitle();
        EXPECT_EQ(title, Tavlen::SettingsTabs::label(tab) + QStringLiteral(" \u2014 Tavlen Settings"));
        titles << title;
    }
    rig.delegate->welcome().show(false);
    ShellRig::settle();
    titles << rig.delegate->welcome().window()->windowTitle();
    AudioCore::TrackInfo info;
    info.title = QStringLiteral("Track");
    // The panel is shown with a track that has only a title set. It is hidden again once its title
    // is read.
    Tavlen::FileInfoPanel::shared().show(info);
    titles << Tavlen::FileInfoPanel::shared().window()->windowTitle();
    Tavlen::FileInfoPanel::shared().window()->hide();

    // count(title) is 1 only if no other entry equals this one, so a duplicate fails once for each
    // copy. std::as_const keeps the range-for from detaching the list.
    for (const QString& title : std::as_const(titles)) {
        EXPECT_FALSE(title.isEmpty());
        EXPECT_EQ(titles.count(title), 1) << title.toStdString() << " names more than one window";
    }
}
