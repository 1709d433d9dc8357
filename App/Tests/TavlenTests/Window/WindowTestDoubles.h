// Test doubles of the skinned windows' collaborators: a docking desktop with a settable screen
// list and a log of its stacking calls, and a window state whose model side the test plays.
#pragma once

#include "Window/DockingDesktop.h"
#include "PlayerModel/WindowState.h"

#include "SkinKit/Skin.h"
#include "Support/InMemoryDefaults.h"

#include <QList>
#include <QRect>

#include <optional>

namespace TavlenTests {

class FakeDockingDesktop final : public Tavlen::DockingDesktop {
public:
    // One 1440 x 900 screen at the origin, its top 25 px taken by a panel.
    FakeDockingDesktop();

    // Available geometries, primary first, and the primary screen's full geometry.
    void setScreens(QList<QRect> available, std::optional<QRect> primaryFull);
    void emitChanged() { Q_EMIT changed(); }

    // DockingDesktop
    QList<QRect> screens() const override
    {
        ++screenReads;
        return screens_;
    }
    std::optional<QRect> primaryGeometry() const override { return primary_; }
    void raiseClicked(QWidget& window) override { raised.append(&window); }
    void stack(QWidget& window, QWidget& reference, Place place) override
    {
        stacked.append({&window, &reference, place});
    }

    // Windows brought to the front for a click, in order.
    QList<QWidget*> raised;
    struct Stacking {
        QWidget* window = nullptr;
        QWidget* reference = nullptr;
        Place place = Place::below;
        friend bool operator==(const Stacking&, const Stacking&) = default;
    };
    // Windows ordered next to another, in order.
    QList<Stacking> stacked;
    // How often the screen list was read.
    mutable int screenReads = 0;

private:
    QList<QRect> screens_;
    std::optional<QRect> primary_;
};

// A real window state over its own preferences, without a visualizer, with the player model's side
// played by the test: it owns the skin it shows, records the requests and the shade changes, and
// follows new playlist steps as the playlist model does.
struct FakeWindowModel {
    FakeWindowModel();

    Support::InMemoryDefaults defaults;
    Tavlen::WindowState state{defaults};
    QList<SkinKit::PlaylistLayout::Steps> storedSteps;
    int closedPlaylistMenus = 0;
    QList<WindowDocking::WindowKind> shadeChanges;
    QList<SkinKit::MainMenuCommand> commands;
    QList<SkinKit::WinampHotkey> hotkeys;

    // Shows `skin` (or none) through the state.
    void setSkin(std::optional<SkinKit::Skin> skin);

private:
    std::optional<SkinKit::Skin> skin_;
};

// A skin with nothing but the given region and cursors.
SkinKit::Skin windowTestSkin(SkinKit::SkinRegion region, SkinKit::SkinCursors cursors = {});

} // namespace TavlenTests
