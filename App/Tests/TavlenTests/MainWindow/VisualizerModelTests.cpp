// The visualizer model on a scripted source and a manual ticker: modes and their persistence,
// layouts, ticking by player state, the step budget, and one run over a real analyser tap.
#include "Visualizer/VisualizerModel.h"
#include "MainWindow/VisualizerView.h"

#include "AudioCore/Analyzer/AnalyzerTap.h"
#include "AudioCoreTestSupport/FakeTapPoint.h"
#include "SkinKit/Vis/VisRenderer.h"
#include "Support/InMemoryDefaults.h"
#include "TavlenTestSupport/ManualFrameTicker.h"
#include "TavlenTestSupport/ScriptedVisualizerSource.h"

#include "SkinKit/SkinParser.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using Tavlen::VisualizerModel;
using TavlenTestSupport::ManualFrameTicker;
using TavlenTestSupport::ScriptedVisualizerSource;
using AudioCore::PlaybackState;
using VisMode = VisualizerModel::Mode;

namespace {

// The model owns the ticker, and the rig keeps a raw pointer to it for firing ticks. Shade and
// scale are set first and take effect through applyLayout, and then start is called. imageChanges
// counts every imageChanged signal after construction.
struct VisualizerRig {
    Support::InMemoryDefaults defaults;
    ScriptedVisualizerSource source;
    ManualFrameTicker* ticker = nullptr;
    std::unique_ptr<VisualizerModel> model;
    int imageChanges = 0;

    explicit VisualizerRig(QVariantMap stored = {}, bool shaded = false, double scale = 1)
        : defaults(std::move(stored))
    {
        auto manual = std::make_unique<ManualFrameTicker>();
        ticker = manual.get();
        model = std::make_unique<VisualizerModel>(source, SkinKit::VisRenderer::defaultColors(),
                                                  defaults, std::move(manual));
        model->setShaded(shaded);
        model->setScale(scale);
        model->applyLayout();
        model->start();
        QObject::connect(model.get(), &VisualizerModel::imageChanged, [this] { ++imageChanges; });
    }

    // Plays with one frame of flat levels queued.
    void play(float level = 0.9f)
    {
        // The frame is queued before the state turns to playing, so the first tick has audio to
        // read.
        source.frames.append(ScriptedVisualizerSource::flatFrame(level, 0.5f, 1));
        source.setState(PlaybackState::playing);
    }
};

// `after` is `before` stepped `steps` times with no new audio.
void expectVisualizerSteps(const AudioCore::VisBars& before, const AudioCore::VisBars& after,
                           int steps)
{
    // The expected bars come from stepping a copy of `before` with empty levels; both heights and
    // peaks must match.
    const auto stepped = [&](int count) {
        AudioCore::VisBars bars = before;
        for (int i = 0; i < count; ++i)
            bars.step({});
        return bars;
    };
    const AudioCore::VisBars expected = stepped(steps);
    EXPECT_EQ(expected.heights, after.heights);
    EXPECT_EQ(expected.peaks, after.peaks);
}

} // namespace

// A missing value, the out-of-range 7 and a string all fall back to spectrum, while 1 means
// oscilloscope and 2 means off.
TEST(VisualizerModel, startsInTheStoredModeAndStoresEveryChoice)
{
    const struct {
        QVariant stored;
        VisMode mode;
    } rows[] = {{QVariant(), VisMode::spectrum}, {qint64(7), VisMode::spectrum},
                {QStringLiteral("x"), VisMode::spectrum}, {qint64(1), VisMode::oscilloscope},
                {qint64(2), VisMode::off}};
    for (const auto& row : rows) {
        QVariantMap stored;
        if (row.stored.isValid())
            stored.insert("visualizerMode", row.stored);
        VisualizerRig rig(stored);
        EXPECT_EQ(rig.model->mode(), row.mode) << row.stored.toString().toStdString();
    }

    // Three clicks on the view from spectrum write 1, 2 and 0.
    VisualizerRig rig;
    QList<qint64> written;
    // Only visualizerMode writes are recorded; valueOr(-1) flags a value that is not an integer.
    QObject::connect(&rig.defaults, &Support::Defaults::changed, [&](const QString& key) {
        if (key == "visualizerMode")
            written.append(rig.defaults.integerValue(key).valueOr(-1));
    });
    const SkinKit::Skin skin = SkinKit::SkinParser::parse(SkinKitTestSupport::SkinFactory().archive());
    QWidget host;
    host.resize(275, 116);
    // The host owns the view. The click point (60, 50) lies inside the rectangle at (24, 43) sized
    // 76 by 16.
    new Tavlen::VisualizerView(skin, rig.model.get(), QRectF(24, 43, 76, 16), 1, &host);
    host.show();
    for (int click = 0; click < 3; ++click)
        QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(60, 50));
    // The right click must neither write nor change the mode, so only the three left clicks are
    // recorded and the mode ends back at spectrum.
    QTest::mouseClick(host.windowHandle(), Qt::RightButton, {}, QPoint(60, 50));
    EXPECT_EQ(written, (QList<qint64>{1, 2, 0}));
    EXPECT_EQ(rig.model->mode(), VisMode::spectrum);
}

// Unshaded mode keeps 75 columns and a height of 15, pushed down 2 only at scale 1. Shaded mode at
// scale 1 has 37 columns of height 5. Shaded mode at scale 2 has 75 columns of height 10 with a
// point scale of 2.
TEST(VisualizerModel, layoutFollowsShadeAndScale)
{
    const struct {
        bool shaded;
        double scale;
        int columns;
        int maxHeight;
        int pushDown;
        int pointScale;
    } rows[] = {{false, 1, 75, 15, 2, 1}, {false, 2, 75, 15, 0, 1}, {true, 1, 37, 5, 0, 1},
                {true, 2, 75, 10, 0, 2}};
    for (const auto& row : rows) {
        VisualizerRig rig({}, row.shaded, row.scale);
        EXPECT_EQ(rig.model->layout().columnCount(), row.columns);
        EXPECT_EQ(rig.model->bars().maxHeight, row.maxHeight);
        EXPECT_EQ(rig.model->bars().pushDown, row.pushDown);
        EXPECT_EQ(rig.model->bars().smallVis, row.shaded);
        EXPECT_EQ(rig.model->pointScale(), row.pointScale);
    }
}

// The ticker runs only while loading or playing. The cursor resets once when the ticker starts and
// again when pausing stops it. Stopping clears the image and bars and restores the unshaded, scale
// 1 layout values.
TEST(VisualizerModel, ticksOnlyWhileLoadingOrPlayingAndStoppingClearsEverything)
{
    VisualizerRig rig;
    EXPECT_FALSE(rig.ticker->isRunning());
    rig.source.setState(PlaybackState::loading);
    EXPECT_TRUE(rig.ticker->isRunning());
    rig.play();
    EXPECT_TRUE(rig.ticker->isRunning());
    EXPECT_EQ(rig.source.cursorResets, 1) << "once, when the ticker started";
    rig.ticker->fire(1.0);
    ASSERT_FALSE(rig.model->image().isNull());
    ASSERT_GT(rig.model->bars().heights[0], 0);

    rig.source.setState(PlaybackState::paused);
    EXPECT_FALSE(rig.ticker->isRunning());
    EXPECT_EQ(rig.source.cursorResets, 2);
    const QImage frozen = rig.model->image();
    EXPECT_FALSE(frozen.isNull()) << "the image stays while paused";

    // While paused a mode or layout change redraws once.
    const int changes = rig.imageChanges;
    rig.model->setMode(VisMode::oscilloscope);
    EXPECT_EQ(rig.imageChanges, changes + 1);
    EXPECT_NE(rig.model->image(), frozen);
    rig.model->setShaded(true);
    rig.model->applyLayout();
    // The shaded image is 76 by 5 even while paused.
    EXPECT_EQ(rig.model->image().size(), QSize(76, 5));
    rig.model->setShaded(false);
    rig.model->applyLayout();
    rig.model->setMode(VisMode::spectrum);

    rig.source.setState(PlaybackState::stopped);
    EXPECT_TRUE(rig.model->image().isNull());
    EXPECT_EQ(rig.model->bars().heights, (std::array<int, 75>{}));
    EXPECT_EQ(rig.model->bars().maxHeight, 15);
    EXPECT_EQ(rig.model->bars().pushDown, 2);
}

// The second argument of fire is the nominal frame time. Here 0.05 s gives 0.05 × 60 = 3 steps,
// while a 1 s gap is capped at four steps, and the surplus does not carry over into the next tick.
TEST(VisualizerModel, stepBudgetTakesSixtyStepsASecondAtMostFourATick)
{
    VisualizerRig rig;
    rig.play(1.0f);
    rig.ticker->fire(10.0, 1.0 / 60); // bars up
    AudioCore::VisBars before = rig.model->bars();
    ASSERT_GT(before.heights[0], 10);

    // No new frame from here on (the source repeats its last one): the bars fall by one step
    // each 1/60 s.
    rig.ticker->fire(10.05);
    AudioCore::VisBars after = rig.model->bars();
    expectVisualizerSteps(before, after, 3);
    before = after;
    rig.ticker->fire(10.10);
    after = rig.model->bars();
    expectVisualizerSteps(before, after, 3);

    // A 1 s stall counts 0.1 s: 4 steps, the rest dropped (the next 1/60 s takes exactly 1).
    before = after;
    rig.ticker->fire(11.10);
    after = rig.model->bars();
    expectVisualizerSteps(before, after, 4);
    before = after;
    rig.ticker->fire(11.10 + 1.0 / 60);
    expectVisualizerSteps(before, rig.model->bars(), 1);
}

// The first tick after starting, and the first tick after a pause, pass the nominal time to the
// source instead of the real gap (here 45 s). A frame with the same sample count counts as a
// repeat and steps the bars toward zero.
TEST(VisualizerModel, aRepeatedFrameStepsWithZerosAndResumingUsesTheNominalDuration)
{
    VisualizerRig rig;
    rig.play(1.0f);
    rig.ticker->fire(5.0, 0.05);
    EXPECT_DOUBLE_EQ(rig.source.elapsed.last(), 0.05) << "the first tick uses the nominal dt";
    const int risen = rig.model->bars().heights[0];
    rig.source.frames.append(ScriptedVisualizerSource::flatFrame(1.0f, 0, 1)); // same sampleCount
    rig.ticker->fire(5.05);
    EXPECT_LT(rig.model->bars().heights[0], risen);

    rig.source.setState(PlaybackState::paused);
    rig.source.setState(PlaybackState::playing);
    rig.ticker->fire(50.0, 0.02);
    EXPECT_DOUBLE_EQ(rig.source.elapsed.last(), 0.02);
}

// Switching to off clears the image at once, and later ticks stop querying the source. Switching
// back to spectrum resets the cursor exactly once.
TEST(VisualizerModel, offClearsAtOnceWhilePlayingAndSpectrumResetsTheCursor)
{
    VisualizerRig rig;
    rig.play();
    rig.ticker->fire(1.0);
    ASSERT_FALSE(rig.model->image().isNull());
    rig.model->setMode(VisMode::off);
    EXPECT_TRUE(rig.model->image().isNull());
    const qsizetype asked = rig.source.elapsed.size();
    rig.ticker->fire(1.02);
    EXPECT_EQ(rig.source.elapsed.size(), asked) << "off only records the time";
    EXPECT_TRUE(rig.model->image().isNull());

    const int resets = rig.source.cursorResets;
    rig.model->setMode(VisMode::spectrum);
    EXPECT_EQ(rig.source.cursorResets, resets + 1);
    rig.ticker->fire(1.04);
    EXPECT_FALSE(rig.model->image().isNull());
}

// In shade mode at scale 1, each of the 37 columns averages a pair of levels from indices 0 to 73.
// The 0.1 s first tick is capped at four steps, which the expected bars repeat with the reduced
// levels.
TEST(VisualizerModel, theShadeAtDensityOneAveragesPairsOfLevels)
{
    VisualizerRig rig({}, true, 1);
    AudioCore::VisFrame frame = ScriptedVisualizerSource::flatFrame(0, 0, 1);
    frame.spectrum[0] = 1.0f; // column 0 averages levels 0 and 1: 0.5
    frame.spectrum[74] = 1.0f; // level 74 is not used
    rig.source.frames.append(frame);
    rig.source.setState(PlaybackState::playing);
    rig.ticker->fire(1.0, 0.1);

    AudioCore::VisBars expected;
    expected.maxHeight = 5;
    expected.smallVis = true;
    QList<float> reduced(37, 0.0f);
    reduced[0] = 0.5f;
    for (int i = 0; i < 4; ++i)
        expected.step(reduced);
    EXPECT_EQ(rig.model->bars().heights, expected.heights);
}

TEST(VisualizerModel, readsARealAnalyserTap)
{
    // The analyser tap on a fake mixer point, fed a loud sine while ticking.
    auto point = std::make_shared<AudioCoreTestSupport::FakeTapPoint>();
    // The tap listens on channel 0 of the fake point at 44100 Hz.
    AudioCore::AnalyzerTap tap(1024, 32768);
    tap.install(point, 0, 44100);

    // The source always reports playing, so the ticker runs from start, and frames come straight
    // from the tap.
    struct TapSource : Tavlen::VisualizerSource {
        AudioCore::AnalyzerTap& tap;
        explicit TapSource(AudioCore::AnalyzerTap& tap) : tap(tap) {}
        AudioCore::PlaybackState state() const override { return AudioCore::PlaybackState::playing; }
        std::optional<AudioCore::VisFrame> frame(double elapsed) override { return tap.frame(elapsed); }
        void resetCursor() override { tap.resetCursor(); }
    } source(tap);
    Support::InMemoryDefaults defaults;
    auto manual = std::make_unique<ManualFrameTicker>();
    ManualFrameTicker* ticker = manual.get();
    VisualizerModel model(source, SkinKit::VisRenderer::defaultColors(), defaults, std::move(manual));
    model.setScale(1);
    model.applyLayout();
    model.start(); // resets the cursor: reading starts from what arrives now
    // A 1 kHz sine at amplitude 0.9, 4096 samples long, is delivered to both channels before each
    // of ten ticks, one sixtieth of a second apart.
    QList<float> sine(4096);
    for (qsizetype i = 0; i < sine.size(); ++i)
        sine[i] = float(0.9 * std::sin(2 * M_PI * 1000 * double(i) / 44100));
    for (int i = 0; i < 10; ++i) {
        point->deliver({sine, sine});
        ticker->fire(1.0 + i / 60.0);
    }
    const auto& heights = model.bars().heights;
    EXPECT_GT(*std::max_element(heights.begin(), heights.end()), 0);
    EXPECT_FALSE(model.image().isNull());
}
