// The sprite names and minus-sign place of the main window's time digits. The names never carry
// the "_EX" suffix: sprite lookup draws digits from NUMS_EX whenever the skin has it.
#include "SkinKit/Skin.h"

namespace SkinKit {

QString Skin::digitSpriteName(int digit)
{
    return QStringLiteral("DIGIT_") + QString::number(digit);
}

QString Skin::minusName()
{
    return QStringLiteral("MINUS_SIGN");
}

QString Skin::noMinusName()
{
    return QStringLiteral("NO_MINUS_SIGN");
}

QRectF Skin::minusFrame() const
{
    // NUMS_EX draws the sign as a whole digit cell; NUMBERS as a 5 x 1 bar at mid-height.
    return usesNumsEx() ? QRectF(38, 26, 9, 13) : QRectF(38, 32, 5, 1);
}

} // namespace SkinKit
