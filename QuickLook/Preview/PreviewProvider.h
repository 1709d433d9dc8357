// The file manager's preview of a skin archive: the skin's preview page (the rendered main
// window, its warnings and readme, or a page saying why the skin cannot be shown) as a reply.
// Stateless; nothing is kept between requests.
#pragma once

#include "Preview/PreviewReply.h"

#include <QString>

namespace QuickLook {

class PreviewProvider {
public:
    // Never throws: a skin that cannot be read gives the failure page, which has no attachments.
    static PreviewReply providePreview(const QString& path) noexcept;
};

} // namespace QuickLook
