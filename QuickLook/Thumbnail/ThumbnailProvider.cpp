#include "Thumbnail/ThumbnailProvider.h"

#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/Rendering/MainWindowRenderer.h"
#include "SkinKit/Rendering/MainWindowState.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinParser.h"

#include <optional>

namespace QuickLook {

namespace {

// The classic main window, in skin pixels.
constexpr QSizeF mainWindowSize(275, 116);

} // namespace

ThumbnailReply ThumbnailProvider::provideThumbnail(const QString& path, QSizeF maximumSize,
                                                   QSizeF minimumSize, double scale)
{
    using namespace SkinKit;

    // The archive and the parsed skin live only until the image is rendered. Only what the main
    // window draws is read: no cursors, no sheets of the other windows.
    constexpr auto cursors = SkinParser::Cursors::skip;
    constexpr auto sheets = SkinParser::Sheets::mainWindow;
    std::optional<Skin> skin;
    {
        const SkinArchive archive(
            path, SkinParser::onlyMembersRead(SkinArchive::Limits::defaults(), cursors, sheets));
        skin.emplace(SkinParser::parse(archive, cursors, sheets));
    }
    const ThumbnailFit::Result fit
        = ThumbnailFit::fit(maximumSize, minimumSize, scale, mainWindowSize);
    // The whole rectangle, also where the skin's region would cut the window's shape.
    QImage image = MainWindowRenderer::render(*skin, MainWindowState::idle(), fit.renderScale,
                                              false);
    skin.reset();
    return ThumbnailReply(fit, std::move(image));
}

} // namespace QuickLook
