// Files dropped on a skinned window (the main window and the playlist, with or without a skin):
// a drag is taken as it enters when it carries at least one local file (QUrl::isLocalFile), else
// refused; its drop hands every URL it carries to the model's open(urls), which leaves out those
// that are not local files, and is accepted when open took something. Nothing on screen changes
// while a drag hovers.
#pragma once

#include <QList>
#include <QUrl>

#include <functional>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

namespace Tavlen {

class LocalFileDrop {
public:
    // The model's open(urls) with replace off; true when it took them.
    using Open = std::function<bool(const QList<QUrl>&)>;

    static void enter(QDragEnterEvent& event);
    static void move(QDragMoveEvent& event);
    static void drop(QDropEvent& event, const Open& open);
};

} // namespace Tavlen
