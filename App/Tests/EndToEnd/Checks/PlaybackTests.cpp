// Files handed over by a second launch play at once, and the transport answers the main window's
// buttons and hotkeys and the desktop's media controls.
#include "EndToEndFixtures.h"
#include "EndToEndSession.h"
#include "MprisRemote.h"

#include "SkinKit/Layout/MainShadeLayout.h"
#include "SkinKit/Layout/MainWindowLayout.h"
#include "SkinKit/Layout/PlaylistLayout.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinParser.h"
#include "Support/DefaultsCodec.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace TavlenEndToEnd {
namespace {

using SkinKit::MainWindowLayout;

// Sound well above silence, and what is left when nothing plays.
constexpr double playbackTestsLoud = 0.05;
constexpr double playbackTestsQuiet = 0.002;

class EndToEndPlayback : public EndToEndSession {
protected:
    void startPlayingFirstTwo()
    {
        ASSERT_TRUE(sound->isRecording()) << "no private sound sink: is the PulseAudio server running?";
        music = EndToEndFixtures::writeMusic(user->musicFolder());
        skinPath = launchWithFirstSkin();
        ASSERT_EQ(runSecond({music[0], music[1]}), std::optional<int>(0))
            << "the second launch did not hand its files over and exit 0";
        ASSERT_TRUE(waitFor([] { return MprisRemote::playbackStatus() == QStringLiteral("Playing"); }))
            << "the first file did not start: " << MprisRemote::playbackStatus().toStdString();
    }

    bool soundIs(bool loud)
    {
        return waitFor([&] {
            const std::optional<double> rms = sound->nextRms(200);
            lastRms = rms.value_or(-1);
            return rms && (loud ? *rms > playbackTestsLoud : *rms < playbackTestsQuiet);
        });
    }

    bool statusIs(const QString& status)
    {
        return waitFor([&] { return MprisRemote::playbackStatus() == status; });
    }

    bool titleIs(const QString& title)
    {
        return waitFor([&] { return MprisRemote::title() == title; });
    }

    QPoint centre(MainWindowLayout::Transport button) const
    {
        return MainWindowLayout::rect(button).center().toPoint();
    }

    // A value the player stored in defaults.json; none before its writer has written it.
    std::optional<QVariant> stored(const QString& key) const
    {
        QFile file(user->configFolder() + QStringLiteral("/defaults.json"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const std::optional<QVariantMap> values = Support::DefaultsCodec::decode(file.readAll());
        if (!values || !values->contains(key))
            return std::nullopt;
        return values->value(key);
    }

    QString skinPath;
    QStringList music;
    double lastRms = -1;
};

// What the visualizer draws in one shot of its area, told apart by the skin's 24 visualizer
// colours (all distinct in the fixture skin): 0 is the background, 1 the main window's grid dots,
// 2…17 the bars, 18…22 the oscilloscope trace and 23 the peaks.
struct PlaybackTestsVisualizerInk {
    int barPixels = 0;
    std::set<int> traceRows;

    PlaybackTestsVisualizerInk(const QImage& area, const QList<SkinKit::RGBColor>& colors)
    {
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) {
                const QRgb pixel = area.pixel(x, y);
                const auto slot = std::find_if(colors.begin(), colors.end(), [pixel](const SkinKit::RGBColor& c) {
                    return qRgb(c.red, c.green, c.blue) == (pixel | 0xff000000u);
                });
                const qsizetype index = slot - colors.begin();
                if (index >= 2 && index <= 17)
                    ++barPixels;
                else if (index >= 18 && index <= 22)
                    traceRows.insert(y);
            }
    }
};

// How many light pixels (text) one playlist row holds over the fixture's black list background.
int playbackTestsRowInk(const QImage& playlist, int row)
{
    // The middle of the row: a descender of the row above may reach its top line.
    const QRect band(int(SkinKit::PlaylistLayout::leftWidth),
                     int(SkinKit::PlaylistLayout::topHeight + SkinKit::PlaylistLayout::rowHeight * row) + 3,
                     playlist.width() - int(SkinKit::PlaylistLayout::leftWidth + SkinKit::PlaylistLayout::rightWidth),
                     int(SkinKit::PlaylistLayout::rowHeight) - 6);
    int ink = 0;
    for (int y = band.top(); y <= band.bottom() && y < playlist.height(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            ink += qGray(playlist.pixel(x, y)) > 60 ? 1 : 0;
    return ink;
}

TEST_F(EndToEndPlayback, HandedOverFilesPlayAndShowAndThePlayButtonPlaysAgainAfterStop)
{
    ASSERT_NO_FATAL_FAILURE(startPlayingFirstTwo());
    EXPECT_TRUE(soundIs(true)) << "the sink's monitor carries no sound: RMS " << lastRms;
    EXPECT_TRUE(titleIs(EndToEndFixtures::titles()[0]));

    const std::optional<XWindow> main = mainWindow();
    ASSERT_TRUE(main.has_value());
    const QRect marquee = MainWindowLayout::marquee.toRect();
    const QImage marqueeShot = shot(*main).copy(marquee);
    keep(QStringLiteral("marquee"), marqueeShot);
    int marqueeInk = 0;
    const QRgb marqueeBackground = marqueeShot.pixel(0, 0);
    for (int y = 0; y < marqueeShot.height(); ++y)
        for (int x = 0; x < marqueeShot.width(); ++x)
            marqueeInk += marqueeShot.pixel(x, y) != marqueeBackground ? 1 : 0;
    EXPECT_GT(marqueeInk, 100) << "the marquee shows no title";

    keyOnMain(QStringLiteral("ctrl+3"));
    ASSERT_TRUE(waitFor([this] { return skinnedWindows().size() >= 2; })) << "Ctrl+3 did not open the playlist";
    const XWindow playlist = skinnedWindows().constLast();
    QImage playlistShot;
    const bool twoRows = waitFor([&] {
        playlistShot = shot(playlist);
        return playbackTestsRowInk(playlistShot, 0) > 30 && playbackTestsRowInk(playlistShot, 1) > 30
            && playbackTestsRowInk(playlistShot, 2) == 0;
    });
    keep(QStringLiteral("playlist"), playlistShot);
    EXPECT_TRUE(twoRows) << "the playlist does not show exactly two rows";

    clickMain(centre(MainWindowLayout::Transport::stop));
    EXPECT_TRUE(statusIs(QStringLiteral("Stopped"))) << "the stop button did not stop";
    EXPECT_TRUE(soundIs(false)) << "sound after stop: RMS " << lastRms;
    clickMain(centre(MainWindowLayout::Transport::play));
    EXPECT_TRUE(statusIs(QStringLiteral("Playing"))) << "the play button did not play";
    EXPECT_TRUE(soundIs(true)) << "no sound after the play button: RMS " << lastRms;
}

// A loud tone shows as bars in the spectrum, as a trace over many rows in the oscilloscope (a
// silent trace is one flat row), in the main window and in its shade strip; clicks on either
// visualizer cycle the mode and store it.
TEST_F(EndToEndPlayback, TheVisualizerDrawsThePlayingToneInEveryModeAndPlace)
{
    ASSERT_NO_FATAL_FAILURE(startPlayingFirstTwo());
    ASSERT_TRUE(soundIs(true)) << "the sink's monitor carries no sound: RMS " << lastRms;
    const QList<SkinKit::RGBColor> colors =
        SkinKit::SkinParser::parse(skinPath, SkinKit::SkinArchive::Limits::defaults()).visColors();
    ASSERT_EQ(colors.size(), 24);

    QImage area;
    const auto shows = [&](const QRectF& rect, const QString& name,
                           const std::function<bool(const PlaybackTestsVisualizerInk&)>& drawn) {
        const bool seen = waitFor([&] {
            const std::optional<XWindow> main = mainWindow();
            area = main ? shot(*main).copy(rect.toRect()) : QImage();
            return !area.isNull() && drawn(PlaybackTestsVisualizerInk(area, colors));
        });
        keep(name, area);
        return seen;
    };
    const auto bars = [](int pixels) {
        return [pixels](const PlaybackTestsVisualizerInk& ink) { return ink.barPixels >= pixels; };
    };
    const auto trace = [](int rows) {
        return [rows](const PlaybackTestsVisualizerInk& ink) { return int(ink.traceRows.size()) >= rows; };
    };
    const auto storedMode = [this](qint64 mode) {
        return waitFor([&] { return stored(QStringLiteral("visualizerMode")) == QVariant(mode); });
    };
    const QRectF mainArea = MainWindowLayout::visualizer;
    // The shade strip's small visualizer draws its 37 columns into the frame's left 38 pixels.
    const QRectF shadeArea = SkinKit::MainShadeLayout::visualizerFrame.adjusted(0, 0, -38, 0);

    EXPECT_TRUE(shows(mainArea, QStringLiteral("spectrum"), bars(12))) << "the spectrum shows no bars";

    clickMain(mainArea.center().toPoint());
    EXPECT_TRUE(storedMode(1)) << "a click on the visualizer did not store the oscilloscope";
    EXPECT_TRUE(shows(mainArea, QStringLiteral("oscilloscope"), trace(6))) << "the oscilloscope shows no wave";

    clickMain(MainWindowLayout::rect(MainWindowLayout::TitleButton::shade).center().toPoint());
    ASSERT_TRUE(waitFor([this] {
        const std::optional<XWindow> main = mainWindow();
        return main && main->geometry.height() == int(MainWindowLayout::shadeSize.height());
    })) << "the shade button did not shade the main window";
    EXPECT_TRUE(shows(shadeArea, QStringLiteral("shade-oscilloscope"), trace(3)))
        << "the shade strip's oscilloscope shows no wave";

    // Off, then the spectrum again, by clicks on the strip's visualizer.
    clickMain(shadeArea.center().toPoint());
    EXPECT_TRUE(storedMode(2)) << "a click on the shade strip's visualizer did not turn it off";
    clickMain(shadeArea.center().toPoint());
    EXPECT_TRUE(storedMode(0)) << "a second click did not return to the spectrum";
    EXPECT_TRUE(shows(shadeArea, QStringLiteral("shade-spectrum"), bars(4))) << "the shade strip shows no bars";
}

TEST_F(EndToEndPlayback, MediaControlsAndHotkeysDriveTheTransport)
{
    ASSERT_NO_FATAL_FAILURE(startPlayingFirstTwo());
    const QStringList titles = EndToEndFixtures::titles();

    MprisRemote::call(QStringLiteral("Next"));
    EXPECT_TRUE(titleIs(titles[1])) << "Next did not move to the second track";
    MprisRemote::call(QStringLiteral("Pause"));
    EXPECT_TRUE(statusIs(QStringLiteral("Paused")));
    EXPECT_TRUE(soundIs(false)) << "sound after Pause: RMS " << lastRms;

    // Seek moves the paused track by its offset, and to its start when the offset reaches before it.
    // The track shows as paused while it still loads; a desktop offers the seek once CanSeek says
    // it works.
    ASSERT_TRUE(waitFor([] { return MprisRemote::canSeek(); })) << "CanSeek never held for the paused track";
    const std::optional<qint64> paused = MprisRemote::position();
    ASSERT_TRUE(paused);
    const auto positionNear = [](qint64 expected) {
        const std::optional<qint64> position = MprisRemote::position();
        return position && std::abs(*position - expected) < 50'000;
    };
    MprisRemote::seek(10'000'000);
    EXPECT_TRUE(waitFor([&] { return positionNear(*paused + 10'000'000); }))
        << "Seek +10 s did not move the position from " << *paused;
    MprisRemote::seek(-60'000'000);
    EXPECT_TRUE(waitFor([&] { return positionNear(0); })) << "Seek -60 s did not go to the start";
    EXPECT_EQ(MprisRemote::title(), titles[1]);

    keyOnMain(QStringLiteral("x"));
    EXPECT_TRUE(statusIs(QStringLiteral("Playing"))) << "x did not play";
    EXPECT_TRUE(soundIs(true)) << "no sound after x: RMS " << lastRms;
    keyOnMain(QStringLiteral("c"));
    EXPECT_TRUE(statusIs(QStringLiteral("Paused"))) << "c did not pause";
    keyOnMain(QStringLiteral("v"));
    EXPECT_TRUE(statusIs(QStringLiteral("Stopped"))) << "v did not stop";
    keyOnMain(QStringLiteral("z"));
    EXPECT_TRUE(titleIs(titles[0])) << "z did not go to the previous track";
    keyOnMain(QStringLiteral("b"));
    EXPECT_TRUE(titleIs(titles[1])) << "b did not go to the next track";
}

TEST_F(EndToEndPlayback, RaiseBringsAMinimizedMainWindowBackAndVolumeGoesBothWays)
{
    launchWithFirstSkin();
    const std::optional<XWindow> main = settled(*mainWindow());
    ASSERT_TRUE(main.has_value());

    // The desktop's "bring the player back" on a main window minimized by its minimize button
    // (closing it ends the player). Only a window manager minimizes; on the bare display server
    // the window stays, and Raise leaves it where it is.
    EXPECT_TRUE(MprisRemote::canRaise());
    clickMain(MainWindowLayout::rect(MainWindowLayout::TitleButton::minimize).center().toPoint());
    if (windowManager) {
        ASSERT_TRUE(waitFor([this] { return !mainWindow().has_value(); })) << "the main window was not minimized";
    }
    MprisRemote::raise();
    EXPECT_TRUE(waitFor([&] {
        const std::optional<XWindow> back = mainWindow();
        return back && back->geometry == main->geometry;
    })) << "Raise did not bring the main window back where it was";

    // The desktop's volume control sets the player's volume, and reads a hotkey's step.
    const auto volumeIs = [](double expected) {
        const std::optional<double> volume = MprisRemote::volume();
        return volume && std::abs(*volume - expected) < 0.001;
    };
    MprisRemote::setVolume(0.4);
    EXPECT_TRUE(waitFor([&] { return volumeIs(0.4); })) << "Volume did not take 0.4";
    keyOnMain(QStringLiteral("Down"));
    EXPECT_TRUE(waitFor([&] { return volumeIs(0.39); })) << "Volume did not follow the volume-down hotkey";
}

} // namespace
} // namespace TavlenEndToEnd
