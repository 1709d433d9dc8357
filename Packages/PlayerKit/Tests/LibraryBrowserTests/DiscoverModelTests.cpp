/*
 * Tests DiscoverModel in two ways: with scripted loaders whose every call waits on a Completion
 * that the test settles, and with a fake backend and a manual clock for the timed refresh. The
 * fixture and the loader lambdas share one DiscoverScript. Each call is recorded in rowCalls or
 * itemCalls, the test resolves or rejects it, and TestSupport::runPending lets the model's
 * continuations apply the result. TearDown rejects every open call with CancelledError before
 * releasing the script, so no suspended loader outlives the test. The file also checks the
 * DiscoverRows helpers and how showAll is read from and written to a store.
 */
#include "LibraryBrowser/DiscoverModel.h"
#include "LibraryBrowser/DiscoverRows.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "Support/CancelledError.h"
#include "Support/Completion.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using LibraryBrowser::DiscoverModel;
using LibraryBrowser::DiscoverRows;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::RecommendationItem;
using MusicBackendKit::RecommendationRow;
using DiscoverOp = MusicBackendKitTestSupport::FakeMusicBackend::Operation;
using DiscoverRowsState = LibraryBrowser::LoadState<DiscoverModel::Rows>;
using DiscoverItemsState = LibraryBrowser::LoadState<DiscoverModel::Items>;

namespace {

using namespace std::chrono_literals;

// Builds a shelf row under the "p" part; an empty name falls back to the item ID. The tests
// address such a row as "p/" plus its item ID, so discoverRow("a", …) is looked up as "p/a".
RecommendationRow discoverRow(const QString& itemID, bool enabled, const QString& name = {})
{
    return RecommendationRow("p", itemID, name.isEmpty() ? itemID : name, std::nullopt, std::nullopt, enabled,
                             RecommendationRow::Kind::shelf, std::nullopt);
}

// A one-item list whose URI is "uri:" plus the name, so lists made from different names compare
// unequal and a test can tell which load's result was stored.
DiscoverModel::Items discoverItems(const QString& name)
{
    return {RecommendationItem::other("uri:" + name, std::nullopt, name, std::nullopt, std::nullopt)};
}

// Loaders whose every call waits until the test settles it; they ignore cancellation, like a
// source that finishes its request anyway, so late results really arrive.
struct DiscoverScript {
    // One entry per row-loader call, in call order; last() is the call made by the most recent
    // reloadRows.
    QList<Support::Completion<DiscoverModel::Rows>> rowCalls;
    // Each item-loader call is paired with the ID of the row it was made for, e.g. "p/a".
    QList<std::pair<QString, Support::Completion<DiscoverModel::Items>>> itemCalls;

    // Rejects the recorded calls with CancelledError when the script itself goes away, as a second
    // guard beside TearDown.
    ~DiscoverScript() { cancelAll(); }

    // Ends every call still open. A waiting loader's frame holds the script through its loader's
    // captures, so the script cannot end them by being released: the fixture ends them first.
    void cancelAll() const
    {
        for (const auto& call : rowCalls)
            call.reject(std::make_exception_ptr(Support::CancelledError()));
        for (const auto& call : itemCalls)
            call.second.reject(std::make_exception_ptr(Support::CancelledError()));
    }

    // The loader returns this task, which suspends until the test resolves or rejects the
    // completion. Because the loaders ignore their CancellationToken, DiscoverModel::cancel cannot
    // end it; only the test can.
    template <typename T>
    static QCoro::Task<T> waitFor(Support::Completion<T> completion)
    {
        auto waiting = completion.wait();
        co_return co_await std::move(waiting);
    }
};

class DiscoverModelTests : public testing::Test {
protected:
    // Drives the 1500 ms refresh delay; nothing fires until the test advances it.
    Support::ManualClock clock;
    Support::InMemoryDefaults defaults;
    // Shared so the loader lambdas can keep the script alive independently of the fixture's own
    // pointer.
    std::shared_ptr<DiscoverScript> script = std::make_shared<DiscoverScript>();

    // A null store means showAll is kept only in memory, as ShowAllIsReadFromAndWrittenToTheStore
    // checks with its unstored model.
    std::unique_ptr<DiscoverModel> scripted(Support::Defaults* store = nullptr)
    {
        // The lambdas capture this copy by value rather than this, so the script lives as long as
        // any loader or waiting frame that uses it.
        const auto s = script;
        return std::make_unique<DiscoverModel>(
            [s](Support::CancellationToken) {
                Support::Completion<DiscoverModel::Rows> call;
                s->rowCalls.append(call);
                return DiscoverScript::waitFor(call);
            },
            [s](RecommendationRow row, Support::CancellationToken) {
                Support::Completion<DiscoverModel::Items> call;
                s->itemCalls.append({row.id(), call});
                return DiscoverScript::waitFor(call);
            },
            store, 1500ms, clock);
    }

    // The order matters: open calls are rejected first, then the fixture drops its reference, then
    // runPending resumes the rejected waits so their frames finish inside the test.
    void TearDown() override
    {
        script->cancelAll();
        script.reset();
        TestSupport::runPending();
    }
};

} // namespace

// visible(rows, false) keeps only enabled rows in their order, here a and c; with true it returns
// all four. hiddenCount counts the disabled ones, here b and d, so 2; an empty list gives 0.
TEST(DiscoverRowsTests, VisibleKeepsDefaultRowsInOrderAndHiddenCountCountsTheOthers)
{
    const QList<RecommendationRow> rows = {discoverRow("a", true), discoverRow("b", false), discoverRow("c", true),
                                           discoverRow("d", false)};
    EXPECT_EQ(DiscoverRows::visible(rows, false), QList<RecommendationRow>({rows[0], rows[2]}));
    EXPECT_EQ(DiscoverRows::visible(rows, true), rows);
    EXPECT_EQ(DiscoverRows::hiddenCount(rows), 2);
    EXPECT_EQ(DiscoverRows::hiddenCount({}), 0);
}

// The rows state goes idle, loading, failed, then loaded. visibleRows, hiddenByDefaultCount and
// row stay empty or nullopt in every state except loaded.
TEST_F(DiscoverModelTests, DerivedRowsAreEmptyUntilTheRowsAreLoaded)
{
    auto model = scripted();
    const auto expectEmpty = [&](const char* when) {
        EXPECT_TRUE(model->visibleRows().isEmpty()) << when;
        EXPECT_EQ(model->hiddenByDefaultCount(), 0) << when;
        EXPECT_EQ(model->row("p/a"), std::nullopt) << when;
    };
    expectEmpty("idle");
    model->reloadRows();
    EXPECT_EQ(model->rows(), DiscoverRowsState::loading());
    expectEmpty("loading");
    // The failed state carries the error's message, "Server down".
    script->rowCalls.last().reject(std::make_exception_ptr(MusicBackendError::unreachable("Server down")));
    TestSupport::runPending();
    EXPECT_EQ(model->rows(), DiscoverRowsState::failed("Server down"));
    expectEmpty("failed");

    model->reloadRows();
    script->rowCalls.last().resolve({});
    TestSupport::runPending();
    EXPECT_EQ(model->rows(), DiscoverRowsState::loaded({}));
    EXPECT_TRUE(model->visibleRows().isEmpty());

    model->reloadRows();
    const RecommendationRow first = discoverRow("a", true, "First");
    // Two rows share item "a". row("p/a") returns the first one ("First"). Hidden count is 2, for
    // b and the disabled "Second". With showAll on, all three rows are visible, and the hidden
    // count does not change.
    script->rowCalls.last().resolve({first, discoverRow("b", false), discoverRow("a", false, "Second")});
    TestSupport::runPending();
    EXPECT_EQ(model->row("p/a"), first);
    EXPECT_EQ(model->row("p/unknown"), std::nullopt);
    EXPECT_EQ(model->visibleRows(), QList<RecommendationRow>({first}));
    EXPECT_EQ(model->hiddenByDefaultCount(), 2);
    model->setShowAll(true);
    EXPECT_EQ(model->visibleRows().size(), 3);
    EXPECT_EQ(model->hiddenByDefaultCount(), 2);

    // The selected ID survives reloadRows, but selectedRow resolves to nullopt while the rows are
    // loading again.
    model->setSelectedRowID(QStringLiteral("p/a"));
    EXPECT_EQ(model->selectedRow(), first);
    model->reloadRows();
    EXPECT_EQ(model->selectedRowID(), QStringLiteral("p/a"));
    EXPECT_EQ(model->selectedRow(), std::nullopt);
}

TEST_F(DiscoverModelTests, ShowAllIsReadFromAndWrittenToTheStore)
{
    {
        auto model = scripted(&defaults);
        EXPECT_FALSE(model->showAll());
        QSignalSpy writes(&defaults, &Support::Defaults::changed);
        // Setting the value it already has writes nothing, so the key stays absent.
        model->setShowAll(false);
        EXPECT_EQ(writes.count(), 0);
        EXPECT_FALSE(defaults.contains(DiscoverModel::showAllKey()));
        // The first real change writes once, under "discover.showAllRows".
        model->setShowAll(true);
        EXPECT_EQ(writes.count(), 1);
        EXPECT_EQ(defaults.boolValue(QStringLiteral("discover.showAllRows")).value(), true);
    }
    // A new model over the same store reads back true.
    EXPECT_TRUE(scripted(&defaults)->showAll());

    // A stored value that is not a bool, such as the string "yes", reads as false.
    defaults.set(DiscoverModel::showAllKey(), QStringLiteral("yes"));
    EXPECT_FALSE(scripted(&defaults)->showAll());

    // Without a store, the setting still holds in memory.
    auto unstored = scripted();
    unstored->setShowAll(true);
    EXPECT_TRUE(unstored->showAll());
}

// Two refreshes of one row, and the second settles first. The first one's late result ("first") is
// dropped, so the state keeps "second".
TEST_F(DiscoverModelTests, OnlyTheLatestRefreshOfARowIsStored)
{
    auto model = scripted();
    const RecommendationRow row = discoverRow("a", true);
    model->refresh(row);
    model->refresh(row);
    ASSERT_EQ(script->itemCalls.size(), 2);
    script->itemCalls[1].second.resolve(discoverItems("second"));
    TestSupport::runPending();
    script->itemCalls[0].second.resolve(discoverItems("first"));
    TestSupport::runPending();
    EXPECT_EQ(model->state("p/a"), DiscoverItemsState::loaded(discoverItems("second")));
}

// Covers when a load shows loading and when it keeps the current value. After a failure,
// loadItemsIfNeeded shows loading and makes a call. Once items are loaded it makes no call, which
// keeps the count at 2. A refresh of loaded items keeps showing them while it runs, and a failing
// refresh then replaces them with failed.
TEST_F(DiscoverModelTests, RefreshShowsLoadingOnlyForItemsNotLoaded)
{
    auto model = scripted();
    const RecommendationRow row = discoverRow("a", true);
    EXPECT_EQ(model->state("p/a"), DiscoverItemsState::idle());
    model->refresh(row);
    script->itemCalls.last().second.reject(std::make_exception_ptr(MusicBackendError::backend("Broken")));
    TestSupport::runPending();
    EXPECT_EQ(model->state("p/a"), DiscoverItemsState::failed("Broken"));

    model->loadItemsIfNeeded(row);
    EXPECT_EQ(model->state("p/a"), DiscoverItemsState::loading());
    script->itemCalls.last().second.resolve(discoverItems("one"));
    TestSupport::runPending();
    model->loadItemsIfNeeded(row);
    EXPECT_EQ(script->itemCalls.size(), 2) << "loaded items are not loaded again when needed";

    model->refresh(row);
    EXPECT_EQ(model->state("p/a"), DiscoverItemsState::loaded(discoverItems("one")));
    script->itemCalls.last().second.reject(std::make_exception_ptr(MusicBackendError::backend("Gone")));
    TestSupport::runPending();
    EXPECT_EQ(model->state("p/a"), DiscoverItemsState::failed("Gone"));
}

// cancel returns the rows and the still-loading row a to idle. Row b keeps its loaded "kept" items
// even though its refresh was pending. Results that arrive afterwards change none of the three
// states.
TEST_F(DiscoverModelTests, CancelTurnsLoadsIdleAndDropsTheirLateResults)
{
    auto model = scripted();
    const RecommendationRow fresh = discoverRow("a", true);
    const RecommendationRow refreshed = discoverRow("b", true);
    model->refresh(refreshed);
    script->itemCalls.last().second.resolve(discoverItems("kept"));
    TestSupport::runPending();

    model->reloadRows();
    model->refresh(fresh);
    model->refresh(refreshed);
    model->cancel();
    EXPECT_EQ(model->rows(), DiscoverRowsState::idle());
    EXPECT_EQ(model->state("p/a"), DiscoverItemsState::idle());
    EXPECT_EQ(model->state("p/b"), DiscoverItemsState::loaded(discoverItems("kept")));

    script->rowCalls.last().resolve({fresh});
    for (const auto& call : script->itemCalls)
        call.second.resolve(discoverItems("late"));
    TestSupport::runPending();
    EXPECT_EQ(model->rows(), DiscoverRowsState::idle());
    EXPECT_EQ(model->state("p/a"), DiscoverItemsState::idle());
    EXPECT_EQ(model->state("p/b"), DiscoverItemsState::loaded(discoverItems("kept")));
}

// Uses the fake backend. The three-argument constructor gives a 1500 ms refresh delay. With no
// items loaded, a scheduled refresh calls nothing. Afterwards a and b are loaded and c has failed.
// Calls at 0, 500 and 1000 ms push the run to 1000 + 1500 = 2500 ms. After 500 + 500 + 1499 = 2499
// ms nothing has run; one more millisecond runs it once, for the loaded rows a and b in row order
// only. The disabled b is included and the failed c is not.
TEST_F(DiscoverModelTests, ScheduledRefreshRunsOnceAfterTheLastCallForLoadedRowsOnly)
{
    const auto fake = std::make_shared<MusicBackendKitTestSupport::FakeMusicBackend>(
        "fake", "Fake", MusicBackendKit::BackendCapabilities::recommendations);
    const RecommendationRow a = discoverRow("a", true);
    const RecommendationRow b = discoverRow("b", false);
    const RecommendationRow c = discoverRow("c", true);
    fake->library.recommendationRows = {a, b, c};
    fake->library.recommendationItems["p/a"] = discoverItems("A");
    fake->library.recommendationItems["p/b"] = discoverItems("B");
    DiscoverModel model(fake, defaults, clock);
    EXPECT_EQ(model.refreshDelay(), 1500ms);

    model.loadRowsIfNeeded();
    TestSupport::runPending();
    ASSERT_EQ(model.rows(), DiscoverRowsState::loaded({a, b, c}));
    model.scheduleRefresh();
    clock.advance(2s);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(DiscoverOp::recommendationItems), 0) << "nothing loaded, nothing refreshed";

    model.refresh(a);
    model.refresh(b);
    // Fails only c's first item load, so c ends in the failed state.
    fake->fail(DiscoverOp::recommendationItems, MusicBackendError::backend("No"), MusicBackendKitTestSupport::FakeMusicBackend::Times::once, "p/c");
    model.refresh(c);
    TestSupport::runPending();
    ASSERT_EQ(model.state("p/c").kind, DiscoverItemsState::Kind::failed);
    const qsizetype before = fake->callCount(DiscoverOp::recommendationItems);

    model.scheduleRefresh();
    clock.advance(500ms);
    model.scheduleRefresh();
    clock.advance(500ms);
    model.scheduleRefresh();
    clock.advance(1499ms);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(DiscoverOp::recommendationItems), before);
    clock.advance(1ms);
    TestSupport::runPending();
    const auto calls = fake->callsOf(DiscoverOp::recommendationItems).mid(before);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].arguments, QStringList{"p/a"});
    EXPECT_EQ(calls[1].arguments, QStringList{"p/b"});
}
