/*
 * Static drag-and-drop handlers: enter filters for a local file, move accepts, and drop defers to
 * the given open function.
 */
#include "LocalFileDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <algorithm>

namespace Tavlen {

void LocalFileDrop::enter(QDragEnterEvent& event)
{
    const QList<QUrl> urls = event.mimeData()->urls();
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); }))
        event.acceptProposedAction();
    else
        event.ignore();
}

void LocalFileDrop::move(QDragMoveEvent& event)
{
    // Filtering is done only on enter; every move of an accepted drag is accepted.
    event.acceptProposedAction();
}

void LocalFileDrop::drop(QDropEvent& event, const Open& open)
{
    // An empty open function, or one that took nothing, leaves the drop ignored.
    if (open && open(event.mimeData()->urls()))
        event.acceptProposedAction();
    else
        event.ignore();
}

} // namespace Tavlen
