/*
 * Checks MainWindowState's defaults, its field-by-field equality, how its visualizer variant
 * compares, and the idle and webampScreenshot presets. State is built from a MainWindowStatus plus
 * presentation fields such as focus, sliders, toggles, marquee and visualizer. The idle preset
 * returns one shared object on every call.
 */
#include "QtPrinting.h"

#include "SkinKit/Rendering/MainWindowState.h"

#include <gtest/gtest.h>

using namespace SkinKit;

namespace {
MainWindowStatus playing()
{
    // Remaining mode, 3 s elapsed of 9, 128 kbps, 44100 Hz, stereo.
    return {Transport::playing, TimeMode::remaining, 3, 9, 128, 44100, 2};
}
} // namespace

TEST(MainWindowState, DefaultsAndEquality)
{
    const MainWindowState a(playing());
    MainWindowState b(playing());
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a.focused);
    EXPECT_EQ(a.volume, 0.78f);
    EXPECT_EQ(a.balance, 0);
    EXPECT_FALSE(a.position);
    EXPECT_TRUE(std::holds_alternative<MainWindowState::Off>(a.visualizer));

    // Changing marqueePixels alone breaks equality, so equality covers that field too.
    b.marqueePixels = 1;
    EXPECT_NE(a, b);
}

TEST(MainWindowState, VisualizersCompareByCaseThenElements)
{
    using State = MainWindowState;
    // Visualizers compare by alternative first: an empty spectrum is unequal to Off and to an
    // empty oscilloscope.
    const State::Visualizer emptySpectrum = State::Spectrum{};
    EXPECT_EQ(emptySpectrum, State::Visualizer(State::Spectrum{}));
    EXPECT_NE(emptySpectrum, State::Visualizer(State::Off{}));
    EXPECT_NE(emptySpectrum, State::Visualizer(State::Oscilloscope{}));
    EXPECT_NE(State::Visualizer(State::Oscilloscope{}), State::Visualizer(State::Off{}));
    EXPECT_EQ(State::Visualizer(State::Spectrum{{1, 2}, {3, 4}}),
              State::Visualizer(State::Spectrum{{1, 2}, {3, 4}}));
    // A spectrum holds two lists, and a difference in the second list alone makes spectra unequal.
    EXPECT_NE(State::Visualizer(State::Spectrum{{1, 2}, {3, 4}}),
              State::Visualizer(State::Spectrum{{1, 2}, {3, 5}}));
    EXPECT_NE(State::Visualizer(State::Oscilloscope{{0.5f}}),
              State::Visualizer(State::Oscilloscope{{0.25f}}));
}

TEST(MainWindowState, Presets)
{
    const MainWindowState& idle = MainWindowState::idle();
    EXPECT_EQ(idle.status.transport, Transport::stopped);
    EXPECT_EQ(idle.status.timeMode, TimeMode::elapsed);
    EXPECT_EQ(idle.marqueeText, "Tavlen");
    EXPECT_TRUE(idle.focused);
    EXPECT_EQ(idle.volume, 0.78f);
    EXPECT_FALSE(idle.position);
    EXPECT_FALSE(idle.shuffle || idle.repeatOn || idle.eqOpen || idle.playlistOpen);
    EXPECT_TRUE(std::holds_alternative<MainWindowState::Off>(idle.visualizer));
    // idle returns the same object on each call, not a fresh copy.
    EXPECT_EQ(&idle, &MainWindowState::idle());

    const MainWindowState& busy = MainWindowState::webampScreenshot();
    EXPECT_EQ(busy.status, MainWindowStatus(Transport::playing, TimeMode::elapsed, 3, 5, 128,
                                            44100, 2));
    // The preset title is 46 characters, shaped like a numbered playlist entry with artist, title
    // and length.
    EXPECT_EQ(busy.marqueeText.size(), 46);
    EXPECT_TRUE(busy.marqueeText.startsWith("1. "));
    EXPECT_TRUE(busy.marqueeText.endsWith(" (0:05)"));
    EXPECT_TRUE(busy.marqueeText.contains(" - "));
    EXPECT_EQ(busy.position, 0.6);
    EXPECT_TRUE(busy.shuffle && busy.repeatOn && busy.eqOpen && busy.playlistOpen);
    EXPECT_EQ(busy.visualizer, MainWindowState::Visualizer(MainWindowState::Spectrum{}));
    EXPECT_EQ(busy.volume, 0.78f);
    // The screenshot preset starts the marquee unscrolled.
    EXPECT_EQ(busy.marqueeStep, 0);
}
