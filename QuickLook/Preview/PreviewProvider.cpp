/*
 * Turns a skin's preview page into a reply: an HTML page in UTF-8 with a fixed size of 620 by 560
 * points, and each of the page's attachments carried under the same name.
 */
#include "Preview/PreviewProvider.h"

#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/Pages/SkinPreviewPage.h"

namespace QuickLook {

PreviewReply PreviewProvider::providePreview(const QString& path) noexcept
{
    const SkinKit::SkinPreviewPage page
        = SkinKit::SkinPreviewPage::make(path, SkinKit::SkinArchive::Limits::defaults());

    PreviewReply reply;
    reply.contentType = QStringLiteral("text/html");
    reply.contentSize = QSizeF(620, 560);
    reply.title = page.title;
    reply.stringEncoding = QStringLiteral("UTF-8");
    reply.html = page.html.toUtf8();
    // Every attachment is labelled image/png, and the page's value becomes its data.
    for (auto it = page.attachments.cbegin(); it != page.attachments.cend(); ++it)
        reply.attachments.insert(it.key(), {it.value(), QStringLiteral("image/png")});
    return reply;
}

} // namespace QuickLook
