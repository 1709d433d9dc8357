/*
 * Draws the Presets button from one sprite. On a left press it replaces any earlier menu with a
 * freshly built one, so the built-in preset list is read anew on each press. Every action calls
 * the equalizer controller through the model.
 */
#include "Equalizer/EQPresetsMenu.h"

#include "Controllers/EqualizerController.h"
#include "Widgets/MenuTitle.h"
#include "PlayerModel/PlayerModel.h"

#include "AudioCore/EQ/EQPreset.h"
#include "SkinKit/Layout/EQLayout.h"
#include "SkinKit/Rendering/SpriteDrawer.h"

#include <QMouseEvent>
#include <QPainter>

namespace Tavlen {

EQPresetsMenu::EQPresetsMenu(const SkinKit::Skin& skin, PlayerModel& model, double scale, QWidget* parent)
    : SkinWidget(skin, SkinKit::EQLayout::presetsButton, scale, parent), model_(model)
{
}

QMenu* EQPresetsMenu::buildMenu()
{
    auto* menu = new QMenu(this);
    // The menu deletes itself when closed. menu_ is a QPointer, so it reads null afterwards.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QMenu* load = menu->addMenu(QStringLiteral("Load"));
    for (const AudioCore::EQPreset& preset : AudioCore::EQPreset::builtIn()) {
        // The preset is captured by value, so each action keeps its own copy beyond the loop.
        load->addAction(MenuTitle::escaped(preset.name), this, [this, preset] { model_.equalizer().applyPreset(preset); });
    }
    load->addSeparator();
    load->addAction(QStringLiteral("From EQF\u2026"), this, [this] { model_.equalizer().loadEQF(); });
    menu->addAction(QStringLiteral("Save\u2026"), this, [this] { model_.equalizer().saveEQF(); });
    return menu;
}

void EQPresetsMenu::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // This deletes a menu still alive from an earlier press, and deleting null does nothing. So at
    // most one menu exists at a time.
    delete menu_.data();
    menu_ = buildMenu();
    // The menu opens at the button's bottom-left corner, mapped to global coordinates.
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

void EQPresetsMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    SkinKit::SpriteDrawer(painter, skin()).draw(QStringLiteral("EQ_PRESETS_BUTTON"), skinRect().topLeft());
}

} // namespace Tavlen
