// What the live corpus run makes of one archive, on synthetic skins.
#include "SkinKit/Tooling/CorpusRunner.h"
#include "SkinKitTestSupport/SkinFactory.h"
#include "TestSupport/TemporaryFolder.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace SkinKit;
using SkinKitTestSupport::SkinFactory;
using Format = SkinFactory::Format;

namespace {

class CorpusSkinProcessingTest : public testing::Test {
protected:
    CorpusOutcome process(const SkinFactory& skin) { return CorpusRunner::processSkin(skin.writeWsz(folder.path())); }

    TestSupport::TemporaryFolder folder;
};

} // namespace

TEST_F(CorpusSkinProcessingTest, RequiredSpritesAreTheTenMainWindowSprites)
{
    EXPECT_EQ(CorpusRunner::requiredSprites(),
              (QStringList {"MAIN_WINDOW_BACKGROUND", "MAIN_TITLE_BAR", "MAIN_PLAY_BUTTON", "MAIN_STEREO", "DIGIT_0",
                            "MAIN_PLAYING_INDICATOR", "MAIN_POSITION_SLIDER_BACKGROUND", "MAIN_SHUFFLE_BUTTON",
                            "MAIN_VOLUME_BACKGROUND", "MAIN_BALANCE_BACKGROUND"}));
}

TEST_F(CorpusSkinProcessingTest, ArchivesThatDoNotParseBecomeOutcomes)
{
    const CorpusOutcome notZip = CorpusRunner::processSkin(folder.write("text.wsz", "not a zip archive"));
    EXPECT_EQ(notZip.status, "failed");
    ASSERT_TRUE(notZip.error);
    EXPECT_TRUE(notZip.error->startsWith("Unreadable archive: ")) << notZip.error->toStdString();
    EXPECT_GT(notZip.error->size(), QString("Unreadable archive: ").size());
    EXPECT_FALSE(notZip.entries);
    EXPECT_TRUE(notZip.parseMs);
    EXPECT_FALSE(notZip.renderMs);
    EXPECT_FALSE(notZip.mainWindowComplete);

    const CorpusOutcome modern = process(SkinFactory().member("skin.xml", "<WinampAbstractionLayer/>"));
    EXPECT_EQ(modern.status, "modern");
    EXPECT_FALSE(modern.error);
    EXPECT_EQ(modern.entries, 17);
    EXPECT_TRUE(modern.parseMs);
    EXPECT_FALSE(modern.renderMs);

    const CorpusOutcome noBitmaps = process(SkinFactory::withoutSheets().member("readme.txt", "hello"));
    EXPECT_EQ(noBitmaps.status, "failed");
    EXPECT_EQ(noBitmaps.error, "No classic skin bitmaps found");
    EXPECT_EQ(noBitmaps.entries, 1);
    EXPECT_TRUE(noBitmaps.warnings.isEmpty());
    EXPECT_FALSE(noBitmaps.mainWindowComplete);
}

TEST_F(CorpusSkinProcessingTest, ACompleteSkinIsOk)
{
    const CorpusOutcome outcome = process(SkinFactory()
                                              .member("viscolor.txt", SkinFactory::visColorText(24))
                                              .member("pledit.txt", SkinFactory::cleanPlEditText()));
    EXPECT_EQ(outcome.status, "ok");
    EXPECT_EQ(outcome.mainWindowComplete, true);
    EXPECT_EQ(outcome.entries, 18);
    EXPECT_TRUE(outcome.parseMs);
    EXPECT_TRUE(outcome.renderMs);
    EXPECT_TRUE(outcome.warnings.isEmpty());
    EXPECT_TRUE(outcome.fallbacks.isEmpty());
    EXPECT_FALSE(outcome.error);
}

TEST_F(CorpusSkinProcessingTest, CompletenessCountsOnlySuppliedSheets)
{
    // MAIN generated: renders, but the main window is not the skin's own; "Missing main.bmp".
    const CorpusOutcome generated = process(SkinFactory().sheet("MAIN", Format::absent));
    EXPECT_EQ(generated.status, "partial");
    EXPECT_EQ(generated.mainWindowComplete, false);
    EXPECT_TRUE(generated.renderMs);

    // The balance slider falls back to VOLUME, a sheet the skin supplied; fallbacks alone keep "ok".
    const CorpusOutcome fallback = process(SkinFactory().sheet("BALANCE", Format::absent));
    EXPECT_EQ(fallback.status, "ok");
    EXPECT_EQ(fallback.mainWindowComplete, true);
    EXPECT_TRUE(fallback.fallbacks.contains("balance.bmp missing; balance slider uses volume.bmp"));

    // A warning about a sheet the main window does not need.
    const CorpusOutcome warned = process(SkinFactory().sheet("EQMAIN", Format::undecodable));
    EXPECT_EQ(warned.status, "partial");
    EXPECT_EQ(warned.warnings, QStringList {"Undecodable eqmain.bmp"});
    EXPECT_EQ(warned.mainWindowComplete, true);
}

TEST_F(CorpusSkinProcessingTest, TwoCallsAgreeButForTheTimings)
{
    const QString path = SkinFactory().sheet("TITLEBAR", Format::undecodable).writeWsz(folder.path());
    CorpusOutcome first = CorpusRunner::processSkin(path);
    CorpusOutcome second = CorpusRunner::processSkin(path);
    for (CorpusOutcome* outcome : {&first, &second}) {
        ASSERT_TRUE(outcome->parseMs && outcome->renderMs);
        outcome->parseMs.reset();
        outcome->renderMs.reset();
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.mainWindowComplete, false);
}

// A main sheet cut short (here 87 rows of the 116 its sprites need) is drawn as it is, but the
// skin is partial and its main window incomplete.
TEST_F(CorpusSkinProcessingTest, AMainSheetSmallerThanItsSpritesIsPartial)
{
    QImage shortMain(275, 87, QImage::Format_ARGB32_Premultiplied);
    shortMain.fill(qRgb(10, 20, 30));
    const CorpusOutcome outcome = process(SkinFactory().sheetImage("MAIN", shortMain));
    EXPECT_EQ(outcome.status, "partial");
    EXPECT_TRUE(outcome.warnings.contains(QString("main.bmp is 275") + QChar(0x00D7) + "87, smaller than the 275"
                                          + QChar(0x00D7) + "116 its sprites need"))
        << outcome.warnings.join("; ").toStdString();
    ASSERT_TRUE(outcome.mainWindowComplete);
    EXPECT_FALSE(*outcome.mainWindowComplete);
    EXPECT_TRUE(outcome.renderMs);
}
