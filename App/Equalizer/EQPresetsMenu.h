// The equalizer's "Presets" button at EQLayout::presetsButton (217, 18), 44 x 12: it draws
// "EQ_PRESETS_BUTTON" (never the selected sprite: its look does not change while pressed or while
// the menu is open) and, on a left press, like a menu button, builds a fresh menu and pops it up
// at its bottom-left corner (217, 30) x s of the root view, mapped to global:
//
//   Load ▸  <each built-in preset, in order>   applyPreset(preset)
//           ─────
//           From EQF…                          loadEQF()
//   Save…                                      saveEQF()
//
// Preset names are data: they go through MenuTitle::escaped, so "&" shows as written. The panels,
// parsing, notices and storage are the player model's.
#pragma once

#include "SkinWidgets/SkinWidget.h"

#include <QMenu>
#include <QPointer>

namespace Tavlen {

class PlayerModel;

class EQPresetsMenu : public SkinWidget {
    Q_OBJECT

public:
    EQPresetsMenu(const SkinKit::Skin& skin, PlayerModel& model, double scale, QWidget* parent);

    // The menu last popped up, while it exists.
    QMenu* menu() const { return menu_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QMenu* buildMenu();

    PlayerModel& model_;
    QPointer<QMenu> menu_;
};

} // namespace Tavlen
