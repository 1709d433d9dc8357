// The playlist window's system pop-up menus, opened from the skin-drawn misc menu: the sort menu
// and the options menu. A menu pops up at the pointer from a queued call, so the caller returns
// before it shows; it deletes itself when it closes.
//
// Main thread only.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QMenu;

namespace Tavlen {

class PlaylistModel;

struct PlaylistContextMenus {
    // A titled action, or none for a separator.
    using Entry = std::optional<std::pair<QString, std::function<void()>>>;

    // Builds the menu (one enabled flag for every entry) and queues its pop-up; the menu is
    // answered for tests and goes away when closed.
    static QPointer<QMenu> popUp(const QList<Entry>& items, bool enabled);
    // A remote queue is refused at once and its entries are disabled.
    static QPointer<QMenu> sort(PlaylistModel& model);
    // One entry, "Generate HTML Playlist".
    static QPointer<QMenu> miscOptions(std::function<void()> generateHTMLPlaylist);
};

} // namespace Tavlen
