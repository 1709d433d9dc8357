// The playlist window's list input and resize grip, driven through the top-level QWindow of a
// small harness: an opaque window holding a stand-in for the skin-drawn menus layer and the two
// overlays framed as the window controller frames them, so Qt's own hit testing picks the
// receiver. Every case runs at scale 1 and 2.
#include "PlaylistTestRig.h"

#include "AudioCore/Player/Player.h"
#include "Playlist/PlaylistListInputView.h"
#include "Playlist/PlaylistResizeView.h"
#include "Playlist/PlaylistWindowOverlays.h"
#include "SkinKit/Rendering/ImageDiff.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using SkinKit::PlaylistLayout;
using TavlenTests::PlaylistRig;

// The skin-drawn content beneath the overlays: paints a pattern and counts the presses it gets.
class PlaylistInputMenusLayer final : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int y = 0; y < height(); y += 4)
            for (int x = 0; x < width(); x += 4)
                painter.fillRect(x, y, 4, 4, ((x + y) / 4) % 2 ? QColor(30, 200, 90) : QColor(200, 40, 120));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

// The window: one opaque colour, and the keys that reach it. Like the skinned window it takes the
// focus itself when no child holds it.
class PlaylistInputWindow final : public QWidget {
public:
    PlaylistInputWindow() { setFocusPolicy(Qt::StrongFocus); }
    QList<int> keys;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(10, 20, 30)); }
    void keyPressEvent(QKeyEvent* event) override
    {
        keys.append(event->key());
        event->accept();
    }
};

class PlaylistInputHarness {
public:
    explicit PlaylistInputHarness(double scale) : scale(scale)
    {
        menus = new PlaylistInputMenusLayer(&window);
        overlays = std::make_unique<Tavlen::PlaylistWindowOverlays>(*r.model, &window);
        QObject::connect(r.model.get(), &Tavlen::PlaylistModel::stepsChanged, &window, [this] { frame(); });
        frame();
        window.show();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }

    // The controller's placement: the list at (12, 23), 243 + 25w × 52 + 29h, hidden when shaded;
    // the grip at (W − 20, 96 + 29h) 20 × 20, or shaded at (W − 29, 3) 9 × 9.
    void frame()
    {
        const PlaylistLayout::Steps steps = r.model->steps();
        const double w = 275 + 25.0 * double(steps.width());
        const double h = shaded ? 14 : 116 + 29.0 * double(steps.height());
        const auto scaled = [this](QRectF skin) {
            return QRect(QRectF(skin.topLeft() * scale, skin.size() * scale).toRect());
        };
        window.setFixedSize(scaled({0, 0, w, h}).size());
        menus->setGeometry(scaled({0, 0, w, h}));
        overlays->list()->setGeometry(
            scaled({12, 23, 243 + 25.0 * double(steps.width()), 52 + 29.0 * double(steps.height())}));
        overlays->list()->setVisible(!shaded);
        overlays->resize()->setGeometry(scaled(shaded ? QRectF(w - 29, 3, 9, 9) : QRectF(w - 20, 96 + 29.0 * double(steps.height()), 20, 20)));
        overlays->resize()->setWidthOnly(shaded);
        overlays->list()->setScale(scale);
        overlays->resize()->setScale(scale);
    }

    QWindow* handle() { return window.windowHandle(); }
    QPoint at(QPointF skin) const { return (skin * scale).toPoint(); }
    // The middle of a visible row, at x 100.
    QPoint row(int position) const { return at({100, 23 + 13.0 * position + 6}); }

    void press(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(handle(), Qt::LeftButton, modifiers, point, 1000);
    }
    void release(QPoint point) { QTest::mouseRelease(handle(), Qt::LeftButton, {}, point); }
    void click(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        press(point, modifiers);
        release(point);
    }
    void move(QPoint point) { QTest::mouseMove(handle(), point); }
    void wheel(QPoint point, QPoint pixelDelta, QPoint angleDelta)
    {
        QWheelEvent event(point, handle()->mapToGlobal(QPointF(point)), pixelDelta, angleDelta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(handle(), &event);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(handle(), key, modifiers); }

    QImage rendered() { return window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

    double scale;
    bool shaded = false;
    PlaylistRig r;
    PlaylistInputWindow window;
    PlaylistInputMenusLayer* menus = nullptr;
    std::unique_ptr<Tavlen::PlaylistWindowOverlays> overlays;
};

class PlaylistInput : public ::testing::TestWithParam<double> {};

INSTANTIATE_TEST_SUITE_P(Scales, PlaylistInput, ::testing::Values(1.0, 2.0));

TEST_P(PlaylistInput, TheOverlaysPaintNothing)
{
    PlaylistInputHarness h(GetParam());
    h.r.enqueue(8);
    h.r.model->selectAll();
    const QImage with = h.rendered();
    h.overlays->list()->hide();
    h.overlays->resize()->hide();
    const QImage without = h.rendered();
    const SkinKit::ImageDiff::Result diff = SkinKit::ImageDiff::compare(with, without, 0, {});
    EXPECT_EQ(diff.compared, qint64(with.width()) * with.height());
    EXPECT_EQ(diff.differing, 0);
}

TEST_P(PlaylistInput, AnOpenMenuTakesPressesOnItsEntriesAndOthersCloseIt)
{
    PlaylistInputHarness h(GetParam());
    h.r.enqueue(8);
    h.r.model->setOpenMenu(PlaylistLayout::Menu::remove);
    // The remove menu's top entries and side bar lie over the list.
    for (const QPointF skin : {QPointF(50, 40), QPointF(60, 60), QPointF(41, 70)}) {
        h.click(h.at(skin));
        EXPECT_EQ(h.r.model->openMenu(), PlaylistLayout::Menu::remove) << skin.x() << "," << skin.y();
    }
    EXPECT_EQ(h.menus->presses, 3);
    EXPECT_TRUE(h.r.model->selection().ids.isEmpty());

    h.click(h.at({150, 40}));
    EXPECT_EQ(h.r.model->openMenu(), std::nullopt);
    EXPECT_EQ(h.r.model->selectedIndices(), QSet<int>{1});
    EXPECT_EQ(h.menus->presses, 3);

    // Once closed, the same place is a row again.
    h.click(h.at({50, 40}));
    EXPECT_EQ(h.r.model->selectedIndices(), QSet<int>{1});
    EXPECT_EQ(h.menus->presses, 3);
}

TEST_P(PlaylistInput, PressingSelectsAndDraggingMovesTheSelection)
{
    PlaylistInputHarness h(GetParam());
    h.r.enqueue(6);
    h.click(h.row(1));
    h.click(h.row(3), Qt::ShiftModifier);
    EXPECT_EQ(h.r.model->selectedIndices(), (QSet<int>{1, 2, 3}));

    // A plain press on a selected row keeps all three, and dragging moves them together.
    h.press(h.row(2));
    EXPECT_EQ(h.r.model->selectedIndices(), (QSet<int>{1, 2, 3}));
    h.move(h.row(2) + h.at({0, 13}));
    EXPECT_EQ(h.r.queueTitles(), (QStringList{"Track 1", "Track 5", "Track 2", "Track 3", "Track 4", "Track 6"}));
    EXPECT_EQ(h.r.model->selectedIndices(), (QSet<int>{2, 3, 4}));
    h.release(h.row(3));

    // Ctrl-click toggles; a press below the rows clears, and Shift then extends from the anchor.
    h.click(h.row(0), Qt::ControlModifier);
    EXPECT_EQ(h.r.model->selectedIndices(), (QSet<int>{0, 2, 3, 4}));
    // Three rows left (T1, T5, T2); a press on the empty fourth row clears the selection.
    h.r.player().removeTracks({3, 4, 5});
    h.click(h.row(3));
    EXPECT_TRUE(h.r.model->selection().ids.isEmpty());
    h.click(h.row(2), Qt::ShiftModifier);
    EXPECT_EQ(h.r.model->selectedIndices(), (QSet<int>{0, 1, 2}));
}

TEST_P(PlaylistInput, AShiftClickWithoutAnAnchorDoesNothing)
{
    PlaylistInputHarness h(GetParam());
    h.r.enqueue(4);
    h.click(h.row(2), Qt::ShiftModifier);
    EXPECT_TRUE(h.r.model->selection().ids.isEmpty());
    h.click(h.row(2), Qt::MetaModifier);
    EXPECT_EQ(h.r.model->selectedIndices(), QSet<int>{2});
}

TEST_P(PlaylistInput, ARowDragCountsWholeRowsFromWhereItStarted)
{
    PlaylistInputHarness h(GetParam());
    h.r.enqueue(6);
    const QPoint start = h.at({100, 23 + 13 * 2 + 3});
    h.press(start);
    const struct {
        double dy;
        QString row2;  // the title at row 2 afterwards
    } steps[] = {{6, "Track 3"}, {13, "Track 4"}, {5, "Track 3"}, {-1, "Track 2"}, {0, "Track 3"}};
    for (const auto& step : steps) {
        h.move(start + h.at({0, step.dy}));
        EXPECT_EQ(h.r.queueTitles().at(2), step.row2) << step.dy;
    }
    // Outside the list nothing moves, also far below it.
    h.move(h.at({300, 23 + 13 * 4}));
    h.move(h.at({100, 400}));
    EXPECT_EQ(h.r.queueTitles().at(2), QStringLiteral("Track 3"));
    h.release(start);
    h.move(start + h.at({0, 13}));
    EXPECT_EQ(h.r.queueTitles().at(2), QStringLiteral("Track 3"));
}

TEST_P(PlaylistInput, ADoubleClickSelectsThenPlays)
{
    PlaylistInputHarness h(GetParam());
    h.r.enqueue(2);
    h.r.player().enqueue({h.r.rig.wav(QStringLiteral("Played"), 44100)});
    QTest::mouseDClick(h.handle(), Qt::LeftButton, {}, h.row(2), 1000);
    h.r.rig.settle();
    EXPECT_EQ(h.r.model->selectedIndices(), QSet<int>{2});
    EXPECT_EQ(h.r.playLocalCalls, 1);
    EXPECT_EQ(h.r.player().queue().currentIndex(), 2);
    EXPECT_EQ(h.r.player().state(), AudioCore::PlaybackState::playing);
}

TEST_P(PlaylistInput, TheWheelScrolls)
{
    PlaylistInputHarness h(GetParam());
    h.r.enqueue(100);
    // One notch down: one row of a 100-row list.
    h.wheel(h.row(1), {}, {0, -120});
    EXPECT_DOUBLE_EQ(h.r.model->scrollPosition(), 1);
    // A trackpad's pixels, in points: 26 points up at scale 2 are 13 skin pixels.
    h.wheel(h.row(1), h.at({0, 13}), {0, 120});
    EXPECT_DOUBLE_EQ(h.r.model->scrollPosition(), 0);
    h.wheel(h.row(1), {}, {0, -120 * 1000});
    EXPECT_EQ(h.r.model->scrollPosition(), 100);
}

TEST_P(PlaylistInput, KeysOfTheList)
{
    PlaylistInputHarness h(GetParam());
    h.r.enqueue(5);
    h.r.player().enqueue({h.r.rig.wav(QStringLiteral("Played"), 44100)});
    bool stolen = false;
    QShortcut selectAllShortcut(QKeySequence::SelectAll, &h.window);
    selectAllShortcut.setContext(Qt::ApplicationShortcut);
    QObject::connect(&selectAllShortcut, &QShortcut::activated, [&stolen] { stolen = true; });

    h.click(h.row(0));
    h.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(stolen);
    EXPECT_EQ(h.r.model->selectedIndices().size(), 6);
    // The Control key itself is not the list's.
    EXPECT_EQ(h.window.keys, QList<int>{Qt::Key_Control});
    h.window.keys.clear();

    h.r.model->selectNone();
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.r.playLocalCalls, 0);

    // Rows 4 and 2: Return plays the lower index.
    h.r.model->setScrollPosition(100);
    h.r.model->click(4);
    h.r.model->commandClick(2);
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.r.playLocalCalls, 1);
    h.r.model->click(5);
    h.key(Qt::Key_Enter);
    h.r.rig.settle();
    EXPECT_EQ(h.r.playLocalCalls, 2);
    EXPECT_EQ(h.r.player().queue().currentIndex(), 5);

    h.r.model->click(0);
    h.key(Qt::Key_Backspace);
    h.r.model->click(0);
    h.key(Qt::Key_Delete);
    EXPECT_EQ(h.r.queueTitles(), (QStringList{"Track 3", "Track 4", "Track 5", "Played"}));

    EXPECT_TRUE(h.window.keys.isEmpty());
    h.key(Qt::Key_X);
    h.key(Qt::Key_Right);
    EXPECT_EQ(h.window.keys, (QList<int>{Qt::Key_X, Qt::Key_Right}));
}

// The keys a person presses in a freshly shown playlist window, with no click first. Twenty tracks,
// four rows visible (steps zero); each row starts from its own selection, scrolled to the top.
TEST_P(PlaylistInput, KeysMoveTheSelection)
{
    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers = {};
    };
    struct Case {
        const char* id;
        QList<int> clicked;  // rows clicked, the first plainly, the others with Ctrl
        QList<Press> keys;
        QSet<int> selected;
        int firstVisible;
        std::optional<int> shiftClicked;  // then a shift-click on this row
    };
    const QList<Case> cases{
        {"down from nothing selects the top row", {}, {{Qt::Key_Down}}, {0}, 0, {}},
        {"down moves one row", {1}, {{Qt::Key_Down}}, {2}, 0, {}},
        {"up moves one row", {2}, {{Qt::Key_Up}}, {1}, 0, {}},
        {"up stops at the first row", {0}, {{Qt::Key_Up}, {Qt::Key_Up}}, {0}, 0, {}},
        {"down past the last visible row scrolls", {3}, {{Qt::Key_Down}, {Qt::Key_Down}}, {5}, 2, {}},
        {"shift extends", {1}, {{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Down, Qt::ShiftModifier}}, {1, 2, 3}, 0, {}},
        {"shift back over the anchor", {2},
         {{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Up, Qt::ShiftModifier}, {Qt::Key_Up, Qt::ShiftModifier}},
         {1, 2}, 0, {}},
        {"end goes to the last row", {1}, {{Qt::Key_End}}, {19}, 16, {}},
        {"home after end", {1}, {{Qt::Key_End}, {Qt::Key_Home}}, {0}, 0, {}},
        {"shift end selects to the end", {17}, {{Qt::Key_End, Qt::ShiftModifier}}, {17, 18, 19}, 16, {}},
        {"page down moves by a page", {1}, {{Qt::Key_PageDown}}, {5}, 2, {}},
        {"page up moves by a page", {1}, {{Qt::Key_PageDown}, {Qt::Key_PageDown}, {Qt::Key_PageUp}}, {5}, 5, {}},
        {"from a ctrl-click", {1, 3}, {{Qt::Key_Down}}, {4}, 1, {}},
        {"from a ctrl-click that deselected", {1, 3, 3}, {{Qt::Key_Down}}, {4}, 1, {}},
        {"shift goes on from a shift-click's end", {1}, {{Qt::Key_Down, Qt::ShiftModifier}}, {1, 2, 3}, 0, 2},
        {"a plain move after shift drops the range", {1},
         {{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Down}}, {4}, 1, {}},
        {"shift with nothing clicked selects the top row", {}, {{Qt::Key_Down, Qt::ShiftModifier}}, {0}, 0, {}},
        {"after select all the keys go on from the anchor", {2}, {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Up}},
         {1}, 0, {}},
    };
    for (const Case& c : cases) {
        PlaylistInputHarness h(GetParam());
        h.r.enqueue(20);
        for (int i = 0; i < c.clicked.size(); ++i)
            i == 0 ? h.r.model->click(c.clicked[i]) : h.r.model->commandClick(c.clicked[i]);
        if (c.shiftClicked)
            h.r.model->shiftClick(*c.shiftClicked);
        for (const Press& press : c.keys)
            h.key(press.key, press.modifiers);
        EXPECT_EQ(h.r.model->selectedIndices(), c.selected) << c.id;
        EXPECT_EQ(h.r.model->visibleRange().first, c.firstVisible) << c.id;
        // The keys were the list's: only the modifier keys themselves reached the window.
        h.window.keys.removeAll(Qt::Key_Shift);
        h.window.keys.removeAll(Qt::Key_Control);
        EXPECT_TRUE(h.window.keys.isEmpty()) << c.id;
    }

    // Return plays the row the keys chose; Delete removes it.
    PlaylistInputHarness h(GetParam());
    h.r.enqueue(5);
    h.key(Qt::Key_Down);
    h.key(Qt::Key_Down);
    EXPECT_EQ(h.r.model->selectedIndices(), QSet<int>{1});
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.r.playLocalCalls, 1);
    h.key(Qt::Key_Down);
    h.key(Qt::Key_Delete);
    EXPECT_EQ(h.r.queueTitles(), (QStringList{"Track 1", "Track 2", "Track 4", "Track 5"}));
    // With a modifier other than Shift the arrows are not the list's.
    h.key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(h.window.keys, (QList<int>{Qt::Key_Alt, Qt::Key_Down}));
}

TEST_P(PlaylistInput, TheGripResizesInWholeSteps)
{
    PlaylistInputHarness h(GetParam());
    h.r.model->setOpenMenu(PlaylistLayout::Menu::list);
    const double s = GetParam();
    const QPoint grip = h.at({265, 106});
    h.press(grip);
    EXPECT_EQ(h.r.model->openMenu(), std::nullopt);
    // Points of travel at this scale, and the steps they give.
    const struct {
        double dx;
        double dy;
        qint64 width;
        qint64 height;
    } steps[] = {{12 * s, 0, 0, 0}, {13 * s, 0, 1, 0}, {24, 0, s == 2 ? 0 : 1, 0}, {25, 0, 1, 0},
                 {0, 14 * s, 0, 0}, {0, 15 * s, 0, 1}, {-300, -300, 0, 0}};
    for (const auto& step : steps) {
        QTest::mouseMove(h.handle(), grip + QPoint(int(step.dx), int(step.dy)));
        EXPECT_EQ(h.r.model->steps(), PlaylistLayout::Steps(step.width, step.height)) << step.dx << "," << step.dy;
    }
    h.release(grip);

    // Shaded: only the width changes.
    h.shaded = true;
    h.frame();
    const QPoint shadedGrip = h.at({275 - 25, 7});
    h.press(shadedGrip);
    QTest::mouseMove(h.handle(), shadedGrip + h.at({25, 60}));
    EXPECT_EQ(h.r.model->steps(), PlaylistLayout::Steps(1, 0));
    h.release(shadedGrip);
}

} // namespace
