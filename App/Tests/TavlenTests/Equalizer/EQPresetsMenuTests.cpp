// The presets button: its menu's items and order, the literal preset names, what each action does
// to the player's equalizer, the EQF round trip through the fixture's panels, and where the menu
// opens.
#include "Controllers/EqualizerController.h"
#include "EqualizerRig.h"

#include "Equalizer/EQPresetsMenu.h"

#include "AudioCore/EQ/EQFFile.h"
#include "AudioCore/EQ/EQPreset.h"
#include "SkinKit/Layout/EQLayout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <gtest/gtest.h>

using namespace EqualizerTesting;
using AudioCore::EQPreset;
using AudioCore::EQState;
using SkinKit::EQLayout;

namespace {

// Presses the presets button and answers the menu it opened.
QMenu* presetsMenuOpened(EqualizerRig& rig)
{
    // Press and release both land on the button's centre in skin pixels. The menu is read back
    // from the presets view afterwards; presetsChoose checks it for null.
    rig.press(EQLayout::presetsButton.center());
    rig.release(EQLayout::presetsButton.center());
    return rig.view->windowFace()->presets()->menu();
}

// Depth-first search by exact text through submenus, answering the first match in menu order or
// nullptr. This lets "Rock", which sits under Load, be found from the top menu. Text is compared
// as stored, so an ampersand must be given doubled.
QAction* presetsAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* inner = presetsAction(action->menu(), text))
                return inner;
    }
    return nullptr;
}

// Opens the menu, triggers the item and closes the menu, as a click on the item does.
bool presetsChoose(EqualizerRig& rig, const QString& text)
{
    QMenu* menu = presetsMenuOpened(rig);
    // A missing menu or item makes this answer false, which the tests turn into a failed
    // ASSERT_TRUE.
    QAction* action = menu ? presetsAction(menu, text) : nullptr;
    if (!action)
        return false;
    // trigger() runs the action's handlers directly, without mouse input on the popup; close()
    // then dismisses the popup as a click on an item would.
    action->trigger();
    menu->close();
    return true;
}

} // namespace

TEST(EQPresetsMenu, opensLoadWithTheBuiltInPresetsInOrderThenFromEQFAndSave)
{
    EqualizerRig rig(2);
    MainWindowTesting::activate(*rig.view);
    QMenu* menu = presetsMenuOpened(rig);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), menu);
    // The expected point is in the view's own coordinates, mapped to global ones, at the rig's
    // scale of 2.
    EXPECT_EQ(menu->pos(), rig.view->mapToGlobal(QPoint(434, 60)));

    const QList<QAction*> top = menu->actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), QStringLiteral("Load"));
    ASSERT_NE(top[0]->menu(), nullptr);
    EXPECT_EQ(top[1]->text(), QStringLiteral("Save\u2026"));
    const QList<QAction*> load = top[0]->menu()->actions();
    const QList<EQPreset>& presets = EQPreset::builtIn();
    // Load holds every built-in preset, then a separator, then "From EQF…", hence presets.size() +
    // 2 items.
    ASSERT_EQ(load.size(), presets.size() + 2);
    for (qsizetype i = 0; i < presets.size(); ++i)
        EXPECT_EQ(QString(load[i]->text()).replace("&&", "&"), presets[i].name);
    EXPECT_TRUE(load[presets.size()]->isSeparator());
    EXPECT_EQ(load.last()->text(), QStringLiteral("From EQF\u2026"));
    // A literal check at one index, so a change to the built-in list's names or order shows here
    // even though the loop compares against the list itself.
    EXPECT_EQ(load[5]->text(), QStringLiteral("Full Bass && Treble"));
    menu->close();

    // The button looks the same while the menu is open.
    const QImage image = rig.rendered();
    // rig.pixel takes the top-left image pixel of a skin point, so this compares one pixel of the
    // button against the colour of the skin's EQ_PRESETS_BUTTON sprite.
    EXPECT_EQ(rig.pixel(image, EQLayout::presetsButton.topLeft()), rig.skin.sprite("EQ_PRESETS_BUTTON"));
}

TEST(EQPresetsMenu, presetsApplyGainsAndPreampAndLeaveOnAsItWas)
{
    EqualizerRig rig(1);
    MainWindowTesting::activate(*rig.view);
    const QList<EQPreset>& presets = EQPreset::builtIn();
    const auto named = [&](const QString& name) {
        for (const EQPreset& p : presets)
            if (p.name == name)
                return p;
        return EQPreset();
    };
    // Both states are tried to show that presets set gains and preamp without switching the
    // equalizer on or off. toggleEnabled runs only when the state differs, so each pass starts
    // from the state it wants.
    for (const bool enabled : {false, true}) {
        if (rig.eq().isEnabled() != enabled)
            rig.model().equalizer().toggleEnabled();
        // Flat is chosen after Rock, so its check shows that a later preset overwrites the earlier
        // gains.
        ASSERT_TRUE(presetsChoose(rig, "Rock"));
        EXPECT_EQ(rig.eq().gains(), named("Rock").gains);
        ASSERT_TRUE(presetsChoose(rig, "Flat"));
        EXPECT_EQ(rig.eq().gains(), named("Flat").gains);
        EXPECT_EQ(rig.eq().preamp(), named("Flat").preamp);
        EXPECT_EQ(rig.eq().isEnabled(), enabled);
    }
}

TEST(EQPresetsMenu, saveThenLoadRestoresTheEqualizerAndCancellingChangesNothing)
{
    EqualizerRig rig(1);
    MainWindowTesting::activate(*rig.view);
    rig.model().equalizer().setPreamp(70);
    rig.model().equalizer().setBand(3, 90);
    rig.model().endSliderDrag();
    const EQState saved = rig.eq();
    const QString path = QDir(rig.fixture.temporaryFolder.path()).filePath("mine.eqf");

    ASSERT_TRUE(presetsChoose(rig, QStringLiteral("Save\u2026")));
    // Save opens exactly one panel. Answering it with the path and running the pending tasks
    // writes the file.
    ASSERT_EQ(rig.fixture.panels->pending(), 1);
    rig.fixture.panels->answer(QStringList{path});
    TestSupport::runPending();
    ASSERT_TRUE(QFile::exists(path));

    // The bands and preamp are moved away from the saved state, so the load has something to
    // restore.
    rig.model().equalizer().setAllBands(0);
    rig.model().equalizer().setPreamp(10);
    rig.model().endSliderDrag();
    ASSERT_TRUE(presetsChoose(rig, QStringLiteral("From EQF\u2026")));
    ASSERT_EQ(rig.fixture.panels->pending(), 1);
    rig.fixture.panels->answer(QStringList{path});
    // The file keeps levels in 64 steps: compare through its own rounding.
    const EQPreset kept = AudioCore::EQFFile::parse(AudioCore::EQFFile::serialize(
                                                        {EQPreset("x", saved.preamp(), saved.gains())}))
                              .first();
    // Polls until the loaded gains equal the rounded ones, and only then compares the preamp.
    ASSERT_TRUE(TavlenTestSupport::PlayerModelFixture::waitUntil([&] { return rig.eq().gains() == kept.gains; }));
    EXPECT_EQ(rig.eq().preamp(), kept.preamp);

    // A file of two presets applies the first.
    const QString two = QDir(rig.fixture.temporaryFolder.path()).filePath("two.eqf");
    QFile file(two);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // All bands +12 in the first preset and −12 in the second. The check below uses a threshold
    // above 11 rather than exactly 12, since the file's steps round.
    file.write(AudioCore::EQFFile::serialize({EQPreset("a", 0, QList<float>(10, 12.0f)),
                                              EQPreset("b", 0, QList<float>(10, -12.0f))}));
    file.close();
    ASSERT_TRUE(presetsChoose(rig, QStringLiteral("From EQF\u2026")));
    rig.fixture.panels->answer(QStringList{two});
    ASSERT_TRUE(TavlenTestSupport::PlayerModelFixture::waitUntil([&] { return rig.eq().band(0) > 11; }));

    // Cancelling both panels, by answering nullopt, must leave the equalizer as it was and raise
    // no notice.
    const EQState before = rig.eq();
    ASSERT_TRUE(presetsChoose(rig, QStringLiteral("From EQF\u2026")));
    rig.fixture.panels->answer(std::nullopt);
    ASSERT_TRUE(presetsChoose(rig, QStringLiteral("Save\u2026")));
    rig.fixture.panels->answer(std::nullopt);
    // Lets any work queued by the cancelled panels run before the state is compared.
    TestSupport::runPending();
    EXPECT_EQ(rig.eq(), before);
    EXPECT_FALSE(rig.model().notice());
}

TEST(EQPresetsMenu, withoutItsSpriteTheEmptyAreaStillOpensTheMenu)
{
    // A cut EQMAIN sheet, which by the test's name has no presets-button sprite; the rig is built
    // from this factory.
    SkinFactory cut;
    cut.sheetSize("EQMAIN", {220, 315});
    EqualizerRig rig(1, true, cut);
    MainWindowTesting::activate(*rig.view);
    // The click targets the layout's presetsButton rectangle, not a sprite, so the menu must still
    // open over the empty area.
    QMenu* menu = presetsMenuOpened(rig);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    menu->close();
}
