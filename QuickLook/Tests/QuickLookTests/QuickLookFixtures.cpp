/*
 * Builds the skins and archives that the QuickLook tests share, each made with SkinFactory or
 * ZipBuilder, plus the helpers that inspect outputs. The skin builders return factories, so
 * callers can still add members or write them as .wsz files; the archive builders return raw ZIP
 * bytes to write under any name. idleRender gives the reference image that sharp thumbnails are
 * compared against.
 */
#include "QuickLookFixtures.h"

#include "SkinKit/Rendering/MainWindowRenderer.h"
#include "SkinKit/Rendering/MainWindowState.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinParser.h"
#include "SkinKitTestSupport/ZipBuilder.h"

#include <QDir>

namespace QuickLookFixtures {

using SkinKitTestSupport::SkinFactory;

SkinFactory completeSkin()
{
    SkinFactory skin;
    skin.member("readme.txt", "A skin for tests.\n");
    return skin;
}

SkinFactory stripedSkin()
{
    // 275 x 116 is the main window's size; even columns are black and odd ones white, so any
    // averaging of neighbours makes greys.
    QImage main(275, 116, QImage::Format_ARGB32);
    for (int x = 0; x < main.width(); ++x) {
        const QRgb colour = x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        for (int y = 0; y < main.height(); ++y)
            main.setPixel(x, y, colour);
    }
    SkinFactory skin;
    skin.sheetImage("MAIN", main);
    return skin;
}

SkinFactory regionCutSkin()
{
    SkinFactory skin;
    // Uses CRLF line ends and a rectangle from (20,20) to (255,110), which leaves the window's
    // corners outside the region.
    skin.member("region.txt",
                "[Normal]\r\nNumPoints=4\r\nPointList=20,20, 255,20, 255,110, 20,110\r\n");
    return skin;
}

QByteArray modernSkinZip()
{
    SkinFactory skin;
    skin.member("skin.xml", "<WinampAbstractionLayer version=\"0.8\"/>");
    return skin.zipBytes();
}

QByteArray bitmaplessZip()
{
    // The only member is a readme, so no classic bitmap is present.
    return SkinKitTestSupport::ZipBuilder().add("readme.txt", "No pictures here.\n").bytes();
}

QByteArray hostileReadme()
{
    return "<script>alert(1)</script>\n<img src=\"file:///etc/passwd\">\n";
}

QImage idleRender(const SkinFactory& skin, int scale)
{
    const SkinKit::Skin parsed = SkinKit::SkinParser::parse(skin.archive());
    // The final false asks for the render without region clipping, at the given integer scale.
    return SkinKit::MainWindowRenderer::render(parsed, SkinKit::MainWindowState::idle(), scale,
                                               false);
}

QStringList listing(const QString& folder)
{
    // Sorted by name and without . and .., so comparisons with literal lists are stable.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

int greyPixelCount(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb p = pixels.pixel(x, y);
            // Pure black (0) and pure white (255) are excluded, so only intermediate greys are
            // counted.
            if (qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) > 0 && qRed(p) < 255)
                ++count;
        }
    }
    return count;
}

} // namespace QuickLookFixtures
