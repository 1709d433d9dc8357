// Playlist shade strip geometry and texts.
#include "SkinKit/Layout/PlaylistShadeLayout.h"

#include "SkinKit/Display/TimeDigits.h"
#include "SkinKit/NumberLimits.h"
#include "SkinKit/Text/ComposedText.h"

namespace SkinKit {

QRectF PlaylistShadeLayout::closeFrame(qreal width)
{
    return {width - 11, 3, 9, 9};
}

QRectF PlaylistShadeLayout::shadeFrame(qreal width)
{
    return {width - 21, 3, 9, 9};
}

QRectF PlaylistShadeLayout::resizeFrame(qreal width)
{
    return {width - 29, 3, 9, 9};
}

qreal PlaylistShadeLayout::timeRightEdge(qreal width)
{
    return width - 30;
}

QList<QRectF> PlaylistShadeLayout::dragExclusions(qreal width)
{
    return {closeFrame(width), shadeFrame(width), resizeFrame(width)};
}

QString PlaylistShadeLayout::title(const std::optional<QString>& name, qreal width)
{
    if (!name)
        return QStringLiteral("[No file]");
    const qint64 room = NumberLimits::truncated((width - 275 + 205) / 5);
    // The bitmap font draws one 5-pixel cell per UTF-16 unit of the NFC form, so the room is
    // counted in those units: a title of emoji or of marks that do not compose takes two cells
    // per character and must not run over the time text and the buttons.
    const QString composed = ComposedText::composed(*name);
    if (composed.size() <= room)
        return *name;
    if (room < 1)
        return {};
    qsizetype kept = qsizetype(room - 1);
    if (kept > 0 && composed.at(kept - 1).isHighSurrogate())
        --kept;
    return composed.left(kept) + QChar(0x2026);
}

QString PlaylistShadeLayout::timeString(std::optional<double> seconds)
{
    if (!seconds)
        return {};
    const TimeDigits digits(*seconds);
    QString text;
    if (digits.minutesTens.value_or(0) != 0)
        text += QString::number(*digits.minutesTens);
    text += QString::number(digits.minutesOnes.value_or(0)) + u':'
        + QString::number(digits.secondsTens.value_or(0))
        + QString::number(digits.secondsOnes.value_or(0));
    return text;
}

} // namespace SkinKit
