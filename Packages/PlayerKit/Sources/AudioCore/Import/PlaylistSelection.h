// The playlist window's selection as a value: the selected tracks' ids and an anchor row, with
// the mouse rules of a classic list. Ids, not rows, are selected, so the selection survives
// reordering and a track standing on two rows is selected on both. Operations that take a track
// list take the rows as shown, in display order; rows count from 0.
#pragma once

#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

namespace AudioCore {

struct Track;

struct PlaylistSelection {
    QSet<QUuid> ids;
    std::optional<int> anchor; // the row of the last click or command-click

    // Selects exactly the row's track and anchors there. A row outside the list does nothing.
    void click(int row, const QList<Track>& tracks);
    // Toggles the row's track and anchors there. A row outside the list does nothing.
    void commandClick(int row, const QList<Track>& tracks);
    // Selects the rows between the anchor and the row, both included, replacing the selection;
    // the anchor stays. Nothing happens without an anchor or with either row outside the list.
    void shiftClick(int row, const QList<Track>& tracks);
    void selectAll(const QList<Track>& tracks);
    void selectNone();
    // The list's unselected tracks; ids of tracks not in the list are dropped.
    void invert(const QList<Track>& tracks);
    // Keeps the ids still in the list. A selected track gone clears the anchor; otherwise the
    // anchor stays while it is below the row count.
    void prune(const QList<Track>& tracks);

    QSet<int> indices(const QList<Track>& tracks) const;
    bool contains(const Track& track) const;

    bool operator==(const PlaylistSelection&) const = default;
};

} // namespace AudioCore
