// The conversion between a screen space whose y grows upwards from the bottom of the primary
// screen and the desktop space of the docking model (y downwards from the primary screen's top).
// The coordinator uses it for frames that were written in such a space (the legacy autosaved
// window frames); Qt's own global coordinates already grow downwards.
#pragma once

#include "WindowDocking/Box.h"

#include <QRectF>

namespace WindowDocking {

struct DesktopSpace {
    // The top edge of the primary screen in screen space (its frame's maximum y).
    double primaryTop = 0;

    // A screen-space rectangle (taken in its normalised form) as a desktop box.
    Box box(const QRectF& rect) const;
    // A desktop box as a screen-space rectangle; rect(box(r)) == r for a normalised r.
    QRectF rect(const Box& box) const;

    friend bool operator==(const DesktopSpace&, const DesktopSpace&) = default;
};

} // namespace WindowDocking
