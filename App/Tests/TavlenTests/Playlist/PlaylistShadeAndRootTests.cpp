// The playlist window's shade strip (its texts and buttons), the root view without a skin, drops,
// and the close buttons inside a real skinned window controller.
#include "PlaylistWindowReference.h"
#include "PlaylistWindowRig.h"

#include "../Window/WindowTestRig.h"

#include "SkinWidgets/NoSkinPlaceholder.h"
#include "Playlist/PlaylistShadeView.h"
#include "Playlist/PlaylistTitleButtons.h"
#include "SkinWidgets/SpriteButton.h"
#include "Window/SkinWindow.h"

#include "MusicBackendKit/RemoteQueueItem.h"
#include "MusicBackendKit/RemoteQueueSnapshot.h"
#include "SkinKit/Layout/PlaylistShadeLayout.h"
#include "SkinKit/Rendering/ImageDiff.h"

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace PlaylistWindowTesting;
using SkinKit::PlaylistShadeLayout;

namespace {

// One remote item, current, with this title and duration.
MusicBackendKit::RemoteQueueSnapshot shadeSnapshot(const QString& title, std::optional<double> duration)
{
    return MusicBackendKit::RemoteQueueSnapshot(
        MusicBackendKit::OutputDevice::ID(QStringLiteral("kitchen")),
        {MusicBackendKit::RemoteQueueItem(QStringLiteral("a"), 0, title, std::nullopt, std::nullopt, duration,
                                          std::nullopt, true)},
        0, std::nullopt, true);
}

} // namespace

// At a width of 275 the strip holds 41 title characters. "1. " plus 57 characters makes 60, so 40
// are kept and an ellipsis added: 3 + 37 + 1 = 41. The time 3725 s is 62 min 5 s, shown as
// "62:05". The rendered strip must match the reference drawing of the same texts pixel for pixel.
TEST(PlaylistShade, cutsTheTitleToTheStripsRoomAndEndsTheTimeThirtyPixelsFromTheRight)
{
    PlaylistWindowRig rig(1, PlaylistLayout::Steps::zero(), true);
    Tavlen::PlaylistShadeView* shade = rig.windowView()->shade();
    ASSERT_NE(shade, nullptr);
    // "1. " and 57 characters: 60 in all.
    rig.playlist().setRemote(shadeSnapshot(QString(57, QChar(u'n')), 3725));
    EXPECT_EQ(shade->title(), QStringLiteral("1. ") + QString(37, QChar(u'n')) + QChar(0x2026));
    EXPECT_EQ(shade->time(), QStringLiteral("62:05"));
    const QImage reference =
        playlistShadeReference(rig.skin.skin, 275, false, shade->title(), shade->time(), rig.scale);
    EXPECT_EQ(SkinKit::ImageDiff::compare(rig.rendered(), reference, 0, {}).differing, 0);

    // "1. " plus 38 characters is exactly 41, so the title fits uncut. A missing duration leaves
    // the time empty.
    rig.playlist().setRemote(shadeSnapshot(QString(38, QChar(u'n')), std::nullopt));
    EXPECT_EQ(shade->title().size(), 41);
    EXPECT_FALSE(shade->title().endsWith(QChar(0x2026)));
    EXPECT_EQ(shade->time(), QString());

    // One horizontal step widens the strip, so the same rule then keeps 46 characters of a
    // 60-character title.
    rig.playlist().setSteps(PlaylistLayout::Steps(1, 0));
    rig.settle();
    rig.playlist().setRemote(shadeSnapshot(QString(60, QChar(u'n')), 1));
    EXPECT_EQ(rig.windowView()->shade()->title().size(), 46);

    // With no remote snapshot the strip falls back to "[No file]" and an empty time.
    rig.playlist().setRemote(std::nullopt);
    EXPECT_EQ(rig.windowView()->shade()->title(), QStringLiteral("[No file]"));
    EXPECT_EQ(rig.windowView()->shade()->time(), QString());
}

TEST(PlaylistShade, expandShowsItsPressedSpriteWhileHeldAndExpandsOnRelease)
{
    PlaylistWindowRig rig(2, PlaylistLayout::Steps::zero(), true);
    rig.activate();
    // The expand button's frame at a width of 275; the pixel one in from its top-left corner is
    // checked against the pressed sprite.
    const QRectF expand = PlaylistShadeLayout::shadeFrame(275);
    const QPointF inside = expand.topLeft() + QPointF(1, 1);
    const QRgb before = rig.rendered().pixel(rig.at(inside));
    rig.press(expand.center());
    EXPECT_EQ(rig.rendered().pixel(rig.at(inside)), rig.skin.sprite(QStringLiteral("PLAYLIST_EXPAND_SELECTED"), {1, 1}));
    // Pressing alone must not unshade; only the release expands the window.
    EXPECT_TRUE(rig.model().windowState().isShaded(WindowDocking::WindowKind::playlist));
    rig.release(expand.center());
    EXPECT_FALSE(rig.model().windowState().isShaded(WindowDocking::WindowKind::playlist));
    rig.settle();
    // After the release and settle, the full window is 232 tall and has a track list.
    EXPECT_EQ(rig.view->height(), 232);
    EXPECT_NE(rig.windowView()->trackList(), nullptr);
    Q_UNUSED(before);
}

TEST(PlaylistRoot, withoutASkinShowsThePlaceholderWithOpenSkinAtTheWindowsSize)
{
    // Built without a skin, so the root shows the placeholder instead of a window view, sized to
    // the window for steps (2, 1).
    PlaylistWindowRig rig(2, PlaylistLayout::Steps(2, 1), false, false);
    Tavlen::NoSkinPlaceholder* placeholder = rig.view->placeholder();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(rig.view->windowView(), nullptr);
    EXPECT_EQ(placeholder->size(), QSize(650, 290));
    EXPECT_EQ(placeholder->description(), rig.model().placeholderText());
    bool titled = false;
    for (const QLabel* label : placeholder->findChildren<QLabel*>())
        titled = titled || label->text() == QStringLiteral("No Skin Loaded");
    EXPECT_TRUE(titled);
    const QList<QPushButton*> buttons = placeholder->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Open Skin\u2026"));
    // The placeholder's only button must reach the model's openSkin call.
    buttons[0]->click();
    EXPECT_EQ(rig.calls(), QStringList{"openSkin"});

    // Shading resizes both the view and the placeholder to the 28-pixel strip height while the
    // width stays the same.
    rig.model().windowState().setShaded(WindowDocking::WindowKind::playlist, true);
    EXPECT_EQ(rig.view->size(), QSize(650, 28));
    EXPECT_EQ(placeholder->size(), QSize(650, 28));

    // Loading a skin replaces the placeholder with the skinned window view.
    rig.model().setSkin(rig.skin.skin);
    EXPECT_EQ(rig.view->placeholder(), nullptr);
    ASSERT_NE(rig.view->windowView(), nullptr);
}

namespace {

// Sends a drag enter and, only if that is accepted, a drop at the same point. It returns whether
// the view accepted the drop.
bool playlistDrop(PlaylistWindowRig& rig, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.view.get(), &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Acceptance is reset so a true result can only come from the view accepting the drop.
    drop.setAccepted(false);
    QCoreApplication::sendEvent(rig.view.get(), &drop);
    return drop.isAccepted();
}

} // namespace

// Runs with and without a skin. A remote-only URL list is refused and loads nothing. A list mixing
// a remote URL with a local .wsz is accepted, and the archive loads as the skin "Dropped", which
// also replaces any placeholder with a window view.
TEST(PlaylistRoot, dropsPassOnlyLocalFilesToTheModelsOpen)
{
    for (const bool withSkin : {true, false}) {
        SCOPED_TRACE(withSkin);
        PlaylistWindowRig rig(1, PlaylistLayout::Steps::zero(), false, withSkin);
        QTemporaryDir folder;
        const QString archive = rig.skin.factory.writeWsz(folder.path(), QStringLiteral("Dropped.wsz"));

        EXPECT_FALSE(playlistDrop(rig, {QUrl(QStringLiteral("http://example.com/a.wsz"))}));
        TestSupport::runPending();
        EXPECT_NE(rig.model().skinName(), QStringLiteral("Dropped"));

        // The skin archive loads as a skin: the model's open took the drop.
        EXPECT_TRUE(playlistDrop(rig, {QUrl(QStringLiteral("http://example.com/a.mp3")),
                                       QUrl::fromLocalFile(archive)}));
        ASSERT_TRUE(TavlenTestSupport::PlayerModelFixture::waitUntil(
            [&rig] { return rig.model().skinName() == QStringLiteral("Dropped"); }));
        EXPECT_NE(rig.view->windowView(), nullptr);
    }
}

namespace {

// Refuses every close of the window it watches.
class PlaylistCloseRefuser : public QObject {
protected:
    // Close events are ignored and consumed so the window stays open; every other event passes
    // through.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        return true;
    }
};

} // namespace

// Covers all four combinations of shaded and refused, inside a real SkinWindowController. The
// title-bar close button (or the shade strip's one) is pressed and released with real mouse
// events. It must look down while held, then either close the window and emit closed once, or
// leave the window visible with no closed signal.
TEST(PlaylistClose, titleAndShadeCloseButtonsCloseTheSkinnedWindowUnlessItRefuses)
{
    for (const bool shaded : {false, true}) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(testing::Message() << (shaded ? "shaded " : "full ") << (refused ? "refused" : "closing"));
            PlaylistWindowRig rig(1, PlaylistLayout::Steps::zero(), shaded);
            TavlenTests::WindowTestRig windows;
            windows.model.setSkin(rig.skin.skin);
            windows.model.state.setShaded(WindowDocking::WindowKind::playlist, shaded);
            Tavlen::PlaylistView* root = nullptr;
            Tavlen::SkinWindowController controller(
                Tavlen::SkinWindowKind::playlist(PlaylistLayout::Steps::zero()), windows.model.state,
                [&](Tavlen::SkinWindowController& host) -> QWidget* {
                    Tavlen::SkinViewEnvironment environment = rig.environment();
                    environment.controller = &host;
                    root = new Tavlen::PlaylistView(environment);
                    return root;
                },
                windows.desktop, windows.clock);
            int closes = 0;
            QObject::connect(&controller, &Tavlen::SkinWindowController::closed, [&closes] { ++closes; });
            PlaylistCloseRefuser refuser;
            if (refused)
                controller.window().installEventFilter(&refuser);
            controller.show();
            TavlenTests::WindowTestRig::settle();
            QApplication::setActiveWindow(&controller.window());
            ASSERT_NE(root, nullptr);
            Tavlen::SpriteButton* close = shaded ? root->windowView()->shade()->closeButton()
                                                 : root->windowView()->titleButtons()->closeButton();
            ASSERT_TRUE(close->isVisible());
            QWindow* window = controller.window().windowHandle();
            // QTest mouse events on a QWindow take window-local positions, so the button centre is
            // mapped into the controller's window.
            const QPoint at = close->mapTo(&controller.window(), close->rect().center());
            QTest::mousePress(window, Qt::LeftButton, {}, at);
            EXPECT_TRUE(close->isDown());
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
            EXPECT_EQ(controller.window().isVisible(), refused);
            EXPECT_EQ(closes, refused ? 0 : 1);
            // The refuser is declared after the controller and is destroyed before it, so the
            // filter is removed before either goes away.
            controller.window().removeEventFilter(&refuser);
            controller.hide();
        }
    }
}

// Without a controller, the title button at rect index 1 (close) leaves the view visible, while
// the one at index 0 still shades the window through the model.
TEST(PlaylistClose, withoutAControllerTheCloseButtonDoesNothing)
{
    PlaylistWindowRig rig(1);
    rig.activate();
    rig.click(rig.layout().titleButtonRects()[1].center());
    EXPECT_TRUE(rig.view->isVisible());
    rig.click(rig.layout().titleButtonRects()[0].center());
    EXPECT_TRUE(rig.model().windowState().isShaded(WindowDocking::WindowKind::playlist));
}
