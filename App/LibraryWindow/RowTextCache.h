// The one-line texts of the library rows, elided and laid out once and kept between paints.
// Shaping and eliding a text costs more than drawing its glyphs, and a scrolling list paints the
// same dozen rows on every frame while only a row or two come into view; so each text is kept as
// a QStaticText of its elided form, keyed by text, font, width and device pixel ratio (the
// painter relays a static text out whenever its scale changes).
//
// What is drawn matches QPainter::drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
// QFontMetrics(font).elidedText(Support::shownOnOneLine(text), Qt::ElideRight, rect.width())):
// every text is a name or a field on one line, and most come from tags or a server.
//
// Holds at most `limit` texts (a few screens of rows); when full it starts again empty.
//
// Main thread.
#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

class QPainter;
class QRect;

namespace Tavlen {

class RowTextCache {
public:
    static constexpr int limit = 2048;

    // Draws `text` elided at the right to the width of `rect`, left-aligned and vertically centred
    // in it, in `font` and the painter's pen; answers the horizontal advance of what was drawn.
    int draw(QPainter& painter, const QRect& rect, const QFont& font, const QString& text);

    int size() const { return int(entries_.size()); }

private:
    struct Key {
        QString text;
        QFont font;
        int width = 0;
        int ratioPercent = 100;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.font, key.width, key.ratioPercent);
        }
    };
    struct Entry {
        QStaticText text;
        int advance = 0;
        qreal height = 0;
    };

    QHash<Key, Entry> entries_;
};

} // namespace Tavlen
