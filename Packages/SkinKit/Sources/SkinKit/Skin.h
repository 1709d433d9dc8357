// A parsed classic skin: the decoded bitmap sheets and everything else read from the archive,
// with the warnings and fallbacks of the parse. Immutable once built (only SkinParser builds one);
// copies share the sheet images. Answers the image of any named sprite of the sprite table.
//
// Sprite lookup: a digit sprite draws from "NUMS_EX" when the skin has it, else from "NUMBERS",
// whichever form was asked for; a sprite whose sheet is absent may draw from its fallback sprite.
// Crops keep the part of the rectangle inside the sheet and never change the sheet.
//
// Defined in Skin.cpp and, by concern, beside it in SkinDigitSprites.cpp, SkinMiniTimeImage.cpp and
// SkinTextImage.cpp.
#pragma once

#include "SkinKit/Cursors/SkinCursors.h"
#include "SkinKit/Parsers/PlaylistStyle.h"
#include "SkinKit/Parsers/RGBColor.h"
#include "SkinKit/SkinRegion.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace SkinKit {

class Skin {
public:
    // Where a sprite's pixels are in this skin.
    struct Resolved {
        QString sheet;
        QRectF rect;

        friend bool operator==(const Resolved&, const Resolved&) = default;
    };

    Skin(QHash<QString, QImage> sheets, QList<RGBColor> visColors, SkinRegion region,
         PlaylistStyle playlistStyle, QStringList warnings, QStringList fallbacks,
         SkinCursors cursors, QSet<QString> generatedSheets);

    // Sheet name ("MAIN", "CBUTTONS", …) → image (Format_ARGB32_Premultiplied); generated
    // sheets included.
    const QHash<QString, QImage>& sheets() const { return sheets_; }
    // 24 visualizer colours.
    const QList<RGBColor>& visColors() const { return visColors_; }
    const SkinRegion& region() const { return region_; }
    // Problems a user should know about, in the order found.
    const QStringList& warnings() const { return warnings_; }
    // Substitutions made for absent or unusable parts, in the order made.
    const QStringList& fallbacks() const { return fallbacks_; }
    // The sheets of sheets() drawn by GeneratedBaseSkin.
    const QSet<QString>& generatedSheets() const { return generatedSheets_; }
    const PlaylistStyle& playlistStyle() const { return playlistStyle_; }
    const SkinCursors& cursors() const { return cursors_; }

    // The sheet and rectangle of the sprite in this skin, or nothing.
    std::optional<Resolved> resolve(const QString& spriteName) const;

    // True when the sprite resolves and its rectangle lies wholly inside its sheet.
    bool spriteFits(const QString& spriteName) const;

    // The sprite's pixels; a null image when it does not resolve or lies wholly outside its sheet.
    QImage image(const QString& spriteName) const;

    // Frame `frame` of a vertical strip of 13-px frames every 15 px inside the sprite (the volume
    // and balance backgrounds); null unless the frame lies whole inside the sprite and the sheet.
    QImage frameImage(const QString& spriteName, std::int64_t frame) const;

    // Cell 0…27 of the equalizer slider background: two rows of 14 cells of 14 × 63 px, 15 px
    // apart, the second row 65 px lower; null unless the cell lies inside the sheet.
    QImage bandFrameImage(const QString& spriteName, std::int64_t bandFrame) const;

    // True when the skin has a "NUMS_EX" sheet.
    bool usesNumsEx() const;

    // Time digits (Display/SkinDigitSprites.cpp). "DIGIT_" and the digit; never the "_EX" form,
    // which sprite lookup picks by itself.
    static QString digitSpriteName(int digit);
    // The minus sign, and the blank cell drawn in its place while the time counts up.
    static QString minusName();
    static QString noMinusName();
    // The minus sign's rectangle in main-window pixels: a digit cell with NUMS_EX, else a
    // 5 x 1 bar at the digits' mid-height.
    QRectF minusFrame() const;

    // Bitmap text (Text/SkinTextImage.cpp): the text in the TEXT sheet's 5 x 6 font, one cell per
    // UTF-16 unit of its NFC form, control characters, separators and direction controls drawn as
    // the space, cells without a glyph left transparent; a
    // Format_ARGB32_Premultiplied image 5n x 6. Null for an empty text or without a TEXT sheet.
    QImage textImage(const QString& text) const;
    // The mini time of the main shade strip (Display/SkinMiniTimeImage.cpp): the first five
    // characters in the bitmap font at MainShadeLayout::miniTimeCellX of a transparent 30 x 6
    // image. Null without a TEXT sheet.
    QImage miniTimeImage(const QStringList& characters) const;

private:
    QHash<QString, QImage> sheets_;
    QList<RGBColor> visColors_;
    SkinRegion region_;
    PlaylistStyle playlistStyle_;
    QStringList warnings_;
    QStringList fallbacks_;
    SkinCursors cursors_;
    QSet<QString> generatedSheets_;
};

} // namespace SkinKit
