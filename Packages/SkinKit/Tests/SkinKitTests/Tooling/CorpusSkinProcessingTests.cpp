// What the live corpus run makes of one archive, on synthetic skins.
#include "SkinKit/Tooling/CorpusRunner.h"
#include "SkinKitTestSupport/SkinFactory.h"
#include "TestSupport/TemporaryFolder.h"

#include <optional>
#include <gtest/gtest.h>

using namespace SkinKit;
using namespace Qt::StringLiterals;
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

// A sheet is short only where it cuts a sprite the main window draws whole; it is then drawn as it
// is, with a warning that makes the skin partial. The two overlapping working lamps of PLAYPAUS
// (x 36 and 39, 9 wide, only their left columns shown) are drawn clipped to the sheet, so the
// 42-pixel playpaus.bmp of classic skins, and a narrower one that holds the three play-state
// lamps, is whole.
TEST_F(CorpusSkinProcessingTest, OnlyASheetThatCutsAWholeSpriteIsShort)
{
    // The warning names the side or sides that fall short.
    const struct {
        const char* sheet;
        QSize size;
        std::optional<QString> warning;
        bool mainWindowComplete;
    } cases[] = {
        {"PLAYPAUS", {48, 9}, std::nullopt, true},
        {"PLAYPAUS", {42, 9}, std::nullopt, true},
        {"PLAYPAUS", {27, 9}, std::nullopt, true},
        {"PLAYPAUS", {26, 9}, u"playpaus.bmp is 26\u00D79, too narrow for its sprites (they need a width of 27)"_s, true},
        {"PLAYPAUS", {42, 8}, u"playpaus.bmp is 42\u00D78, too short for its sprites (they need a height of 9)"_s, false},
        {"MAIN", {275, 116}, std::nullopt, true},
        {"MAIN", {275, 87}, u"main.bmp is 275\u00D787, too short for its sprites (they need a height of 116)"_s, false},
        {"MAIN", {425, 100}, u"main.bmp is 425\u00D7100, too short for its sprites (they need a height of 116)"_s, false},
        {"MAIN", {200, 100},
         u"main.bmp is 200\u00D7100, too narrow and too short for its sprites (they need a width of 275 and a height "
         u"of 116)"_s,
         false},
        {"VOLUME", {68, 433}, std::nullopt, true},
        {"VOLUME", {68, 421}, u"volume.bmp is 68\u00D7421, too short for its sprites (they need a height of 433)"_s, true},
        {"BALANCE", {47, 433}, std::nullopt, true},
        {"BALANCE", {68, 433}, std::nullopt, true},
        {"BALANCE", {38, 433}, u"balance.bmp is 38\u00D7433, too narrow for its sprites (they need a width of 47)"_s,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sheet) + " " + std::to_string(c.size.width()) + "x"
                     + std::to_string(c.size.height()));
        const CorpusOutcome outcome = process(SkinFactory().sheetSize(c.sheet, c.size));
        EXPECT_EQ(outcome.status, QString(c.warning ? "partial" : "ok"));
        EXPECT_EQ(outcome.warnings, c.warning ? QStringList{*c.warning} : QStringList{});
        EXPECT_EQ(outcome.mainWindowComplete, c.mainWindowComplete);
        EXPECT_TRUE(outcome.renderMs);
    }
}

