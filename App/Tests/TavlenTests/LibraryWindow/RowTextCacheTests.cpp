// The rows' kept texts against Qt's own one-line drawing: the same pixels as
// QPainter::drawText(rect, AlignLeft | AlignVCenter, elidedText(...)) for short and elided texts,
// in the row and caption fonts, at device pixel ratio 1 and 2, drawn twice (the kept text) and
// after the cache starts again; and the advance the detail line steps by.
#include "Widgets/LibraryStyle.h"
#include "LibraryWindow/RowTextCache.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct RowTextCase {
    const char* id;
    QString text;
    int width;
    bool caption;
    qreal ratio;
};

QImage rowTextCanvas(qreal ratio)
{
    QImage image(QSize(220, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

class RowTextCacheTest : public ::testing::TestWithParam<RowTextCase> {};

TEST_P(RowTextCacheTest, DrawsWhatDrawTextDraws)
{
    const RowTextCase& c = GetParam();
    const QFont font = c.caption ? Tavlen::LibraryStyle::caption() : QApplication::font();
    const QRect rect(7, 5, c.width, 23);
    const QFontMetrics metrics(font);
    const QString elided = metrics.elidedText(c.text, Qt::ElideRight, c.width);

    QImage expected = rowTextCanvas(c.ratio);
    {
        QPainter painter(&expected);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, elided);
    }
    Tavlen::RowTextCache cache;
    for (int round = 0; round < 2; ++round) {
        QImage drawn = rowTextCanvas(c.ratio);
        QPainter painter(&drawn);
        painter.setPen(Qt::black);
        EXPECT_EQ(cache.draw(painter, rect, font, c.text), metrics.horizontalAdvance(elided)) << c.id;
        painter.end();
        EXPECT_EQ(drawn, expected) << c.id << " round " << round;
    }
    EXPECT_EQ(cache.size(), c.text.isEmpty() ? 0 : 1) << c.id;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RowTextCacheTest,
    ::testing::Values(RowTextCase{"short", QStringLiteral("ABBA"), 200, false, 1.0},
                      RowTextCase{"shortAt2", QStringLiteral("ABBA"), 200, false, 2.0},
                      RowTextCase{"elided", QStringLiteral("A very long album title that cannot fit"), 90, false, 1.0},
                      RowTextCase{"elidedAt2", QStringLiteral("A very long album title that cannot fit"), 90, false,
                                  2.0},
                      RowTextCase{"caption", QStringLiteral("Unknown Artist"), 200, true, 1.0},
                      RowTextCase{"captionElidedAt2", QStringLiteral("Unknown Artist"), 30, true, 2.0},
                      RowTextCase{"empty", QString(), 200, false, 1.0}),
    [](const ::testing::TestParamInfo<RowTextCase>& info) { return std::string(info.param.id); });

TEST(RowTextCacheLimit, StartsAgainWhenFull)
{
    Tavlen::RowTextCache cache;
    QImage image = rowTextCanvas(1.0);
    QPainter painter(&image);
    for (int n = 0; n < Tavlen::RowTextCache::limit; ++n)
        cache.draw(painter, QRect(0, 0, 200, 20), QApplication::font(), QString::number(n));
    EXPECT_EQ(cache.size(), Tavlen::RowTextCache::limit);
    cache.draw(painter, QRect(0, 0, 200, 20), QApplication::font(), QStringLiteral("one more"));
    EXPECT_EQ(cache.size(), 1);
}

// A widget rendered into an image paints through a painter whose device is the widget; its texts
// are laid out for the image's ratio, and kept apart from those the widget's own ratio needs.
class RowTextWidget : public QWidget {
public:
    Tavlen::RowTextCache cache;
    QList<qreal> ratios;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Qt::black);
        ratios << Tavlen::LibraryStyle::pixelRatio(painter);
        cache.draw(painter, QRect(7, 5, 200, 23), QApplication::font(), QStringLiteral("ABBA"));
    }
};

TEST(RowTextCacheRatio, RenderingIntoAnImageUsesTheImagesRatio)
{
    RowTextWidget widget;
    widget.setAttribute(Qt::WA_OpaquePaintEvent);
    widget.resize(220, 40);
    QImage expected = rowTextCanvas(2.0);
    {
        QPainter painter(&expected);
        painter.setPen(Qt::black);
        painter.drawText(QRect(7, 5, 200, 23), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ABBA"));
    }
    for (int round = 0; round < 2; ++round) {
        QImage atOne = rowTextCanvas(1.0);
        widget.render(&atOne);
        QImage atTwo = rowTextCanvas(2.0);
        widget.render(&atTwo);
        EXPECT_EQ(atTwo, expected) << "round " << round;
    }
    EXPECT_EQ(widget.ratios, QList<qreal>({1.0, 2.0, 1.0, 2.0}));
    EXPECT_EQ(widget.cache.size(), 2);
}

} // namespace
