// Plain substitute sheets for skins that lack a sheet or carry one no decoder reads: grey bevelled
// boxes at every sprite rectangle, green seven-segment digits and green monospaced characters on
// black. The twelve sheets are drawn once per process, on first need, and shared by every skin.
// Drawing text needs a QGuiApplication (offscreen where headless).
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace SkinKit {

class GeneratedBaseSkin {
public:
    GeneratedBaseSkin() = delete;

    // The sheets that can be generated, in code-point order: every sheet of the sprite table but
    // "BALANCE", "NUMS_EX", "EQ_EX" and "GEN".
    static const QStringList& sheetNames();

    // The largest x + width and y + height over the sheet's sprites; 1×1 for an unknown sheet.
    static QSize size(const QString& sheet);

    // The shared drawing of a sheet (Format_ARGB32_Premultiplied); null when the sheet cannot be
    // generated or its drawing failed. The first call draws all twelve.
    static QImage image(const QString& sheet);
};

} // namespace SkinKit
