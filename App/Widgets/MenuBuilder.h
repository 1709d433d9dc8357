// Builds a QMenu from MenuEntry values: action entries become QActions (title, icon by symbol
// with the "symbol" property, enabled state, tooltip, the identifier as object name, the entry's
// action on triggered), submenu entries nested QMenus, separators separators. The menu owns
// everything it made.
//
// Main thread.
#pragma once

#include "MenuEntry.h"

#include <QPoint>

class QMenu;
class QWidget;

namespace Tavlen::MenuBuilder {

// A new menu for `parent` holding the entries; the caller pops it up and deletes it.
QMenu* build(const QList<MenuEntry>& entries, QWidget* parent = nullptr);
// Adds the entries to an existing menu.
void fill(QMenu& menu, const QList<MenuEntry>& entries);
// Pops a menu of the entries up at a global position and deletes it once it closes; nothing for
// no entries.
void popup(const QList<MenuEntry>& entries, const QPoint& globalPosition, QWidget* parent);

} // namespace Tavlen::MenuBuilder
