/*
 * Builds the main window's coverage mask by rendering the skin twice at scale 1, once idle and
 * once in the busy screenshot state, and marking each pixel that either picture leaves
 * non-transparent. The mask is built at the skin's own pixel size and only then scaled, so the
 * scale never changes which pixels count as drawn.
 */
#include "Window/MainWindowCoverage.h"

#include "SkinKit/Rendering/MainWindowRenderer.h"
#include "SkinKit/Rendering/MainWindowState.h"
#include "SkinKit/Skin.h"

#include "Support/CheckedNumbers.h"

namespace Tavlen {

QImage MainWindowCoverage::mask(const SkinKit::Skin& skin, double scale)
{
    const QImage rest = SkinKit::MainWindowRenderer::render(skin, SkinKit::MainWindowState::idle(), 1, false)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage busy =
        SkinKit::MainWindowRenderer::render(skin, SkinKit::MainWindowState::webampScreenshot(), 1, false)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The loop below reads both pictures row by row at the same x, so they must both exist and
    // have equal sizes; otherwise the result is null, just as for a fully covered window.
    if (rest.isNull() || busy.isNull() || rest.size() != busy.size())
        return {};
    QImage covered(rest.size(), QImage::Format_ARGB32_Premultiplied);
    covered.fill(Qt::transparent);
    bool whole = true;
    for (int y = 0; y < covered.height(); ++y) {
        const auto* restRow = reinterpret_cast<const QRgb*>(rest.constScanLine(y));
        const auto* busyRow = reinterpret_cast<const QRgb*>(busy.constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(covered.scanLine(y));
        for (int x = 0; x < covered.width(); ++x) {
            // A pixel counts as drawn if either state gives it any alpha, so parts that are lit
            // only while playing stay inside the window.
            const bool drawn = qAlpha(restRow[x]) != 0 || qAlpha(busyRow[x]) != 0;
            row[x] = drawn ? 0xffffffffu : 0u;
            whole = whole && drawn;
        }
    }
    // A mask with every pixel set would shape nothing, so full coverage gives a null image.
    if (whole)
        return {};
    // Each side is rounded and must land within 1 to 32767, or no mask is made; for example, a
    // width of 275 at scale 2 gives 550.
    const std::optional<int> width = Support::roundedInt<int>(covered.width() * scale, 1, 32767);
    const std::optional<int> height = Support::roundedInt<int>(covered.height() * scale, 1, 32767);
    if (!width || !height)
        return {};
    // Fast (nearest-pixel) scaling keeps the mask two-valued, opaque white or fully transparent,
    // with no blended edge pixels.
    return covered.scaled(*width, *height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace Tavlen
