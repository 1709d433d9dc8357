/*
 * Builds the playlist window's pop-up menus from titled functions and separators, showing each at
 * the pointer through a queued call on the application object. The sort menu wraps each
 * PlaylistModel operation so it runs only while the model still exists; for a remote queue it
 * emits the refusal signal at once and disables every entry.
 */
#include "Playlist/PlaylistContextMenus.h"

#include "Playlist/ActionMenuItem.h"
#include "PlayerModel/PlaylistModel.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

namespace Tavlen {

QPointer<QMenu> PlaylistContextMenus::popUp(const QList<Entry>& items, bool enabled)
{
    auto* menu = new QMenu;
    // The menu frees itself once closed, which is why callers only get a QPointer to it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Entry& item : items) {
        if (!item) {
            menu->addSeparator();
            continue;
        }
        auto* action = new ActionMenuItem(item->first, item->second, menu);
        action->setEnabled(enabled);
        menu->addAction(action);
    }
    // The queued call holds the menu by QPointer only: a queued functor owning a QObject that is
    // released through deleteLater() deadlocks Qt 6.4 at application teardown.
    const QPointer<QMenu> guarded(menu);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guarded] {
            // A menu deleted before the queued call runs is simply never shown.
            if (guarded)
                guarded->popup(QCursor::pos());
        },
        Qt::QueuedConnection);
    return guarded;
}

QPointer<QMenu> PlaylistContextMenus::sort(PlaylistModel& model)
{
    const bool isRemote = model.remote().has_value();
    if (isRemote)
        Q_EMIT model.remoteActionRefused();
    const QPointer<PlaylistModel> guarded(&model);
    // Turns a member-function pointer into a handler that checks the guarded model when chosen, so
    // a model destroyed while the menu is open is never touched.
    const auto calling = [guarded](void (PlaylistModel::*operation)()) {
        return [guarded, operation] {
            if (guarded)
                (guarded.data()->*operation)();
        };
    };
    return popUp({Entry({QStringLiteral("Sort List by Title"), calling(&PlaylistModel::sortByTitle)}),
                  Entry({QStringLiteral("Sort List by File Name"), calling(&PlaylistModel::sortByFileName)}),
                  Entry({QStringLiteral("Sort List by Path and File Name"), calling(&PlaylistModel::sortByPath)}),
                  std::nullopt,
                  Entry({QStringLiteral("Reverse List"), calling(&PlaylistModel::reverseList)}),
                  Entry({QStringLiteral("Randomize List"), calling(&PlaylistModel::randomizeList)})},
                 !isRemote);
}

QPointer<QMenu> PlaylistContextMenus::miscOptions(std::function<void()> generateHTMLPlaylist)
{
    return popUp({Entry({QStringLiteral("Generate HTML Playlist"), std::move(generateHTMLPlaylist)})}, true);
}

} // namespace Tavlen
