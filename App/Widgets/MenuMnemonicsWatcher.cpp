/*
 * Installs itself as an event filter on the application for as long as it lives, so it sees the
 * events of every object; on each Show of a QMenu it gives that menu's own items their mnemonics
 * and lets the event go on.
 */
#include "Widgets/MenuMnemonicsWatcher.h"

#include "Widgets/MenuMnemonics.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

namespace Tavlen {

MenuMnemonicsWatcher::MenuMnemonicsWatcher(QObject* parent)
    : QObject(parent)
{
    // With no application yet there is nothing to filter, and the watcher sees no menus.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

MenuMnemonicsWatcher::~MenuMnemonicsWatcher()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool MenuMnemonicsWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        // Only the items: a submenu gets its own letters when it opens.
        if (auto* menu = qobject_cast<QMenu*>(watched))
            MenuMnemonics::assign(menu->actions());
    }
    // The base returns false, so the Show goes on and the menu still opens.
    return QObject::eventFilter(watched, event);
}

} // namespace Tavlen
