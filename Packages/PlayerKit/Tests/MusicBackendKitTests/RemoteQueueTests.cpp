/*
 * Checks two small value types: a remote queue snapshot, whose total falls back to the item count
 * when none is given and whose empty() equals a hand-built complete snapshot with a zero total,
 * and the buffered queue-edit error's text and kind.
 */
#include "MusicBackendKit/QueueEditError.h"
#include "MusicBackendKit/RemoteQueueSnapshot.h"

#include <gtest/gtest.h>

using namespace MusicBackendKit;

TEST(RemoteQueueSnapshotTest, TotalDefaultsToTheItemCount)
{
    const OutputDevice::ID output("p");
    QList<RemoteQueueItem> three;
    for (int i = 0; i < 3; ++i)
        three.append(RemoteQueueItem(QString::number(i), i, "T", std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt, true));
    EXPECT_EQ(RemoteQueueSnapshot(output, three, 0, std::nullopt, true).total, 3);
    // An explicit total wins over the item count: only three items are present, yet the total is
    // 40, and this snapshot is marked incomplete.
    EXPECT_EQ(RemoteQueueSnapshot(output, three, 0, 40, false).total, 40);

    RemoteQueueSnapshot handBuilt;
    handBuilt.output = output;
    handBuilt.total = 0;
    handBuilt.isComplete = true;
    EXPECT_EQ(RemoteQueueSnapshot::empty(output), handBuilt);
}

TEST(QueueEditErrorTest, BufferedReadsTrackAlreadyBuffered)
{
    EXPECT_EQ(QueueEditError::buffered().description(), "Track already buffered");
    EXPECT_EQ(QueueEditError::buffered().kind(), QueueEditError::Kind::buffered);
}
