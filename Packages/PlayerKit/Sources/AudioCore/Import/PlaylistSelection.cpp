/*
 * Implements the selection's click, menu and pruning operations against the rows as currently
 * shown. The only state is the ids set and the anchor row. Every operation reads the track list it
 * is given, and prune is what brings the two back in line after the list changes.
 */
#include "AudioCore/Import/PlaylistSelection.h"

#include "AudioCore/Track.h"

namespace AudioCore {

namespace {

// Each row-taking operation checks its row here before indexing `tracks`, so an out-of-range row
// never reaches `tracks[row]`.
bool isRow(int row, const QList<Track>& tracks)
{
    return row >= 0 && row < tracks.size();
}

QSet<QUuid> idsOf(const QList<Track>& tracks)
{
    QSet<QUuid> result;
    result.reserve(tracks.size());
    for (const Track& track : tracks)
        result.insert(track.id);
    return result;
}

} // namespace

void PlaylistSelection::click(int row, const QList<Track>& tracks)
{
    if (!isRow(row, tracks))
        return;
    ids = {tracks[row].id};
    anchor = row;
}

void PlaylistSelection::commandClick(int row, const QList<Track>& tracks)
{
    if (!isRow(row, tracks))
        return;
    const QUuid id = tracks[row].id;
    // QSet::remove answers whether the id was there, so one lookup toggles: a selected track is
    // dropped, an unselected one is added.
    if (!ids.remove(id))
        ids.insert(id);
    anchor = row;
}

void PlaylistSelection::shiftClick(int row, const QList<Track>& tracks)
{
    // The anchor is checked again because the list may have shrunk since it was set.
    if (!anchor || !isRow(row, tracks) || !isRow(*anchor, tracks))
        return;
    ids.clear();
    // With anchor 5 and row 2 this selects rows 2 to 5, four rows. A track on two of them adds one
    // id.
    for (int i = std::min(row, *anchor); i <= std::max(row, *anchor); ++i)
        ids.insert(tracks[i].id);
}

void PlaylistSelection::selectAll(const QList<Track>& tracks)
{
    ids = idsOf(tracks);
}

void PlaylistSelection::selectNone()
{
    ids.clear();
}

void PlaylistSelection::invert(const QList<Track>& tracks)
{
    ids = idsOf(tracks).subtract(ids);
}

void PlaylistSelection::prune(const QList<Track>& tracks)
{
    // Copied first because intersect changes the set it is called on.
    const QSet<QUuid> kept = QSet<QUuid>(ids).intersect(idsOf(tracks));
    if (kept != ids) {
        ids = kept;
        anchor.reset();
    } else if (anchor && *anchor >= tracks.size()) {
        anchor.reset();
    }
}

// A track shown on two rows yields both rows.
QSet<int> PlaylistSelection::indices(const QList<Track>& tracks) const
{
    QSet<int> rows;
    for (int row = 0; row < tracks.size(); ++row) {
        if (ids.contains(tracks[row].id))
            rows.insert(row);
    }
    return rows;
}

bool PlaylistSelection::contains(const Track& track) const
{
    return ids.contains(track.id);
}

} // namespace AudioCore
