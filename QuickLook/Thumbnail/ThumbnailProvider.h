// The file manager's thumbnail of a skin archive: the main window of a stopped player, rendered
// pixel-exact at a whole-number scale when the requested size allows one, reduced smoothly only
// when even one skin pixel per device pixel does not fit. Stateless; nothing is kept between
// requests.
#pragma once

#include "Thumbnail/ThumbnailReply.h"

#include <QSizeF>
#include <QString>

namespace QuickLook {

class ThumbnailProvider {
public:
    // Sizes in points, scale in device pixels per point. Throws SkinKit::SkinError when the
    // archive cannot be opened or holds no usable classic skin; fitting and rendering report
    // nothing (a canvas that could not be made leaves the reply's image null).
    static ThumbnailReply provideThumbnail(const QString& path, QSizeF maximumSize,
                                           QSizeF minimumSize, double scale);
};

} // namespace QuickLook
