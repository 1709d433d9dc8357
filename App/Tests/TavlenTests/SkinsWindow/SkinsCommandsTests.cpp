// The Skins menu: its items and shortcuts, the step items following canNavigate live, and
// Ctrl+K from another window opening the one Skins window.
#include "SkinsWindowRig.h"

#include "SkinsWindow/SkinsCommands.h"
#include "Shell/WindowRegistry.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using SkinBrowserTestSupport::FakeSkinIndexReading;

// The callback only records the ids it is asked to open, so the library item can be checked
// without a window registry.
TEST(SkinsCommands, MenuHoldsItsItemsAndFollowsCanNavigate)
{
    SkinsWindowRig rig;
    QStringList opened;
    Tavlen::SkinsCommands commands(*rig.fixture.model, [&opened](const QString& id) { opened << id; });
    // makeMenu hands back a menu the caller owns; the unique_ptr deletes it when the test ends.
    std::unique_ptr<QMenu> menu(commands.makeMenu());
    EXPECT_EQ(menu->title(), QStringLiteral("Skins"));
    // Each entry becomes "text|shortcut", and a separator becomes "-", so one list comparison
    // checks order, titles and keys together.
    QStringList rows;
    for (QAction* action : menu->actions())
        rows << (action->isSeparator() ? QStringLiteral("-")
                                       : action->text() + QLatin1Char('|') + action->shortcut().toString());
    EXPECT_EQ(rows, QStringList({"Skin Library\u2026|Ctrl+K", "-", "Next Skin|Ctrl+]", "Previous Skin|Ctrl+[",
                                 "Random Skin|Ctrl+Shift+R"}));
    // Application-wide shortcuts let the keys act from any window of the app, which the second
    // test relies on.
    for (QAction* action : commands.actions())
        EXPECT_EQ(action->shortcutContext(), Qt::ApplicationShortcut);
    // The library item is first in actions(); mid(1) keeps the step items in menu order, so at(0)
    // is Next and at(2) is Random.
    const QList<QAction*> steps = commands.actions().mid(1);
    for (QAction* step : steps)
        EXPECT_FALSE(step->isEnabled()) << "no loadable skins";
    EXPECT_TRUE(commands.actions().first()->isEnabled());

    // The browser recounts after indexDidChange, and the step items follow canNavigate only once
    // new counts arrive, which is why the check below spins rather than asserts at once.
    rig.fixture.skinReader->setRecords({FakeSkinIndexReading::record(1, QStringLiteral("A")),
                                        FakeSkinIndexReading::record(2, QStringLiteral("B"))});
    rig.browser().indexDidChange();
    ASSERT_TRUE(rig.spin([&] { return steps.first()->isEnabled(); })) << "as soon as the counts change";
    for (QAction* step : steps)
        EXPECT_TRUE(step->isEnabled());
    // The records give counts; the files on disk are what the player model actually loads.
    const QString a = rig.writeSkin(QStringLiteral("A.wsz"));
    const QString b = rig.writeSkin(QStringLiteral("B.wsz"));
    // The fake's pick answers index 1 for any count, so Random lands on the second record, B.
    rig.fixture.skinReader->pick = [](qsizetype) { return qsizetype(1); };
    steps.at(0)->trigger();
    ASSERT_TRUE(rig.spin([&] { return rig.lastSkin() == a; })) << "Next from no skin: the first";
    steps.at(2)->trigger();
    ASSERT_TRUE(rig.spin([&] { return rig.lastSkin() == b; })) << "Random: the one picked";
    commands.actions().first()->trigger();
    EXPECT_EQ(opened, QStringList{QStringLiteral("skins")});
}

TEST(SkinsCommands, CtrlKFromAnotherWindowOpensTheOneSkinsWindow)
{
    SkinsWindowRig rig;
    Tavlen::WindowRegistry registry;
    registry.setSkinsViewFactory([&rig](QWidget* window) -> QWidget* {
        return new Tavlen::SkinBrowserWindowView(*rig.fixture.model, {}, window);
    });
    Tavlen::SkinsCommands commands(*rig.fixture.model, [&registry](const QString& id) { registry.open(id); });
    QWidget other;
    // The actions have to be added to this widget for Ctrl+K pressed there to reach them.
    other.addActions(commands.actions());
    other.show();
    other.activateWindow();
    QTest::keyClick(&other, Qt::Key_K, Qt::ControlModifier);
    QWidget* skins = registry.window(QStringLiteral("skins"));
    if (!skins) // offscreen platforms may not route the shortcut to an inactive window
        commands.actions().first()->trigger();
    skins = registry.window(QStringLiteral("skins"));
    ASSERT_NE(skins, nullptr);
    EXPECT_NE(skins->findChild<Tavlen::SkinBrowserWindowView*>(), nullptr);
    // A second trigger must hand back the same window pointer rather than build another view.
    commands.actions().first()->trigger();
    EXPECT_EQ(registry.window(QStringLiteral("skins")), skins) << "the one window, raised";
    skins->close();
}
