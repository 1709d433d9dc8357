// The playlist window's frame: every layer against the reference built from SkinKit's images, at
// several steps, focus states and scales, the shade strip included; the geometry of the layers;
// a skin without the playlist sheet.
#include "PlaylistTestRig.h"
#include "PlaylistWindowReference.h"
#include "PlaylistWindowRig.h"

#include "Playlist/PlaylistScrollBarView.h"
#include "Playlist/PlaylistShadeView.h"
#include "Playlist/PlaylistTrackListView.h"
#include "SkinWidgets/SpriteImage.h"

#include "SkinKit/Rendering/ImageDiff.h"

#include <gtest/gtest.h>

using namespace PlaylistWindowTesting;

namespace {

struct PlaylistFrameCase {
    const char* id;
    qint64 width;
    qint64 height;
    bool shaded;
    bool active;
    int scale;
};

class PlaylistFrameRender : public testing::TestWithParam<PlaylistFrameCase> {};

} // namespace

// Builds the rig at the case's scale, steps and shade state, then requires the whole render to
// match the reference pixel for pixel with zero tolerance.
TEST_P(PlaylistFrameRender, equalsTheReferenceBuiltFromTheSkin)
{
    const PlaylistFrameCase& c = GetParam();
    PlaylistWindowRig rig(c.scale, PlaylistLayout::Steps(c.width, c.height), c.shaded);
    if (c.active)
        rig.activate();
    // Checked before rendering so that a failed activation is reported here, and not as a pixel
    // mismatch against a reference built for the other focus state.
    ASSERT_EQ(rig.windowView()->isFocused(), c.active);
    const QImage ours = rig.rendered();
    QImage reference;
    // The shade reference is drawn with the shade view's own title and time, so this case compares
    // only the drawing. The title is still pinned to "[No file]" because this rig enqueues no
    // tracks.
    if (c.shaded) {
        auto* shade = rig.windowView()->shade();
        ASSERT_NE(shade, nullptr);
        EXPECT_EQ(shade->title(), QStringLiteral("[No file]"));
        reference = playlistShadeReference(rig.skin.skin, rig.layout().size().width(), c.active, shade->title(),
                                           shade->time(), c.scale);
    } else {
        // The running-time text comes from the playlist model, so the view and the reference draw
        // the same string.
        reference = playlistWindowReference(rig.skin.skin, rig.layout(),
                                            {.focused = c.active, .runningTime = rig.playlist().runningTimeText()},
                                            c.scale);
    }
    // ASSERT stops the case here, so the diff below only ever runs on images of the same size.
    ASSERT_EQ(ours.size(), reference.size());
    const SkinKit::ImageDiff::Result result = SkinKit::ImageDiff::compare(ours, reference, 0, {});
    // The count of compared pixels must equal every pixel of the render. For base_active_2x that
    // is 550 × 232 = 127600. A diff that covered only part of the image therefore cannot pass with
    // zero differences.
    EXPECT_EQ(result.compared, qint64(ours.width()) * ours.height());
    EXPECT_EQ(result.differing, 0);
}

// The name generator returns each case's id. Across the base, widened and shaded windows, each
// focus state and each scale appear once.
INSTANTIATE_TEST_SUITE_P(
    PlaylistFrame, PlaylistFrameRender,
    testing::Values(PlaylistFrameCase{"base_inactive_1x", 0, 0, false, false, 1},
                    PlaylistFrameCase{"base_active_2x", 0, 0, false, true, 2},
                    PlaylistFrameCase{"wide_inactive_2x", 3, 2, false, false, 2},
                    PlaylistFrameCase{"wide_active_1x", 3, 2, false, true, 1},
                    PlaylistFrameCase{"shade_inactive_1x", 1, 0, true, false, 1},
                    PlaylistFrameCase{"shade_active_2x", 1, 0, true, true, 2}),
    [](const testing::TestParamInfo<PlaylistFrameCase>& info) { return std::string(info.param.id); });

// The rig is at scale 2, so the sizes and geometries below are in scaled pixels: the base window
// of 550 × 232 is 275 × 116 skin pixels.
TEST(PlaylistFrame, layersSitAtTheLayoutsPlacesAtEveryStep)
{
    PlaylistWindowRig rig(2);
    EXPECT_EQ(rig.view->size(), QSize(550, 232));
    Tavlen::PlaylistWindowView* window = rig.windowView();
    EXPECT_EQ(window->trackList()->geometry(), QRect(24, 46, 486, 104));
    EXPECT_EQ(rig.playlist().visibleRows(), 4);
    EXPECT_EQ(window->scrollBar()->geometry(), QRect(520, 40, 16, 116));
    // Searches the window's pieces for the visualizer background sprite by name, and returns null
    // when no piece uses it.
    const auto visualizer = [&rig]() -> Tavlen::SpriteImage* {
        for (const QPointer<QWidget>& piece : rig.windowView()->pieces())
            if (auto* image = qobject_cast<Tavlen::SpriteImage*>(piece.data()))
                if (image->name() == QStringLiteral("PLAYLIST_VISUALIZER_BACKGROUND"))
                    return image;
        return nullptr;
    };
    // With zero width steps the layout has no visualizer background.
    EXPECT_EQ(visualizer(), nullptr);

    // Three width steps widen the view from 550 to 700 scaled pixels, which is 150 / 2 / 3 = 25
    // skin pixels per step. settle() delivers the deferred deletes so that the view is rebuilt for
    // the new steps.
    rig.playlist().setSteps(PlaylistLayout::Steps(3, 0));
    rig.settle();
    EXPECT_EQ(rig.view->size(), QSize(700, 232));
    ASSERT_NE(visualizer(), nullptr);
    EXPECT_EQ(visualizer()->skinRect().topLeft(), QPointF(125, 78));
    // The scroll bar shifts right by the same 150 (from 520 to 670); its height and top are
    // unchanged.
    EXPECT_EQ(rig.windowView()->scrollBar()->geometry(), QRect(670, 40, 16, 116));

    // Shading keeps the width at 700 but cuts the height to 28. A shade view replaces the track
    // list, which then no longer exists.
    rig.model().windowState().setShaded(WindowDocking::WindowKind::playlist, true);
    rig.settle();
    EXPECT_EQ(rig.view->size(), QSize(700, 28));
    ASSERT_NE(rig.windowView()->shade(), nullptr);
    EXPECT_EQ(rig.windowView()->trackList(), nullptr);
}

TEST(PlaylistFrame, focusSwitchesTheTopRowBetweenPlainAndSelectedSprites)
{
    PlaylistWindowRig rig(1);
    // Walks to the first top-row piece with a title-bar sprite. The loop condition stops at the
    // last index, so titleAt stays in range even if nothing matches, and the ASSERT below then
    // catches that case.
    const QList<PlaylistLayout::Piece> plain = rig.layout().topRow(false);
    qsizetype titleAt = 0;
    while (titleAt + 1 < plain.size() && !plain[titleAt].sprite.startsWith(QStringLiteral("PLAYLIST_TITLE_BAR")))
        ++titleAt;
    const PlaylistLayout::Piece title = plain[titleAt];
    // A point one skin pixel inside the title piece, mapped to device pixels by rig.at(). Its
    // colour is compared with the sprite's own pixel at (1, 1).
    const QPointF inside = title.rect.topLeft() + QPointF(1, 1);
    ASSERT_TRUE(title.sprite.startsWith(QStringLiteral("PLAYLIST_TITLE_BAR")));
    EXPECT_EQ(rig.rendered().pixel(rig.at(inside)), rig.skin.sprite(title.sprite, {1, 1}));

    rig.activate();
    // The same slot in the focused row must name a different sprite, otherwise the pixel check
    // after activation would prove nothing about focus.
    const QString selected = rig.layout().topRow(true).at(titleAt).sprite;
    ASSERT_NE(selected, title.sprite);
    EXPECT_EQ(rig.rendered().pixel(rig.at(inside)), rig.skin.sprite(selected, {1, 1}));
}

namespace {

// Counts the pixels of the top row's pieces that differ between the render and the reference.
qint64 playlistTopRowDifferences(const PlaylistWindowRig& rig, const QImage& ours, const QImage& reference,
                                 bool focused)
{
    qint64 differing = 0;
    // rig is const here and layout() is not, so the layout is rebuilt from the fixture's current
    // steps. The sum runs over the pieces of the top row only.
    for (const PlaylistLayout::Piece& piece : PlaylistLayout(rig.fixture.model->playlist().steps()).topRow(focused)) {
        // Each piece's skin rect is scaled into a device rect. For example, a piece at (25, 0)
        // sized 25 × 20 at scale 2 becomes (50, 0) sized 50 × 40, and that region is cropped from
        // both images before the zero-tolerance diff.
        const QRect pixels(rig.at(piece.rect.topLeft()), (piece.rect.size() * rig.scale).toSize());
        differing += SkinKit::ImageDiff::compare(ours.copy(pixels), reference.copy(pixels), 0, {}).differing;
    }
    return differing;
}

} // namespace

TEST(PlaylistFrame, theTopRowGoesPlainAgainWhenTheWindowIsDeactivated)
{
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        PlaylistWindowRig rig(scale, PlaylistLayout::Steps(2, 1));
        const PlaylistLayout layout = rig.layout();
        PlaylistReferenceState state;
        state.focused = true;
        const QImage selected = playlistWindowReference(rig.skin.skin, layout, state, scale);
        state.focused = false;
        const QImage plain = playlistWindowReference(rig.skin.skin, layout, state, scale);
        // Precondition: the focused and plain references must differ in the top row. Otherwise the
        // zero-difference checks below could not tell the two states apart.
        ASSERT_GT(playlistTopRowDifferences(rig, selected, plain, false), 0) << "the two rows differ";

        rig.activate();
        EXPECT_EQ(playlistTopRowDifferences(rig, rig.rendered(), selected, true), 0);
        const Tavlen::PlaylistWindowView* windowView = rig.windowView();

        // The same view instance must survive deactivation, so the top row changes by being
        // redrawn, not by rebuilding the window view.
        MainWindowTesting::deactivate(*rig.view);
        EXPECT_FALSE(rig.windowView()->isFocused());
        EXPECT_EQ(rig.windowView(), windowView) << "the same view follows the focus";
        EXPECT_EQ(playlistTopRowDifferences(rig, rig.rendered(), plain, false), 0);
    }
}

TEST(PlaylistFrame, aSkinWithoutThePlaylistSheetShowsTheBackgroundFillAndStillWorks)
{
    // The rig starts with no skin (withSkin false) and is then given the factory skin with its
    // "PLEDIT" sheet removed.
    PlaylistWindowRig rig(1, PlaylistLayout::Steps(3, 1), false, false);
    rig.model().setSkin(MainWindowTesting::withoutSheet(rig.skin.skin, QStringLiteral("PLEDIT")));
    ASSERT_NE(rig.windowView(), nullptr);
    const SkinKit::RGBColor fill = rig.skin.skin.playlistStyle().normalBackground;
    const QImage image = rig.rendered();
    // Left border, right border and top row: with no sheet no frame sprite draws, so each point
    // shows the style's normal background colour.
    for (const QPointF at : {QPointF(5, 60), QPointF(rig.layout().size().width() - 5, 60), QPointF(50, 10)})
        EXPECT_EQ(image.pixel(rig.at(at)), qRgb(fill.red, fill.green, fill.blue)) << at.x() << "," << at.y();

    rig.activate();
    // Clicking the first title button still shades the playlist, so input keeps working without
    // the sheet.
    rig.click(rig.layout().titleButtonRects()[0].center());
    EXPECT_TRUE(rig.model().windowState().isShaded(WindowDocking::WindowKind::playlist));
}
