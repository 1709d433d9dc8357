// The row of one recommended item in a discover row's list (painted by LibraryRowDelegate): the
// item's artwork at 28 px, its name, its subtitle in the caption line, and at the trailing edge
// the symbol of its kind, whose word is the symbol's accessible label:
//
//   artist  "music.mic"                          album     "square.stack"
//   track   "music.note"                         playlist  "music.note.list"
//   radio   "antenna.radiowaves.left.and.right"  no kind   "questionmark.square.dashed" ("item")
//
// A record's case decides its kind; a bare reference's optional kind does.
//
// Main thread.
#pragma once

#include "MusicBackendKit/RecommendationItem.h"

#include <QVariant>

namespace Tavlen::DiscoverItemRow {

inline constexpr int artworkSide = 28;

enum Role {
    KindSymbolRole = Qt::UserRole + 200, // the kind symbol's name
    KindWordRole,                        // the kind symbol's accessible label
};

QString kindSymbol(const MusicBackendKit::RecommendationItem& item);
// "artist", "album", "track", "playlist", "radio", or "item" without a kind.
QString kindWord(const MusicBackendKit::RecommendationItem& item);
// The row's data for a role (display, artwork, detail line, kind symbol and word); invalid for
// others.
QVariant data(const MusicBackendKit::RecommendationItem& item, int role);

} // namespace Tavlen::DiscoverItemRow
