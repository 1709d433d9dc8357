// Marquee loop text and scroll offset.
#include "SkinKit/Text/MarqueeLayout.h"

#include "SkinKit/Text/ComposedText.h"

namespace SkinKit {

bool MarqueeLayout::isLong(const QString& title)
{
    return ComposedText::cellCount(title) >= maxLength;
}

QString MarqueeLayout::loopText(const QString& title)
{
    const qsizetype cells = ComposedText::cellCount(title);
    if (cells < maxLength)
        return title + QString(maxLength - cells, u' ');
    return title + separator + title;
}

qint64 MarqueeLayout::stepOffset(const QString& title, qint64 step, qint64 pixels)
{
    const qint64 cells = ComposedText::cellCount(title);
    if (cells < maxLength)
        return 0;
    const qint64 loop = (cells + separator.size()) * charWidth;
    // Reduce before combining so that no step or pixel count can overflow.
    const qint64 stepPixels = (step % loop) * charWidth % loop;
    const qint64 offset = (stepPixels + pixels % loop) % loop;
    return (offset + loop) % loop;
}

} // namespace SkinKit
