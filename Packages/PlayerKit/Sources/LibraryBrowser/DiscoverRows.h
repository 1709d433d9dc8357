// Which recommendation rows the sidebar lists: with show-all off only the rows the server
// enables by default, in server order; and how many rows that hides.
#pragma once

#include "MusicBackendKit/RecommendationRow.h"

#include <QList>

namespace LibraryBrowser {

struct DiscoverRows {
    // The rows unchanged with `showAll`; otherwise the rows enabled by default, in order.
    static QList<MusicBackendKit::RecommendationRow>
    visible(const QList<MusicBackendKit::RecommendationRow>& rows, bool showAll);
    // The number of rows not enabled by default.
    static qsizetype hiddenCount(const QList<MusicBackendKit::RecommendationRow>& rows);
};

} // namespace LibraryBrowser
