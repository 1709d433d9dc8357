/*
 * Turns lists of MenuEntry values into QMenus. fill walks the entries in order and calls itself
 * for each submenu, build wraps fill in a new menu, and popup shows a menu that deletes itself.
 */
#include "MenuBuilder.h"

#include "PlainMarkup.h"
#include "SymbolIcon.h"

#include <QMenu>

namespace Tavlen::MenuBuilder {

QMenu* build(const QList<MenuEntry>& entries, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    fill(*menu, entries);
    return menu;
}

void fill(QMenu& menu, const QList<MenuEntry>& entries)
{
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::separator:
            menu.addSeparator();
            break;
        case MenuEntry::Kind::submenu: {
            QMenu* submenu = menu.addMenu(entry.title);
            if (!entry.symbol.isEmpty()) {
                submenu->setIcon(SymbolIcon::icon(entry.symbol));
                submenu->menuAction()->setProperty("symbol", SymbolIcon::resolvedName(entry.symbol));
            }
            submenu->setEnabled(entry.enabled);
            // A submenu always gets a tooltip, even an empty one, whereas an action gets one only
            // when the entry has text.
            submenu->setToolTip(PlainMarkup::from(entry.tooltip));
            fill(*submenu, entry.submenu);
            break;
        }
        case MenuEntry::Kind::action: {
            QAction* action = menu.addAction(entry.title);
            if (!entry.symbol.isEmpty())
                SymbolIcon::apply(*action, entry.symbol);
            action->setEnabled(entry.enabled);
            if (!entry.tooltip.isEmpty())
                action->setToolTip(PlainMarkup::from(entry.tooltip));
            if (!entry.identifier.isEmpty())
                action->setObjectName(entry.identifier);
            // The action is the connection's context, so the callback is dropped together with the
            // action.
            if (entry.action)
                QObject::connect(action, &QAction::triggered, action, entry.action);
            break;
        }
        }
    }
}

void popup(const QList<MenuEntry>& entries, const QPoint& globalPosition, QWidget* parent)
{
    // An empty list shows no menu at all, rather than an empty one.
    if (entries.isEmpty())
        return;
    QMenu* menu = build(entries, parent);
    // With this attribute the menu deletes itself once closed, so the caller keeps nothing to
    // delete.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

} // namespace Tavlen::MenuBuilder
