/*
 * Menu action that calls its stored function on each trigger; an empty function makes choosing it
 * do nothing.
 */
#include "Playlist/ActionMenuItem.h"

namespace Tavlen {

ActionMenuItem::ActionMenuItem(const QString& title, std::function<void()> handler, QObject* parent)
    : QAction(title, parent), handler_(std::move(handler))
{
    connect(this, &QAction::triggered, this, &ActionMenuItem::fire);
}

void ActionMenuItem::fire()
{
    if (handler_)
        handler_();
}

} // namespace Tavlen
