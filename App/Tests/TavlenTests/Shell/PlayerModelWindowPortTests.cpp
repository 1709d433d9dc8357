// The player model's window port: what the skinned window controllers and the docking coordinator
// read and drive, its change notices, and its defaults once the model is gone.
#include "PlayerModel/WindowModelPort.h"

#include "TavlenTestSupport/PlayerModelFixture.h"

#include <gtest/gtest.h>

using TavlenTestSupport::PlayerModelFixture;
using WindowDocking::WindowKind;

TEST(ShellPlayerModelWindowPort, ReadsAndDrivesTheModelAndNotifiesItsChanges)
{
    // The fixture owns the model through `f.model`, which is reset at the end so the port can be
    // read after the model is gone.
    PlayerModelFixture f;
    Tavlen::PlayerModel& model = *f.model;
    // The port is held by value and outlives the model below, so each of its calls must still work
    // with no model behind it.
    const Tavlen::WindowModelPort port = model.windowModelPort();
    QObject context;
    int notices = 0;
    // `context` receives the observe connection, and `notices` counts each change notice, so every
    // step can check for exactly one more.
    port.observe(&context, [&notices] { ++notices; });

    // With no skin set, skin() is null and the scale starts at 1.0.
    EXPECT_EQ(port.skin(), nullptr);
    EXPECT_EQ(port.scale(), 1.0);
    // After double size is turned on, the port must give the model's new scale and not a stale
    // one.
    model.setDoubleSize(true);
    EXPECT_EQ(port.scale(), model.scale());

    // Each window kind is paired with the model's own shade getter through a pointer to member, so
    // a toggle made through the port is checked on the model itself.
    struct WindowPortShadeCase {
        WindowKind kind;
        bool (Tavlen::PlayerModel::*flag)() const;
    };
    const WindowPortShadeCase shades[] = {
        {WindowKind::main, &Tavlen::PlayerModel::isMainWindowShaded},
        {WindowKind::equalizer, &Tavlen::PlayerModel::isEQWindowShaded},
        {WindowKind::playlist, &Tavlen::PlayerModel::isPlaylistWindowShaded},
    };
    // Each kind starts unshaded, and one toggle must raise exactly one notice.
    for (const WindowPortShadeCase& c : shades) {
        const int before = notices;
        EXPECT_FALSE(port.isShaded(c.kind));
        port.toggleShade(c.kind);
        EXPECT_TRUE((model.*c.flag)());
        EXPECT_TRUE(port.isShaded(c.kind));
        EXPECT_EQ(notices, before + 1);
    }

    // The menu command reaches the model through the port, and both report always-on-top
    // afterwards.
    port.performCommand(SkinKit::MainMenuCommand::toggleAlwaysOnTop);
    EXPECT_TRUE(model.isAlwaysOnTop());
    EXPECT_TRUE(port.isAlwaysOnTop());
    model.setEQWindowOpen(true);
    EXPECT_TRUE(port.isEQWindowOpen());
    EXPECT_FALSE(port.isPlaylistWindowOpen());
    EXPECT_EQ(port.mainMenuState(), model.mainMenuState());

    // Setting a skin raises one notice, and skin() then points at the skin the model holds.
    const int beforeSkin = notices;
    model.setSkin(SkinKit::Skin({}, {}, {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(port.skin(), &*model.skin());
    EXPECT_EQ(notices, beforeSkin + 1);

    // With the model destroyed, the reads fall back to null skin, scale 1.0 and unshaded. The
    // drive calls are made only to show they can be called with no model.
    f.model.reset();
    EXPECT_EQ(port.skin(), nullptr);
    EXPECT_EQ(port.scale(), 1.0);
    EXPECT_FALSE(port.isShaded(WindowKind::main));
    port.toggleShade(WindowKind::main);
    port.performHotkey(SkinKit::WinampHotkey{});
}
