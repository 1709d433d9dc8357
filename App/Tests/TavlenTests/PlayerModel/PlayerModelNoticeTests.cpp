// The transient notice on the manual clock: replacement, expiry from its own instant, and timers
// that never clear a newer notice.
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using AudioCore::StatusNotice;
using Tavlen::PlayerModel;
using TavlenTestSupport::PlayerModelFixture;

TEST(PlayerModelNoticeTest, ANewerNoticeReplacesAndOutlivesTheOlder)
{
    PlayerModelFixture f;
    const StatusNotice a{QStringLiteral("A"), std::nullopt, f.clock().now()};
    f.model->post(a);
    f.clock().advance(1s);
    const StatusNotice b{QStringLiteral("B"), QStringLiteral("detail"), f.clock().now()};

    f.model->post(b);
    EXPECT_EQ(f.model->notice(), b);

    f.clock().advance(2990ms);  // T + 3.99
    TestSupport::runPending();
    EXPECT_EQ(f.model->notice(), b);

    f.clock().advance(10ms);  // T + 4
    TestSupport::runPending();
    EXPECT_EQ(f.model->notice(), std::nullopt);
}

// A's timer comes due at T+3, while B, stamped at T+2, has been shown for only 1 s. The stale
// timer must leave B in place.
TEST(PlayerModelNoticeTest, AnOlderTimerNeverClearsANewerNotice)
{
    PlayerModelFixture f;
    const StatusNotice a{QStringLiteral("A"), std::nullopt, f.clock().now()};
    f.model->post(a);
    f.clock().advance(2s);
    const StatusNotice b{QStringLiteral("B"), std::nullopt, f.clock().now()};
    f.model->post(b);

    f.clock().advance(1s);  // A's 3 s are over
    TestSupport::runPending();
    EXPECT_EQ(f.model->notice(), b);
}

// Posting an equal notice emits no noticeChanged and leaves just one pending sleep. Expiry still
// counts from A's stamp at T: after 1 s and then 2 s it clears at T+3, with the single change
// being the clear.
TEST(PlayerModelNoticeTest, RepostingTheShownNoticeNotifiesNobodyAndRestartsItsTimer)
{
    PlayerModelFixture f;
    const StatusNotice a{QStringLiteral("A"), std::nullopt, f.clock().now()};
    f.model->post(a);
    QSignalSpy changes(f.model.get(), &PlayerModel::noticeChanged);

    f.clock().advance(1s);
    f.model->post(a);
    TestSupport::runPending();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(f.clock().pendingSleepCount(), 1);

    f.clock().advance(2s);  // counted from its own instant, not from the re-post
    TestSupport::runPending();
    EXPECT_EQ(f.model->notice(), std::nullopt);
    EXPECT_EQ(changes.count(), 1);
}

// A notice stamped 5 s before it is posted is past its 3 s already. It is still shown at once,
// then cleared by the next run of pending work.
TEST(PlayerModelNoticeTest, ANoticeAlreadyExpiredClearsOnTheNextTurn)
{
    PlayerModelFixture f;
    const StatusNotice old{QStringLiteral("Old"), std::nullopt, f.clock().now()};
    f.clock().advance(5s);

    f.model->post(old);
    EXPECT_EQ(f.model->notice(), old);
    TestSupport::runPending();
    EXPECT_EQ(f.model->notice(), std::nullopt);
}
