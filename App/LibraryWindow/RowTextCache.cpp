/*
 * Draws a row's one-line text from a hash of laid-out static texts. A miss elides the text, builds
 * its layout and stores it; later draws with the same text, font, width and scale reuse it.
 */
#include "RowTextCache.h"

#include "Widgets/LibraryStyle.h"

#include "Support/ControlCharacters.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace Tavlen {

int RowTextCache::draw(QPainter& painter, const QRect& rect, const QFont& font, const QString& text)
{
    if (text.isEmpty() || rect.width() <= 0)
        return 0;
    const qreal ratio = LibraryStyle::pixelRatio(painter);
    // The ratio is keyed as a whole percentage, so a ratio of 1.5 keys as 150.
    Key key{text, font, rect.width(), int(std::lround(ratio * 100))};
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        // At `limit` entries the whole hash is dropped, not one entry, so the following draws
        // rebuild their layouts.
        if (entries_.size() >= limit)
            entries_.clear();
        const QFontMetrics metrics(font);
        const QString elided = metrics.elidedText(Support::shownOnOneLine(text), Qt::ElideRight, rect.width());
        QStaticText laidOut(elided);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        // Laid out on its first draw, for the painter's font and scale of that moment.
        found = entries_.insert(std::move(key),
                                Entry{std::move(laidOut), metrics.horizontalAdvance(elided),
                                                 QFontMetricsF(font).height()});
    }
    painter.setFont(font);
    painter.drawStaticText(QPointF(rect.left(), rect.top() + (rect.height() - found->height) / 2.0), found->text);
    return found->advance;
}

} // namespace Tavlen
