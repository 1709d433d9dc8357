// Drawing into a fresh offscreen image: Format_ARGB32_Premultiplied, fully transparent at the
// start, antialiasing off. Allocation and QPainter::begin are checked; a failure gives a null
// image, never a partly drawn one.
#pragma once

#include <QImage>
#include <QSize>
#include <functional>

class QPainter;

namespace SkinKit {

QImage drawOffscreen(QSize size, const std::function<void(QPainter&)>& draw);

} // namespace SkinKit
