/*
 * Derives the library window's fonts and colours from the running application's font and palette
 * on each call, so a change to either shows in the next answer. Fonts are the application font
 * scaled by a factor; the text colours are the window text colour with a lower alpha.
 * monospacedDigits caches its answer per font because rows ask for it on every paint.
 */
#include "LibraryStyle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace Tavlen::LibraryStyle {

namespace {

QFont libraryStyleScaled(double factor, bool bold)
{
    QFont font = QApplication::font();
    // A font sized in pixels reports no point size, so 10 points is the base then; with a 10 point
    // base, title2 comes out at 15.5 points.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    font.setPointSizeF(points * factor);
    font.setBold(bold);
    return font;
}

QColor libraryStyleText(int alpha)
{
    // The alpha runs from 0 to 255: secondary keeps 160 of it, tertiary 110, quaternary 70.
    QColor color = QApplication::palette().color(QPalette::WindowText);
    color.setAlpha(alpha);
    return color;
}

} // namespace

QFont title2() { return libraryStyleScaled(1.55, false); }
QFont title3() { return libraryStyleScaled(1.35, false); }
QFont headline() { return libraryStyleScaled(1.0, true); }
QFont caption() { return libraryStyleScaled(0.85, false); }
QFont caption2() { return libraryStyleScaled(0.78, false); }
// Between the body and the caption size, for status lines and prompts.
QFont callout() { return libraryStyleScaled(0.92, false); }

QColor secondary() { return libraryStyleText(160); }
QColor tertiary() { return libraryStyleText(110); }
QColor quaternary() { return libraryStyleText(70); }
QColor favoritePink() { return QColor(0xd6, 0x33, 0x6c); }

QFont monospacedDigits(const QFont& font)
{
    // Rows ask for every paint; the answer for a font never changes.
    static QHash<QFont, QFont> answers;
    if (const auto found = answers.constFind(font); found != answers.constEnd())
        return *found;
    // The cache is capped at 64 fonts by clearing all of it, not by evicting single entries.
    if (answers.size() >= 64)
        answers.clear();
    QFont answer = font;
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QLatin1Char('0'));
    // Each of the digits 1 to 9 is compared with the width of 0; the first one that differs
    // switches the whole answer to the fixed font.
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != width) {
            answer = QFont(QStringLiteral("DejaVu Sans Mono"));
            // The point size is carried over, with the same 10 point fallback for pixel-sized
            // fonts.
            answer.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() : 10.0);
            answer.setBold(font.bold());
            break;
        }
    }
    answers.insert(font, answer);
    return answer;
}

void makeSecondary(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, secondary());
    palette.setColor(QPalette::Text, secondary());
    widget.setPalette(palette);
}

void makeSecondaryCaption(QWidget& widget)
{
    widget.setFont(caption());
    makeSecondary(widget);
}

qreal pixelRatio(const QPainter& painter)
{
    if (const QPaintEngine* engine = painter.paintEngine(); engine && engine->paintDevice())
        return engine->paintDevice()->devicePixelRatioF();
    // Used when the engine has no device: the painter's own device, else a ratio of 1.
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

} // namespace Tavlen::LibraryStyle
