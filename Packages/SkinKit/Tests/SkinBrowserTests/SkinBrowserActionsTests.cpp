// Actions on single skins: apply, the step chain (next, previous, random) and following the
// skin the player loaded.
#include "SkinBrowserModelFixture.h"

#include "Support/UserFacingError.h"

#include "TestSupport/LogCapture.h"

using SkinBrowserTestSupport::FakeSkinIndexReading;
using SkinLibrary::SkinRecord;
using SkinLibrary::SkinStatus;

namespace {

// Library order: Alpha (2, ok), beta (1, failed), charlie (3, partial), Delta (4, failed).
QList<SkinRecord> actionRecords()
{
    // Ids run 1 to 4, but the library order is by name, case aside: Alpha, beta, charlie, Delta.
    // Only Alpha gets an explicit file path; the previous-step test expects charlie's file as
    // charlie.wsz at the top of the folder.
    return {FakeSkinIndexReading::record(1, QStringLiteral("beta"), SkinStatus::failed),
            FakeSkinIndexReading::record(2, QStringLiteral("Alpha"), SkinStatus::ok, QStringLiteral("a/alpha.wsz")),
            FakeSkinIndexReading::record(3, QStringLiteral("charlie"), SkinStatus::partial),
            FakeSkinIndexReading::record(4, QStringLiteral("Delta"), SkinStatus::failed)};
}

} // namespace

// canApply is static and is judged here by status alone: ok and partial pass, failed does not.
TEST(SkinBrowserApply, CanApplyAllButFailed)
{
    EXPECT_TRUE(SkinBrowser::SkinBrowserModel::canApply(FakeSkinIndexReading::record(1, QStringLiteral("a"), SkinStatus::ok)));
    EXPECT_TRUE(SkinBrowser::SkinBrowserModel::canApply(FakeSkinIndexReading::record(1, QStringLiteral("a"), SkinStatus::partial)));
    EXPECT_FALSE(SkinBrowser::SkinBrowserModel::canApply(FakeSkinIndexReading::record(1, QStringLiteral("a"), SkinStatus::failed)));
}

// The onApply callback reads currentSkinID at the moment the file is handed over, so 7 there shows
// the id is set first; the file is the folder /skins/library joined with the record's relative
// path, and the log line holds the id and the status.
TEST_F(SkinBrowserModelFixture, ApplySetsTheCurrentSkinBeforeLoadingItsFile)
{
    makeModel();
    std::optional<qint64> currentWhenApplied;
    recorder->onApply = [&](const QString&) { currentWhenApplied = model->currentSkinID(); };
    TestSupport::LogCapture log;
    model->apply(FakeSkinIndexReading::record(7, QStringLiteral("Seven"), SkinStatus::ok, QStringLiteral("sub/x.wsz")));
    EXPECT_EQ(recorder->applied(), QStringList{QStringLiteral("/skins/library/sub/x.wsz")});
    EXPECT_EQ(currentWhenApplied, 7);
    EXPECT_EQ(model->currentSkinID(), 7);
    EXPECT_TRUE(log.contains(QStringLiteral("apply skin 7 (ok)")));
    model->apply(FakeSkinIndexReading::record(8, QStringLiteral("Eight"), SkinStatus::partial));
    EXPECT_TRUE(log.contains(QStringLiteral("apply skin 8 (partial)")));
}

TEST_F(SkinBrowserModelFixture, ApplyOfAFailedRecordOrWithoutAFolderTouchesNothing)
{
    reader->setRecords(actionRecords());
    makeModel();
    // A look-up started now applies its answer only while no apply reached the closure since.
    reader->gate(Requirement::skinAtPath).close();
    model->skinDidLoad(QStringLiteral("/skins/library/a/alpha.wsz"));
    TestSupport::runPending();
    // A failed record is refused; after folder.reset() even a partial one is refused, and neither
    // call reaches applySkin or changes the current skin.
    model->apply(FakeSkinIndexReading::record(4, QStringLiteral("Delta"), SkinStatus::failed));
    folder.reset();
    model->apply(FakeSkinIndexReading::record(3, QStringLiteral("charlie"), SkinStatus::partial));
    EXPECT_TRUE(recorder->applied().isEmpty());
    EXPECT_EQ(model->currentSkinID(), std::nullopt);
    // Once the gate opens, the stalled look-up still applies Alpha (2), because neither refused
    // apply counted as an apply.
    reader->gate(Requirement::skinAtPath).open();
    TestSupport::runPending();
    EXPECT_EQ(model->currentSkinID(), 2); // applySerial did not move
}

// Without a current skin, next asks for a neighbour of id -1 among loadable statuses only, which
// gives the first loadable skin, Alpha (2).
TEST_F(SkinBrowserModelFixture, StepsWithoutACurrentSkinStartAtEitherEnd)
{
    reader->setRecords(actionRecords());
    makeModel();
    model->next();
    TestSupport::runPending();
    EXPECT_EQ(model->currentSkinID(), 2);
    ASSERT_EQ(reader->callCount(Requirement::neighbor), 1);
    const auto asked = reader->calls(Requirement::neighbor).at(0);
    EXPECT_EQ(asked.id, -1);
    EXPECT_EQ(asked.statuses, SkinLibrary::SkinQuery::loadable());

    // A second model built directly from the fixture's parts starts with no current skin but
    // shares the reader and the recorder.
    auto fresh = SkinBrowser::SkinBrowserModel::create(
        provider->function(), [this] { return folder; }, thumbnails, recorder->applySkin(), recorder->removeFile(), 3, 1,
        std::chrono::milliseconds(150), clock, clock);
    // previous from no current skin gives the last loadable skin: charlie (3), since Delta failed;
    // the recorder lists both models' files.
    fresh->previous();
    TestSupport::runPending();
    EXPECT_EQ(fresh->currentSkinID(), 3);
    EXPECT_EQ(recorder->applied(),
              (QStringList{QStringLiteral("/skins/library/a/alpha.wsz"), QStringLiteral("/skins/library/charlie.wsz")}));
}

TEST_F(SkinBrowserModelFixture, QuickStepsEachStartAfterThePreviousApplied)
{
    reader->setRecords(numberedRecords(5));
    makeModel();
    // With the neighbour gate closed, three quick next calls issue only one look-up; each later
    // step waits for the one before it to be applied.
    reader->gate(Requirement::neighbor).close();
    model->next();
    model->next();
    model->next();
    TestSupport::runPending();
    EXPECT_EQ(reader->callCount(Requirement::neighbor), 1); // the others wait their turn
    reader->gate(Requirement::neighbor).open();
    TestSupport::runPending();
    EXPECT_EQ(model->currentSkinID(), 3);
    QList<qint64> askedFrom;
    for (const auto& call : reader->calls(Requirement::neighbor))
        askedFrom.append(call.id);
    // The steps ask from -1, then 1, then 2, each from the skin the step before applied, ending on
    // 3 with three files applied.
    EXPECT_EQ(askedFrom, (QList<qint64>{-1, 1, 2}));
    EXPECT_EQ(recorder->applied().size(), 3);

    model->previous();
    TestSupport::runPending();
    EXPECT_EQ(model->currentSkinID(), 2);
}

// Steps queued before disappeared() still finish: two next calls end on skin 2.
TEST_F(SkinBrowserModelFixture, StepsGoOnAfterTheGridDisappears)
{
    reader->setRecords(numberedRecords(5));
    makeModel();
    reader->gate(Requirement::neighbor).close();
    model->next();
    model->next();
    model->disappeared();
    reader->gate(Requirement::neighbor).open();
    TestSupport::runPending();
    EXPECT_EQ(model->currentSkinID(), 2);
}

// With no loadable skin, each of the three steps applies nothing, leaves no current skin and logs
// no "skin step failed", so an empty answer is not treated as an error.
TEST_F(SkinBrowserModelFixture, StepsWithoutLoadableSkinsApplyNothingAndLogNothing)
{
    reader->setRecords({FakeSkinIndexReading::record(1, QStringLiteral("only"), SkinStatus::failed)});
    makeModel();
    TestSupport::LogCapture log;
    model->next();
    model->previous();
    model->random();
    TestSupport::runPending();
    EXPECT_TRUE(recorder->applied().isEmpty());
    EXPECT_EQ(model->currentSkinID(), std::nullopt);
    EXPECT_FALSE(log.contains(QStringLiteral("skin step failed")));
}

// Skin 2 is applied first, so the failure below can be seen to leave it in place.
TEST_F(SkinBrowserModelFixture, AFailingStepIsLoggedAndLeavesTheCurrentSkin)
{
    reader->setRecords(numberedRecords(5));
    makeModel();
    model->apply(reader->records().at(1));
    reader->fail(Requirement::neighbor, std::make_exception_ptr(Support::PlainError(QStringLiteral("index away"))));
    TestSupport::LogCapture log;
    model->next();
    TestSupport::runPending();
    // The failure is logged with its error text and the current skin stays 2.
    EXPECT_TRUE(log.contains(QStringLiteral("skin step failed: index away")));
    EXPECT_EQ(model->currentSkinID(), 2);
    // The chain goes on.
    reader->fail(Requirement::neighbor, nullptr);
    model->next();
    TestSupport::runPending();
    EXPECT_EQ(model->currentSkinID(), 3);
}

// With the provider's reader set to null, next and random apply nothing.
TEST_F(SkinBrowserModelFixture, StepsWithoutAReaderDoNothing)
{
    provider->reader = nullptr;
    makeModel();
    model->next();
    model->random();
    TestSupport::runPending();
    EXPECT_TRUE(recorder->applied().isEmpty());
}

TEST_F(SkinBrowserModelFixture, RandomAppliesThePickAmongLoadableSkins)
{
    reader->setRecords(actionRecords());
    // pick gets the number of candidates and returns the last index; the test expects charlie (3),
    // which needs Delta's failed status to keep it out of the candidates.
    reader->pick = [](qsizetype count) { return count - 1; };
    makeModel();
    model->random();
    TestSupport::runPending();
    EXPECT_EQ(model->currentSkinID(), 3);
    ASSERT_EQ(reader->callCount(Requirement::randomSkin), 1);
    EXPECT_EQ(reader->calls(Requirement::randomSkin).at(0).statuses, SkinLibrary::SkinQuery::loadable());
}

// A file inside the folder is looked up by its path relative to the folder, "a/alpha.wsz", which
// gives Alpha (2).
TEST_F(SkinBrowserModelFixture, SkinDidLoadFollowsThePlayersFile)
{
    reader->setRecords(actionRecords());
    makeModel();
    model->skinDidLoad(QStringLiteral("/skins/library/a/alpha.wsz"));
    TestSupport::runPending();
    EXPECT_EQ(model->currentSkinID(), 2);
    EXPECT_EQ(reader->calls(Requirement::skinAtPath).at(0).text, QStringLiteral("a/alpha.wsz"));

    // Outside the folder: none at once, no look-up.
    reader->clearCalls();
    model->skinDidLoad(QStringLiteral("/elsewhere/alpha.wsz"));
    EXPECT_EQ(model->currentSkinID(), std::nullopt);
    // Each case starts from an applied skin, so clearing the current skin to nullopt can be seen;
    // the "../library2" path starts with the folder's text but resolves outside it, so it is
    // cleared at once with no look-up.
    model->apply(reader->records().at(0));
    model->skinDidLoad(QStringLiteral("/skins/library/../library2/alpha.wsz"));
    EXPECT_EQ(model->currentSkinID(), std::nullopt);
    TestSupport::runPending();
    EXPECT_EQ(reader->callCount(Requirement::skinAtPath), 0);

    // Inside, but not indexed: none after the look-up; a failing look-up likewise.
    model->apply(reader->records().at(0));
    // A file inside the folder keeps the current skin (2) while its look-up is stalled, and the
    // current skin becomes nullopt only when the answer finds no record.
    reader->gate(Requirement::skinAtPath).close();
    model->skinDidLoad(QStringLiteral("/skins/library/new.wsz"));
    TestSupport::runPending();
    EXPECT_EQ(model->currentSkinID(), 2);
    reader->gate(Requirement::skinAtPath).open();
    TestSupport::runPending();
    EXPECT_EQ(model->currentSkinID(), std::nullopt);
    model->apply(reader->records().at(0));
    // A failing look-up also clears the current skin.
    reader->fail(Requirement::skinAtPath, std::make_exception_ptr(Support::PlainError(QStringLiteral("x"))));
    model->skinDidLoad(QStringLiteral("/skins/library/a/alpha.wsz"));
    TestSupport::runPending();
    EXPECT_EQ(model->currentSkinID(), std::nullopt);

    // Without a folder: none at once.
    model->apply(reader->records().at(0));
    // Without a folder no path can be judged inside, so the current skin is cleared at once.
    folder.reset();
    model->skinDidLoad(QStringLiteral("/skins/library/a/alpha.wsz"));
    EXPECT_EQ(model->currentSkinID(), std::nullopt);
}

// The look-up for beta starts after Alpha was applied but before charlie was; its late answer is
// dropped because an apply came after it started, so charlie (3) stays current.
TEST_F(SkinBrowserModelFixture, AnApplyAfterTheLookUpStartedWins)
{
    reader->setRecords(actionRecords());
    makeModel();
    model->apply(reader->records().at(0)); // A: Alpha
    reader->gate(Requirement::skinAtPath).close();
    model->skinDidLoad(QStringLiteral("/skins/library/beta.wsz")); // B, older
    TestSupport::runPending();
    model->apply(reader->records().at(2)); // C: charlie
    reader->gate(Requirement::skinAtPath).open();
    TestSupport::runPending();
    EXPECT_EQ(model->currentSkinID(), 3);
}
