// The row of one radio station in the library window's lists (painted by LibraryRowDelegate): the
// station's artwork at 28 px, its name on one line, and the station's heart at the trailing edge.
//
// Main thread.
#pragma once

#include "MusicBackendKit/LibraryRadio.h"

#include <QVariant>

namespace Tavlen {

class PlayerModel;

namespace RadioRow {

inline constexpr int artworkSide = 28;

// The row's data for a role (display, artwork, heart roles); invalid for others.
QVariant data(const PlayerModel& player, const MusicBackendKit::LibraryRadio& radio, int role);

} // namespace RadioRow
} // namespace Tavlen
