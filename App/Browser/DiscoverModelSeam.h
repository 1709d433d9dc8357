// What the library window reads of the discover model beyond its outline: the visible rows, the
// number hidden by default, the show-all flag, the selected row and the change signals. Each
// function is the one line that becomes a call of the discover model's own member once its rows
// land; until then the rows stay idle (the outline loads nothing) and show-all stays off.
#pragma once

#include "LibraryBrowser/DiscoverModel.h"

#include <QObject>

#include <functional>

namespace Tavlen::DiscoverModelSeam {

inline bool showAll(const LibraryBrowser::DiscoverModel&) { return false; } // seam: discover.showAll()
inline void setShowAll(LibraryBrowser::DiscoverModel&, bool) {}             // seam: discover.setShowAll()

inline QList<MusicBackendKit::RecommendationRow> visibleRows(const LibraryBrowser::DiscoverModel& discover)
{
    QList<MusicBackendKit::RecommendationRow> rows; // seam: discover.visibleRows()
    if (discover.rows().value) {
        for (const auto& row : *discover.rows().value) {
            if (row.isEnabledByDefault || showAll(discover))
                rows.append(row);
        }
    }
    return rows;
}

inline qsizetype hiddenByDefaultCount(const LibraryBrowser::DiscoverModel& discover)
{
    qsizetype hidden = 0; // seam: discover.hiddenByDefaultCount()
    if (discover.rows().value) {
        for (const auto& row : *discover.rows().value)
            hidden += row.isEnabledByDefault ? 0 : 1;
    }
    return hidden;
}

inline std::optional<MusicBackendKit::RecommendationRow> selectedRow(const LibraryBrowser::DiscoverModel& discover)
{
    return discover.selectedRowID() ? discover.row(*discover.selectedRowID()) : std::nullopt; // seam: selectedRow()
}

// Calls `changed` after any change of the rows, the show-all flag or the selected row.
inline void connectChanges(LibraryBrowser::DiscoverModel& discover, QObject* receiver, std::function<void()> changed)
{
    // seam: also rowsChanged and showAllChanged
    QObject::connect(&discover, &LibraryBrowser::DiscoverModel::selectedRowIDChanged, receiver, changed);
}

} // namespace Tavlen::DiscoverModelSeam
