/*
 * Filters recommendation rows by their enabled-by-default flag and counts the rows that flag
 * hides. Both functions are pure and keep server order.
 */
#include "LibraryBrowser/DiscoverRows.h"

#include <algorithm>

using MusicBackendKit::RecommendationRow;

namespace LibraryBrowser {

QList<RecommendationRow> DiscoverRows::visible(const QList<RecommendationRow>& rows, bool showAll)
{
    if (showAll)
        return rows;
    QList<RecommendationRow> shown;
    for (const RecommendationRow& row : rows)
        if (row.isEnabledByDefault)
            shown.append(row);
    return shown;
}

qsizetype DiscoverRows::hiddenCount(const QList<RecommendationRow>& rows)
{
    // Counts exactly the rows that visible() drops with show-all off, so the two always agree.
    return std::count_if(rows.cbegin(), rows.cend(),
                         [](const RecommendationRow& row) { return !row.isEnabledByDefault; });
}

} // namespace LibraryBrowser
