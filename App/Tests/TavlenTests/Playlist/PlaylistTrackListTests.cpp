// The playlist rows (fills, colours, elision, the duration's place), the row font's fallback chain
// and cache, and the scroll bar's drag with its grab offset.
#include "PlaylistTestRig.h"
#include "PlaylistWindowRig.h"

#include "Playlist/PlaylistFont.h"
#include "Playlist/PlaylistScrollBarView.h"
#include "Playlist/PlaylistTrackListView.h"

#include "SkinKit/Rendering/ImageDiff.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace PlaylistWindowTesting;

namespace {

QRgb trackListRgb(const SkinKit::RGBColor& color)
{
    return qRgb(color.red, color.green, color.blue);
}

// The colours found in a rectangle of the image (skin pixels, scaled).
QSet<QRgb> trackListColoursIn(const PlaylistWindowRig& rig, const QImage& image, const QRectF& skinRect)
{
    QSet<QRgb> found;
    const QRect pixels(rig.at(skinRect.topLeft()), QSize(int(skinRect.width()) * rig.scale, int(skinRect.height()) * rig.scale));
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            found.insert(image.pixel(x, y));
    return found;
}

// The right-most column (skin x) in a row where the text colour has any effect on the pixels.
qreal trackListInkRight(const PlaylistWindowRig& rig, const QImage& image, const QRectF& row, QRgb background)
{
    qreal right = -1;
    for (int x = rig.at(row.topLeft()).x(); x < rig.at(row.topRight()).x(); ++x)
        for (int y = rig.at(row.topLeft()).y(); y < rig.at(row.bottomLeft()).y(); ++y)
            if (image.pixel(x, y) != background)
                right = std::max(right, qreal(x + 1) / rig.scale);
    return right;
}

} // namespace

TEST(PlaylistTrackList, fillsSelectedRowsAcrossTheWholeWidthAndColoursTheCurrentRow)
{
    for (const int scale : {1, 2}) {
        PlaylistWindowRig rig(scale);
        rig.playlist().setRemote(TavlenTests::PlaylistRig::snapshot(6, 1));
        rig.playlist().click(1);
        rig.playlist().commandClick(2);
        const SkinKit::PlaylistStyle& style = rig.skin.skin.playlistStyle();
        const QImage image = rig.rendered();
        const QRectF area = rig.layout().trackArea();
        ASSERT_EQ(area.width(), 243);
        const auto row = [&area](int position) {
            return QRectF(area.left(), area.top() + 13 * position, area.width(), 13);
        };
        // Row 0: the normal background with normal text only.
        const QSet<QRgb> normalRow = trackListColoursIn(rig, image, row(0));
        EXPECT_TRUE(normalRow.contains(trackListRgb(style.normalBackground)));
        EXPECT_FALSE(normalRow.contains(trackListRgb(style.selectedBackground)));
        // Row 1, current and selected: the selected fill from the first to the last column,
        // and current-coloured text on it.
        const QImage current = image.copy(QRect(rig.at(row(1).topLeft()), QSize(243 * scale, 13 * scale)));
        EXPECT_EQ(current.pixel(0, 0), trackListRgb(style.selectedBackground));
        EXPECT_EQ(current.pixel(current.width() - 1, current.height() - 1), trackListRgb(style.selectedBackground));
        const QSet<QRgb> currentRow = trackListColoursIn(rig, image, row(1));
        EXPECT_GT(currentRow.size(), 1) << scale;
        // Row 2, selected only: normal text on the selected fill.
        const QSet<QRgb> selectedRow = trackListColoursIn(rig, image, row(2));
        EXPECT_FALSE(selectedRow.contains(trackListRgb(style.normalBackground))) << scale;
    }
}

namespace {

// One row as it should look: its fill, then the number and name (elided to the room the duration
// leaves) and the duration in `pen`, in the view's own font, at the same places, drawn over the
// same backdrop. Anti-aliased text is compared with text drawn the same way, not with one colour.
QImage trackListRowReference(PlaylistWindowRig& rig, const Tavlen::PlaylistModel::Row& row, const QFont& font,
                             QColor fill, QColor pen)
{
    const qreal width = rig.layout().trackArea().width();
    const qreal height = SkinKit::PlaylistLayout::rowHeight;
    QImage image(QSize(int(width), int(height)) * rig.scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.scale(rig.scale, rig.scale);
    painter.setFont(font);
    painter.setPen(pen);
    const QFontMetricsF metrics(font);
    const qreal durationWidth = row.duration.isEmpty() ? 0 : metrics.horizontalAdvance(row.duration);
    const qreal durationLeft = width - 3 - durationWidth;
    const QString name = metrics.elidedText(row.number + row.name, Qt::ElideRight, durationLeft);
    painter.drawText(QRectF(0, 0, durationLeft, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    painter.drawText(QRectF(durationLeft, 0, durationWidth, height),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, row.duration);
    return image;
}

} // namespace

TEST(PlaylistTrackList, rowTextIsDrawnInTheCurrentOrNormalColourOfTheSkin)
{
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        PlaylistWindowRig rig(scale);
        // Four rows: 0 plain, 1 current and selected, 2 selected, 3 plain.
        rig.playlist().setRemote(TavlenTests::PlaylistRig::snapshot(4, 1));
        rig.playlist().click(1);
        rig.playlist().commandClick(2);
        const SkinKit::PlaylistStyle& style = rig.skin.skin.playlistStyle();
        const QColor normal(trackListRgb(style.normal));
        const QColor current(trackListRgb(style.current));
        const QColor normalFill(trackListRgb(style.normalBackground));
        const QColor selectedFill(trackListRgb(style.selectedBackground));
        ASSERT_NE(normal, current);
        const QList<Tavlen::PlaylistModel::Row> rows = rig.playlist().rows();
        ASSERT_EQ(rows.size(), 4);
        const QFont font = rig.windowView()->trackList()->font();
        const QImage image = rig.rendered();
        const QRectF area = rig.layout().trackArea();
        struct RowColours {
            QColor fill;
            QColor pen;
        };
        const RowColours expected[] = {{normalFill, normal}, {selectedFill, current}, {selectedFill, normal},
                                       {normalFill, normal}};
        for (int position = 0; position < 4; ++position) {
            SCOPED_TRACE(position);
            const QRectF line(area.left(), area.top() + 13 * position, area.width(), 13);
            const QImage ours = image.copy(QRect(rig.at(line.topLeft()), (line.size() * scale).toSize()));
            const QImage reference = trackListRowReference(rig, rows[position], font, expected[position].fill,
                                                           expected[position].pen);
            EXPECT_EQ(SkinKit::ImageDiff::compare(ours, reference, 0, {}).differing, 0);
            // The same text in the other colour is a different picture: the check sees the pen.
            const QColor other = expected[position].pen == normal ? current : normal;
            EXPECT_GT(SkinKit::ImageDiff::compare(
                          ours, trackListRowReference(rig, rows[position], font, expected[position].fill, other), 0, {})
                          .differing,
                      0);
        }
    }
}

TEST(PlaylistTrackList, elidesLongNamesAndKeepsTheDurationWholeThreePixelsFromTheEdge)
{
    PlaylistWindowRig rig(1);
    const QString longName = QStringLiteral("<b>A very long name</b> ") + QString(200, QChar(u'x'));
    rig.fixture.player->enqueue({PlaylistWindowRig::track(longName, 185), PlaylistWindowRig::track(longName, 0)});
    const QList<Tavlen::PlaylistModel::Row> rows = rig.playlist().rows();
    ASSERT_EQ(rows.size(), 2);
    ASSERT_EQ(rows[0].duration, QStringLiteral("3:05"));
    ASSERT_TRUE(rows[1].duration.isEmpty());

    const QFont font = rig.windowView()->trackList()->font();
    const QFontMetricsF metrics(font);
    const qreal width = rig.layout().trackArea().width();
    const qreal durationWidth = metrics.horizontalAdvance(rows[0].duration);
    const QString elided = metrics.elidedText(rows[0].number + rows[0].name, Qt::ElideRight, width - 3 - durationWidth);
    EXPECT_TRUE(elided.endsWith(QChar(0x2026)));
    EXPECT_TRUE(elided.contains(QStringLiteral("<b>")));

    const QImage image = rig.rendered();
    const QRgb background = trackListRgb(rig.skin.skin.playlistStyle().normalBackground);
    const QRectF area = rig.layout().trackArea();
    // The duration's ink ends inside its natural width before the 3 free pixels.
    const qreal inkRight = trackListInkRight(rig, image, QRectF(area.left(), area.top(), area.width(), 13), background);
    EXPECT_LE(inkRight, area.right() - 3);
    EXPECT_GT(inkRight, area.right() - 3 - durationWidth);
    // Without a duration the name runs to the same limit.
    const qreal nameRight =
        trackListInkRight(rig, image, QRectF(area.left(), area.top() + 13, area.width(), 13), background);
    EXPECT_LE(nameRight, area.right() - 3);
    EXPECT_GT(nameRight, area.right() - 3 - metrics.horizontalAdvance(QString(QChar(0x2026))) - 4);
}

// A title with a line separator and an artist with a right-to-left override, as tags may hold
// them. The row is one line, and the override reverses the rest of the artist only (one
// character), not the title and what follows: the row is drawn as the one with a space in the
// title and a left-to-right override, which reorders nothing, with the number and the time in
// their places. (The row font's letter spacing gives each invisible control a half pixel, so the
// reference holds as many of them.)
TEST(PlaylistTrackList, aTitleAndArtistFromTagsStayOnTheirLineInTheirFields)
{
    const auto rowImage = [](const QString& artist, const QString& title) {
        PlaylistWindowRig rig(1);
        AudioCore::Track track = PlaylistWindowRig::track(title, 185);
        track.artist = artist;
        track.source = AudioCore::Track::Source{QStringLiteral("/music/song.flac")};
        rig.fixture.player->enqueue({track});
        const QImage image = rig.rendered();
        const QRectF area = rig.layout().trackArea();
        // The row and the row below it, where a second line would spill.
        return image.copy(QRect(rig.at(area.topLeft()), QSize(int(area.width()), 26)));
    };
    const QImage plain = rowImage(QString::fromUtf16(u"Gue1\u202d" u"2"), QStringLiteral("Dan ce"));
    const QImage fromTags = rowImage(QString::fromUtf16(u"Gue1\u202e" u"2"), QString::fromUtf16(u"Dan\u2028ce"));
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(SkinKit::ImageDiff::compare(fromTags, plain, 0, {}).differing, 0);
}

TEST(PlaylistFontChain, anUnknownNameFallsBackToArialOrTheSystemFontAndIsCachedOnce)
{
    const QString unknown = QStringLiteral("No Such Playlist Font 9c1e");
    ASSERT_FALSE(Tavlen::PlaylistFont::isCached(unknown));
    const int before = Tavlen::PlaylistFont::resolutions();
    const QFont font = Tavlen::PlaylistFont::font(unknown);
    EXPECT_EQ(font.pixelSize(), 9);
    EXPECT_EQ(font.letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_EQ(font.letterSpacing(), 0.5);
    const QFont arial = Tavlen::PlaylistFont::font(QStringLiteral("Arial"));
    const QString systemFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    EXPECT_TRUE(font.family() == arial.family() || font.family() == systemFamily) << font.family().toStdString();
    EXPECT_NE(font.family(), unknown);
    const int after = Tavlen::PlaylistFont::resolutions();
    EXPECT_TRUE(Tavlen::PlaylistFont::isCached(unknown));
    EXPECT_EQ(Tavlen::PlaylistFont::font(unknown), font);
    EXPECT_EQ(Tavlen::PlaylistFont::resolutions(), after);
    EXPECT_GE(after - before, 1);

    // A family the database lists is used as it is; the empty name resolves too.
    const QString listed = QStringLiteral("DejaVu Sans Mono");
    if (QFontDatabase::families().contains(listed)) {
        EXPECT_EQ(Tavlen::PlaylistFont::font(listed).family(), listed);
    }
    EXPECT_EQ(Tavlen::PlaylistFont::font(QString()).pixelSize(), 9);
}

namespace {

struct PlaylistScrollRig {
    PlaylistWindowRig rig{1};
    explicit PlaylistScrollRig(int tracks)
    {
        rig.enqueue(tracks);
        rig.activate();
    }
    // A point in the scroll track, y measured from the track's top.
    QPointF track(qreal y) { return QPointF(rig.layout().scrollTrack().center().x(), 20 + y); }
    qreal handleTop() { return rig.layout().scrollHandleY(rig.playlist().handleValue()) - 20; }
    QRgb handlePixel()
    {
        return rig.rendered().pixel(rig.at(QPointF(rig.layout().scrollTrack().left() + 1, 20 + handleTop() + 1)));
    }
};

} // namespace

TEST(PlaylistScrollBar, aPressOnTheHandleKeepsItsGrabOffsetWhileDragging)
{
    PlaylistScrollRig s(40);
    s.rig.playlist().setScrollPosition(50);
    const qreal top = s.handleTop();
    const qreal travel = 116 - 76;
    EXPECT_EQ(s.handlePixel(), s.rig.skin.sprite(QStringLiteral("PLAYLIST_SCROLL_HANDLE"), {1, 1}));

    s.rig.press(s.track(top + 5));
    EXPECT_TRUE(s.rig.playlist().isDraggingScroll());
    EXPECT_EQ(s.rig.windowView()->scrollBar()->grabOffset(), 5);
    EXPECT_EQ(s.handlePixel(), s.rig.skin.sprite(QStringLiteral("PLAYLIST_SCROLL_HANDLE_SELECTED"), {1, 1}));

    s.rig.move(s.track(30));
    EXPECT_DOUBLE_EQ(s.rig.playlist().scrollPosition(), (30 - 5) / travel * 100);
    // The handle is drawn at a whole row.
    EXPECT_EQ(s.handleTop(), std::floor(s.rig.playlist().handleValue() * travel));

    s.rig.release(s.track(30));
    EXPECT_FALSE(s.rig.playlist().isDraggingScroll());
    EXPECT_EQ(s.rig.windowView()->scrollBar()->grabOffset(), std::nullopt);
    EXPECT_EQ(s.handlePixel(), s.rig.skin.sprite(QStringLiteral("PLAYLIST_SCROLL_HANDLE"), {1, 1}));
}

TEST(PlaylistScrollBar, aPressBesideTheHandleCentresItAndScrollsAtOnce)
{
    PlaylistScrollRig s(40);
    ASSERT_EQ(s.handleTop(), 0);
    s.rig.press(s.track(35));
    EXPECT_EQ(s.rig.windowView()->scrollBar()->grabOffset(), 9);
    EXPECT_DOUBLE_EQ(s.rig.playlist().scrollPosition(), (35 - 9) / 40.0 * 100);
    s.rig.release(s.track(35));

    // Above the handle, after it moved down.
    const qreal top = s.handleTop();
    ASSERT_GT(top, 10);
    s.rig.press(s.track(2));
    EXPECT_EQ(s.rig.windowView()->scrollBar()->grabOffset(), 9);
    EXPECT_DOUBLE_EQ(s.rig.playlist().scrollPosition(), 0);
    s.rig.release(s.track(2));
}

TEST(PlaylistScrollBar, withEveryTrackVisibleADragChangesNothing)
{
    PlaylistScrollRig s(3);
    ASSERT_TRUE(s.rig.playlist().allTracksAreVisible());
    QSignalSpy dragging(&s.rig.playlist(), &Tavlen::PlaylistModel::isDraggingScrollChanged);
    s.rig.press(s.track(30));
    s.rig.move(s.track(50));
    EXPECT_EQ(s.rig.windowView()->scrollBar()->grabOffset(), std::nullopt);
    EXPECT_EQ(s.rig.playlist().scrollPosition(), 0);
    EXPECT_EQ(s.handlePixel(), s.rig.skin.sprite(QStringLiteral("PLAYLIST_SCROLL_HANDLE"), {1, 1}));
    s.rig.release(s.track(50));
    EXPECT_EQ(dragging.count(), 0);
}
