// The delayed search, the status filter and the derived values, on the manual clock.
#include "SkinBrowserModelFixture.h"

#include <QSignalSpy>

using SkinBrowser::SkinBrowserPhase;
using SkinBrowser::SkinStatusFilter;
using SkinLibrary::SkinStatus;
using namespace std::chrono_literals;

TEST_F(SkinBrowserModelFixture, OneLetterSchedulesNothingTheSecondReloadsAfterTheDelay)
{
    showLoaded(5);
    reader->clearCalls();
    // One letter is below the two-cluster minimum, so the query text stays empty, the same as the
    // loaded one, and no wait is scheduled.
    model->setSearchText(QStringLiteral("S"));
    EXPECT_EQ(clock.pendingSleepCount(), 0);
    model->setSearchText(QStringLiteral("Sk"));
    EXPECT_EQ(clock.pendingSleepCount(), 1);
    // At 149 ms the 150 ms delay has not passed. At 150 ms one search runs with "Sk".
    clock.advance(149ms);
    TestSupport::runPending();
    EXPECT_EQ(reader->callCount(Requirement::skinsMatching), 0);
    clock.advance(1ms);
    TestSupport::runPending();
    ASSERT_EQ(reader->callCount(Requirement::skinsMatching), 1);
    EXPECT_EQ(reader->calls(Requirement::skinsMatching).at(0).query.text, QStringLiteral("Sk"));

    // A trailing space once that search has loaded asks nothing.
    reader->clearCalls();
    // The trailing space trims to "Sk", equal to the loaded query, so nothing is scheduled.
    model->setSearchText(QStringLiteral("Sk "));
    EXPECT_EQ(clock.pendingSleepCount(), 0);
    clock.advance(1s);
    TestSupport::runPending();
    EXPECT_EQ(reader->callCount(Requirement::skinsMatching), 0);
}

TEST_F(SkinBrowserModelFixture, LettersTypedWithinTheDelayRunOneSearch)
{
    showLoaded(5);
    reader->clearCalls();
    // Each change within the delay restarts the wait. The last change comes at 200 ms, so the
    // single search with "Skin" fires at 350 ms.
    model->setSearchText(QStringLiteral("Sk"));
    clock.advance(100ms);
    model->setSearchText(QStringLiteral("Ski"));
    clock.advance(100ms);
    model->setSearchText(QStringLiteral("Skin"));
    clock.advance(149ms);
    TestSupport::runPending();
    EXPECT_EQ(reader->callCount(Requirement::skinsMatching), 0);
    clock.advance(1ms);
    TestSupport::runPending();
    ASSERT_EQ(reader->callCount(Requirement::skinsMatching), 1);
    EXPECT_EQ(reader->calls(Requirement::skinsMatching).at(0).query.text, QStringLiteral("Skin"));
    EXPECT_EQ(model->phase(), SkinBrowserPhase::loaded());
}

TEST_F(SkinBrowserModelFixture, SearchNowReloadsOnlyAnActiveGrid)
{
    reader->setRecords(numberedRecords(5));
    makeModel();
    // searchNow does nothing before the grid has appeared, not even asking the provider.
    model->searchNow();
    TestSupport::runPending();
    EXPECT_EQ(reader->callCount(Requirement::skinsMatching), 0);
    EXPECT_EQ(provider->calls(), 0);

    provider->reader = nullptr;
    model->appeared();
    TestSupport::runPending();
    ASSERT_EQ(model->phase(), SkinBrowserPhase::needsFolder());
    // In needsFolder, searchNow does not ask the provider again: the count stays at the one call
    // from appeared().
    model->searchNow();
    TestSupport::runPending();
    EXPECT_EQ(provider->calls(), 1);

    provider->reader = reader;
    model->appeared();
    TestSupport::runPending();
    ASSERT_EQ(model->phase(), SkinBrowserPhase::loaded());
    reader->clearCalls();
    model->searchNow();
    TestSupport::runPending();
    ASSERT_EQ(reader->callCount(Requirement::skinsMatching), 1);
    // On a loaded grid, searchNow sends exactly the model's current query.
    EXPECT_EQ(reader->calls(Requirement::skinsMatching).at(0).query, model->query());
}

TEST_F(SkinBrowserModelFixture, SearchNowCancelsThePendingSearch)
{
    showLoaded(5);
    model->setSearchText(QStringLiteral("Skin 0"));
    reader->clearCalls();
    // searchNow runs the typed search at once and cancels the waiting one, so after a full second
    // there is still one request.
    model->searchNow();
    clock.advance(1s);
    TestSupport::runPending();
    EXPECT_EQ(reader->callCount(Requirement::skinsMatching), 1);
}

TEST_F(SkinBrowserModelFixture, ClearSearchRunsTheEmptySearchAfterTheDelay)
{
    showLoaded(5);
    model->setSearchText(QStringLiteral("Skin 02"));
    clock.advance(150ms);
    TestSupport::runPending();
    ASSERT_EQ(ids(model->items()), QList<qint64>{2});
    // Clearing also waits the delay; after 150 ms the unfiltered first page (ids 1–3) returns.
    model->clearSearch();
    EXPECT_EQ(model->searchText(), QString());
    clock.advance(150ms);
    TestSupport::runPending();
    EXPECT_EQ(ids(model->items()), (QList<qint64>{1, 2, 3}));
}

TEST_F(SkinBrowserModelFixture, AFilterChangeReloadsAtOnce)
{
    auto records = numberedRecords(4);
    // Records 2 and 4 become partial, so the partial filter must list exactly those ids.
    records[1].status = SkinStatus::partial;
    records[3].status = SkinStatus::partial;
    reader->setRecords(records);
    makeModel();
    model->appeared();
    TestSupport::runPending();
    reader->clearCalls();
    QSignalSpy filtered(model.get(), &SkinBrowser::SkinBrowserModel::isFilteredChanged);
    model->setFilter(SkinStatusFilter::partial); // no delay: the fake answers within the call
    EXPECT_EQ(model->phase(), SkinBrowserPhase::loaded());
    ASSERT_EQ(reader->callCount(Requirement::skinsMatching), 1);
    EXPECT_EQ(reader->calls(Requirement::skinsMatching).at(0).query.statuses, QSet<SkinStatus>{SkinStatus::partial});
    EXPECT_EQ(ids(model->items()), (QList<qint64>{2, 4}));
    EXPECT_EQ(filtered.size(), 1);

    // Setting the same filter again asks nothing.
    model->setFilter(SkinStatusFilter::partial);
    TestSupport::runPending();
    EXPECT_EQ(reader->callCount(Requirement::skinsMatching), 1);
}

TEST_F(SkinBrowserModelFixture, SearchTextIsFilteredFromTwoGraphemeClusters)
{
    makeModel();
    QSignalSpy filtered(model.get(), &SkinBrowser::SkinBrowserModel::isFilteredChanged);
    // " a " trims to one letter, so the search is not filtered and the query text stays empty.
    model->setSearchText(QStringLiteral(" a "));
    EXPECT_FALSE(model->isFiltered());
    EXPECT_EQ(model->query().text, QString());
    // Three code units form one grapheme cluster, which is still below the two-cluster minimum.
    model->setSearchText(QStringLiteral("e\u0301\u0301")); // one letter, two combining marks
    EXPECT_FALSE(model->isFiltered());
    EXPECT_EQ(model->query().text, QString());
    model->setSearchText(QStringLiteral("\t\n  "));
    EXPECT_FALSE(model->isFiltered());
    // None of the three inputs changed isFiltered, so the signal never fired.
    EXPECT_EQ(filtered.size(), 0);
    model->setSearchText(QStringLiteral(" ab\n"));
    EXPECT_TRUE(model->isFiltered());
    EXPECT_EQ(model->query().text, QStringLiteral("ab"));
    // The query takes the page size as its limit and starts at offset 0.
    EXPECT_EQ(model->query().limit, 3);
    EXPECT_EQ(model->query().offset, 0);
    EXPECT_EQ(filtered.size(), 1);
    model->setSearchText(QString());
    model->setFilter(SkinStatusFilter::failed);
    EXPECT_TRUE(model->isFiltered());
    // Clearing the text unfilters the search (second signal), and the failed filter filters it
    // again (third signal).
    EXPECT_EQ(filtered.size(), 3);
}

TEST_F(SkinBrowserModelFixture, CanNavigateFollowsLoadableCounts)
{
    struct NavigateCase {
        QList<SkinStatus> statuses;
        bool expected;
    };
    // Navigation needs at least one ok or partial skin in the counts. All failed or none gives
    // false.
    const QList<NavigateCase> cases{
        {{SkinStatus::partial, SkinStatus::partial, SkinStatus::partial}, true},
        {{SkinStatus::failed, SkinStatus::failed}, false},
        {{SkinStatus::ok}, true},
        {{}, false},
    };
    makeModel();
    QSignalSpy changed(model.get(), &SkinBrowser::SkinBrowserModel::canNavigateChanged);
    for (const NavigateCase& c : cases) {
        QList<SkinLibrary::SkinRecord> records;
        for (qsizetype i = 0; i < c.statuses.size(); ++i)
            records.append(SkinBrowserTestSupport::FakeSkinIndexReading::record(i + 1, QStringLiteral("S%1").arg(i),
                                                                                c.statuses.at(i)));
        reader->setRecords(records);
        // On a never-shown grid, an index change refreshes only counts, which is what canNavigate
        // reads.
        model->indexDidChange();
        TestSupport::runPending();
        EXPECT_EQ(model->canNavigate(), c.expected) << c.statuses.size();
    }
    // The value starts false and each case flips it, so four signals show it fires only on a real
    // change.
    EXPECT_EQ(changed.size(), 4); // true, false, true, false
}
