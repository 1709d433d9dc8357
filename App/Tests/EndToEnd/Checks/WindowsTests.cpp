// The skinned windows as a person handles them: the equalizer's sliders, docking by dragging,
// switching skins, and quitting with everything back on the next launch.
#include "EndToEndFixtures.h"
#include "EndToEndSession.h"
#include "MprisRemote.h"
#include "XInput.h"

#include "SkinKit/Layout/EQLayout.h"
#include "SkinKit/Layout/MainWindowLayout.h"
#include "Support/DefaultsCodec.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <functional>

namespace TavlenEndToEnd {
namespace {

using SkinKit::EQLayout;

#ifdef TAVLEN_END_TO_END_SANITIZED
constexpr int windowsTestsQuitBound = 6000; // the sanitizer build ends slowly
#else
constexpr int windowsTestsQuitBound = 2000;
#endif

class EndToEndWindows : public EndToEndSession {
protected:
    void quitAndCheck()
    {
        keyOnMain(QStringLiteral("ctrl+q"));
        const std::optional<int> status = player->waitForExit(windowsTestsQuitBound);
        EXPECT_EQ(status, std::optional<int>(0)) << "Ctrl+Q did not end the player with status 0 in time";
    }

    static QList<QRect> geometries(const QList<XWindow>& windows)
    {
        QList<QRect> rects;
        for (const XWindow& window : windows)
            rects << window.geometry;
        return rects;
    }

    // The first band's gain in the stored equalizer state ("equalizer" in defaults.json).
    std::optional<float> storedFirstBandGain() const
    {
        QFile file(user->configFolder() + QStringLiteral("/defaults.json"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const std::optional<QVariantMap> values = Support::DefaultsCodec::decode(file.readAll());
        if (!values)
            return std::nullopt;
        const QJsonArray gains =
            QJsonDocument::fromJson(values->value(QStringLiteral("equalizer")).toByteArray())[QLatin1String("gains")]
                .toArray();
        if (gains.isEmpty())
            return std::nullopt;
        return float(gains.first().toDouble());
    }

    // Opens the three windows and a queue of three tracks, moves to the second, ends the player
    // with `end`, and checks that it ends with status 0 and that the next launch brings back the
    // windows where they were, the queue and the current track.
    void endAndComeBack(const std::function<void()>& end)
    {
        const QStringList music = EndToEndFixtures::writeMusic(user->musicFolder());
        launchWithFirstSkin();
        openAllThree();
        ASSERT_EQ(runSecond({music[0], music[1], music[2]}), std::optional<int>(0));
        ASSERT_TRUE(waitFor([] { return MprisRemote::playbackStatus() == QStringLiteral("Playing"); }));
        MprisRemote::call(QStringLiteral("Next"));
        ASSERT_TRUE(waitFor([] { return MprisRemote::title() == EndToEndFixtures::titles()[1]; }));
        const QList<QRect> layout = geometries(skinnedWindows());

        end();
        EXPECT_EQ(player->waitForExit(windowsTestsQuitBound), std::optional<int>(0))
            << "the player did not end with status 0 in time";
        EXPECT_TRUE(waitFor([] { return MprisRemote::playbackStatus().isEmpty(); }))
            << "the player left MPRIS behind";
        launch();
        EXPECT_TRUE(waitFor([&] { return geometries(skinnedWindows()) == layout; }))
            << "the open windows and their layout did not come back";
        MprisRemote::call(QStringLiteral("Play"));
        EXPECT_TRUE(waitFor([] { return MprisRemote::title() == EndToEndFixtures::titles()[1]; }))
            << "the current track did not come back: " << MprisRemote::title().toStdString();
        const XWindow playlist = skinnedWindows().constLast();
        QImage rows;
        EXPECT_TRUE(waitFor([&] {
            rows = shot(playlist).copy(12, 20 + 13 * 2, playlist.geometry.width() - 32, 13);
            for (int y = 0; y < rows.height(); ++y)
                for (int x = 0; x < rows.width(); ++x)
                    if (qGray(rows.pixel(x, y)) > 60)
                        return true;
            return false;
        })) << "the queue's third row did not come back";
        keep(QStringLiteral("third-row"), rows);
    }

    // The share of pixels that differ between two images of one size.
    static double changed(const QImage& before, const QImage& after)
    {
        if (before.size() != after.size() || before.isNull())
            return 1;
        qint64 differing = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                differing += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
        return double(differing) / double(before.width() * before.height());
    }
};

// The band is photographed once the drag has ended: its thumb drawn at the place the release
// gives and no longer held, and the stored state holding the new gain. Any shot before that may
// catch the held thumb or a value on the way.
TEST_F(EndToEndWindows, DraggingAnEqualizerBandRedrawsTheGraphAndIsSavedForTheNextLaunch)
{
    launchWithFirstSkin();
    const std::optional<XWindow> opened = openSkinned(QStringLiteral("ctrl+2"));
    ASSERT_TRUE(opened.has_value()) << "Ctrl+2 opened no equalizer";
    const XWindow equalizer = *opened;
    const QRect graph = EQLayout::graph.toRect();
    const QRect firstBand(EQLayout::bandOrigin(0).toPoint(), EQLayout::bandSize.toSize());
    const QImage graphBefore = shot(equalizer).copy(graph);
    keep(QStringLiteral("graph-before"), graphBefore);

    const QPoint grab = firstBand.topLeft() + QPoint(firstBand.width() / 2, int(EQLayout::thumbTravel / 2) + 5);
    const QPoint release = grab - QPoint(0, 20);
    ASSERT_TRUE(dragOn(equalizer, grab, release));

    const double draggedValue = EQLayout::valueForPointerY(release.y() - EQLayout::bandStrip.y());
    const int thumbTop = int(EQLayout::thumbYForValue(draggedValue));
    const SkinKitTestSupport::SkinFactory skin = EndToEndFixtures::firstSkin();
    const QRgb thumb = skin.expectedColor(QStringLiteral("EQMAIN"), QPoint(5, 169)) & 0xffffff; // EQ_SLIDER_THUMB
    const QRgb held = skin.expectedColor(QStringLiteral("EQMAIN"), QPoint(5, 181)) & 0xffffff; // ..._SELECTED
    const QRect thumbRect(QPoint(int(EQLayout::thumbInsetX), thumbTop), EQLayout::thumbSize.toSize());
    const auto thumbReleasedAtTheDragsEnd = [&](const QImage& band) {
        if (band.size() != firstBand.size())
            return false;
        for (int y = 0; y < band.height(); ++y)
            for (int x = 0; x < band.width(); ++x) {
                const QRgb colour = band.pixel(x, y) & 0xffffff;
                if (colour == held || (thumbRect.contains(x, y) && colour != thumb))
                    return false;
            }
        return true;
    };
    QImage bandDragged;
    EXPECT_TRUE(waitFor([&] {
        bandDragged = shot(equalizer).copy(firstBand);
        return thumbReleasedAtTheDragsEnd(bandDragged);
    })) << "the first band's thumb was not drawn released at the drag's end";
    keep(QStringLiteral("band-dragged"), bandDragged);
    const float draggedGain = EQLayout::gainForValue(draggedValue);
    EXPECT_TRUE(waitFor([&] {
        const std::optional<float> stored = storedFirstBandGain();
        return stored && std::abs(*stored - draggedGain) < 0.01f;
    })) << "the stored equalizer does not hold the dragged gain " << draggedGain;
    QImage graphAfter;
    EXPECT_TRUE(waitFor([&] {
        graphAfter = shot(equalizer).copy(graph);
        return changed(graphBefore, graphAfter) > 0;
    })) << "the graph did not change after dragging the first band";
    keep(QStringLiteral("graph-after"), graphAfter);

    quitAndCheck();
    launch();
    ASSERT_TRUE(waitFor([this] { return skinnedWindows().size() == 2; })) << "no equalizer on the next launch";
    const XWindow restored = skinnedWindows()[1];
    QImage bandRestored;
    EXPECT_TRUE(waitFor([&] {
        bandRestored = shot(restored).copy(firstBand);
        return bandRestored == bandDragged;
    })) << "the band's value was not restored on the next launch";
    keep(QStringLiteral("band-restored"), bandRestored);
}

TEST_F(EndToEndWindows, DockedWindowsFollowTheMainWindowUntilUndockedAndTheLayoutIsRestored)
{
    launchWithFirstSkin();
    const QList<XWindow> stacked = openAllThree();
    ASSERT_EQ(stacked.size(), 3);
    const QPoint moveBy(-300, -250);
    ASSERT_TRUE(dragOn(stacked[0], QPoint(140, 6), QPoint(140, 6) + moveBy));
    ASSERT_TRUE(waitFor([&] {
        const QList<XWindow> now = skinnedWindows();
        return now.size() == 3 && now[0].geometry == stacked[0].geometry.translated(moveBy)
            && now[1].geometry == stacked[1].geometry.translated(moveBy)
            && now[2].geometry == stacked[2].geometry.translated(moveBy);
    })) << "the docked windows did not move with the main window";

    // Dragging the playlist by its title bar takes it out of the group.
    const QPoint away(450, 0);
    const std::optional<XWindow> playlist = dragOn(skinnedWindows()[2], QPoint(100, 8), QPoint(100, 8) + away);
    ASSERT_TRUE(playlist.has_value());
    ASSERT_TRUE(waitFor([&] {
        const QList<XWindow> now = skinnedWindows();
        return now.size() == 3 && now[2].geometry == playlist->geometry.translated(away);
    })) << "the playlist did not move by itself";
    const QList<QRect> undocked = geometries(skinnedWindows());
    const QPoint again(-100, -80);
    ASSERT_TRUE(dragOn(skinnedWindows()[0], QPoint(140, 6), QPoint(140, 6) + again));
    ASSERT_TRUE(waitFor([&] {
        const QList<QRect> now = geometries(skinnedWindows());
        return now.size() == 3 && now[0] == undocked[0].translated(again) && now[1] == undocked[1].translated(again);
    })) << "the main window and equalizer did not move together";
    const QList<QRect> layout = geometries(skinnedWindows());
    EXPECT_EQ(layout[2], undocked[2]) << "the undocked playlist followed the main window";

    quitAndCheck();
    launch();
    EXPECT_TRUE(waitFor([&] { return geometries(skinnedWindows()) == layout; }))
        << "the layout was not restored on the next launch";
}

TEST_F(EndToEndWindows, OpeningASecondSkinRedrawsEveryWindowAndSurvivesARestart)
{
    launchWithFirstSkin();
    const QList<XWindow> windows = openAllThree();
    ASSERT_EQ(windows.size(), 3);
    QList<QImage> before;
    for (const XWindow& window : windows)
        before << shot(window);
    const QString second = EndToEndFixtures::secondSkin().writeWsz(user->skinsFolder(), QStringLiteral("second.wsz"));
    ASSERT_EQ(runSecond({second}), std::optional<int>(0));
    const auto redrawn = [&] {
        const QList<XWindow> now = skinnedWindows();
        if (now.size() != 3)
            return false;
        for (int i = 0; i < 3; ++i)
            if (changed(before[i], shot(now[i])) < 0.5)
                return false;
        return true;
    };
    EXPECT_TRUE(waitFor(redrawn)) << "not every window was redrawn with the second skin";
    QList<QImage> after;
    for (const XWindow& window : skinnedWindows())
        after << shot(window);
    for (int i = 0; i < after.size(); ++i)
        keep(QStringLiteral("second-%1").arg(i), after[i]);

    quitAndCheck();
    launch();
    // Below the title bar, which is drawn after the focus the restored windows share.
    const auto belowTitleBar = [](const QImage& image) {
        return image.copy(0, 14, image.width(), image.height() - 14);
    };
    EXPECT_TRUE(waitFor([&] { return changed(belowTitleBar(after[0]), belowTitleBar(shot(*mainWindow()))) < 0.05; }))
        << "the second skin was not chosen again on the next launch";
    keep(QStringLiteral("restarted"), shot(*mainWindow()));
}

// Windows opened below a main window near the screen's bottom edge, and then made double size,
// would reach past that edge: the docked group moves up as one and stays docked.
TEST_F(EndToEndWindows, WindowsOpenedOrDoubledNearTheBottomEdgeStayOnTheScreenDocked)
{
    launchWithFirstSkin();
    const std::optional<XWindow> main = settled(*mainWindow());
    ASSERT_TRUE(main.has_value());
    const QPoint grab(140, 6);
    ASSERT_TRUE(dragOn(*main, grab, grab + QPoint(0, 745 - main->geometry.y())));
    ASSERT_TRUE(waitFor([this] {
        const std::optional<XWindow> now = mainWindow();
        return now && now->geometry.y() == 745;
    })) << "the main window was not dragged to y 745";

    const QRect screen(QPoint(0, 0), display->screenSize());
    // Three windows of the width, wholly inside the screen, in one column, each touching the one
    // above (frames: what stands on screen, under a window manager too).
    const auto dockedInside = [&](int width) {
        const QList<XWindow> now = skinnedWindows();
        if (now.size() != 3)
            return false;
        for (qsizetype i = 0; i < now.size(); ++i) {
            if (!screen.contains(now[i].frame) || now[i].geometry.width() != width)
                return false;
            if (i > 0 && now[i].frame.topLeft() != now[i - 1].frame.bottomLeft() + QPoint(0, 1))
                return false;
        }
        return true;
    };
    const auto frames = [this] {
        std::string text;
        for (const XWindow& window : skinnedWindows()) {
            const QRect& f = window.frame;
            text += QStringLiteral(" (%1, %2, %3 x %4)").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height()).toStdString();
        }
        return text;
    };
    openAllThree();
    EXPECT_TRUE(waitFor([&] { return dockedInside(275); }))
        << "the equalizer and playlist opened below the main window reach past the screen's edge:" << frames();

    clickMain(SkinKit::MainWindowLayout::rect(SkinKit::MainWindowLayout::ClutterButton::doubleSize).center().toPoint());
    EXPECT_TRUE(waitFor([&] { return dockedInside(550); }))
        << "the windows made double size reach past the screen's edge or came apart:" << frames();
}

// The playlist opened first, then the equalizer: the equalizer takes its place between the main
// window and the playlist, which moves down for it; no window covers another.
TEST_F(EndToEndWindows, TheEqualizerOpenedAfterThePlaylistGoesBetweenThePlayerAndThePlaylist)
{
    launchWithFirstSkin();
    const std::uint32_t mainId = mainWindow()->id;
    const std::optional<XWindow> playlist = openSkinned(QStringLiteral("ctrl+3"));
    ASSERT_TRUE(playlist.has_value()) << "Ctrl+3 opened no playlist";
    const std::optional<XWindow> equalizer = openSkinned(QStringLiteral("ctrl+2"));
    ASSERT_TRUE(equalizer.has_value()) << "Ctrl+2 opened no equalizer";

    // Frames: what stands on screen, under a window manager too.
    const auto frames = [&] {
        QList<QRect> rects;
        for (const std::uint32_t id : {mainId, equalizer->id, playlist->id})
            if (const std::optional<XWindow> window = windowWithId(id))
                rects << window->frame;
        return rects;
    };
    const auto inOrderApart = [&] {
        const QList<QRect> now = frames();
        if (now.size() != 3)
            return false;
        for (qsizetype i = 0; i < now.size(); ++i)
            for (qsizetype j = i + 1; j < now.size(); ++j)
                if (now[i].intersects(now[j]))
                    return false;
        return now[1].topLeft() == now[0].bottomLeft() + QPoint(0, 1)
            && now[2].topLeft() == now[1].bottomLeft() + QPoint(0, 1);
    };
    const auto described = [&] {
        std::string text;
        const char* names[] = {"main", "equalizer", "playlist"};
        const QList<QRect> now = frames();
        for (qsizetype i = 0; i < now.size(); ++i)
            text += QStringLiteral(" %1 (%2, %3, %4 x %5)")
                        .arg(QLatin1String(names[i]))
                        .arg(now[i].x())
                        .arg(now[i].y())
                        .arg(now[i].width())
                        .arg(now[i].height())
                        .toStdString();
        return text;
    };
    EXPECT_TRUE(waitFor(inOrderApart)) << "the equalizer does not sit between the main window and the playlist, "
                                          "or two windows overlap:"
                                       << described();
    keep(QStringLiteral("playlist-then-equalizer"), display->screenshot());
}

// A stopped player publishes no now-playing item, so the restored current track shows by what
// Play starts.
TEST_F(EndToEndWindows, CtrlQEndsThePlayerAndTheQueueTrackAndWindowsComeBack)
{
    endAndComeBack([this] { keyOnMain(QStringLiteral("ctrl+q")); });
}

// Closing the main window ends the player as Ctrl+Q does, whether by the skin's close button or
// by the desktop's close request (a window manager's close, Alt+F4); the equalizer and playlist
// come back open.
TEST_F(EndToEndWindows, TheMainWindowsCloseButtonEndsThePlayerAndTheQueueTrackAndWindowsComeBack)
{
    endAndComeBack([this] {
        clickMain(SkinKit::MainWindowLayout::rect(SkinKit::MainWindowLayout::TitleButton::close).center().toPoint());
    });
}

TEST_F(EndToEndWindows, TheDesktopsCloseRequestOnTheMainWindowEndsThePlayerAndEverythingComesBack)
{
    endAndComeBack([this] { display->requestClose(*mainWindow()); });
}

} // namespace
} // namespace TavlenEndToEnd
