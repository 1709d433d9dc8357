// Equality and hashing of the records cover every field, optionals included (absent is not any
// value), and payload cases compare their payloads.
#include "MusicBackendKit/LibraryTrack.h"
#include "MusicBackendKit/OutputActivity.h"
#include "MusicBackendKit/OutputDevice.h"
#include "MusicBackendKit/QueueEdit.h"
#include "MusicBackendKit/RecommendationItem.h"
#include "MusicBackendKit/RemoteQueueSnapshot.h"
#include "MusicBackendKit/TransportCommand.h"

#include <gtest/gtest.h>

using namespace MusicBackendKit;

namespace {

// One row of a comparison table: the label printed on failure, whether == held, and whether the
// two hashes matched.
struct Comparison {
    const char* name;
    bool equal;
    bool equalHashes;
};

template <typename T>
Comparison compare(const char* name, const T& a, const T& b)
{
    // Both hashes use seed 0, so equal values must produce the same number.
    return {name, a == b, qHash(a, 0) == qHash(b, 0)};
}

LibraryTrack track()
{
    // A base track with most optional fields left absent; each test changes one field of a copy.
    return LibraryTrack(MediaID(MediaKind::track, "t1"), "Song", std::nullopt, "Artist",
                        std::nullopt, std::nullopt, 1, std::nullopt, 180.0, std::nullopt,
                        std::nullopt, std::nullopt, std::nullopt);
}

RemoteQueueItem queueItem(const QString& id, bool available = true)
{
    // A queue item with a fixed title, where only the id and the availability vary.
    return RemoteQueueItem(id, 0, "Title", std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, available);
}

RemoteQueueSnapshot snapshot(bool secondAvailable)
{
    // A two-item snapshot in which the second item's availability is the only variable.
    return RemoteQueueSnapshot(OutputDevice::ID("p"),
                               {queueItem("a"), queueItem("b", secondAvailable)}, 0,
                               std::nullopt, true);
}

OutputActivity activity(std::optional<double> updatedAt)
{
    return OutputActivity(OutputDevice::ID("p"), "Kitchen", NowPlaying::State::playing,
                          std::nullopt, updatedAt);
}

} // namespace

// Each pair differs in one field, or in which case carries the same payload, and must compare
// unequal. Hashes are not checked here because different values may share a hash.
TEST(EqualityTest, DifferingValuesAreUnequal)
{
    LibraryTrack favourite = track();
    favourite.isFavorite = true;
    LibraryTrack positioned = track();
    positioned.playlistPosition = 1;
    LibraryTrack favouriteTrackRecord = track();
    // Set explicitly to false rather than left absent, so the recommendation row shows that a
    // wrapped track compares its own fields and that false differs from absent.
    favouriteTrackRecord.isFavorite = false;
    const OutputDevice kitchen(OutputDevice::ID("p"), "Kitchen", OutputDevice::Kind::remote, true,
                               false, std::nullopt);
    OutputDevice renamed = kitchen;
    renamed.name = "Hall";
    OutputDevice ungroupable = kitchen;
    // An empty set, compared against kitchen's absent one: empty must not equal absent.
    ungroupable.groupableWith = QSet<OutputDevice::ID>();

    const Comparison rows[] = {
        compare("track isFavorite true vs absent", track(), favourite),
        compare("track playlistPosition set vs absent", track(), positioned),
        compare("snapshot item isAvailable", snapshot(true), snapshot(false)),
        compare("move -1 vs +1", QueueEdit::move("a", -1), QueueEdit::move("a", 1)),
        compare("remove reordered", QueueEdit::remove({queueItem("a"), queueItem("b")}),
                QueueEdit::remove({queueItem("b"), queueItem("a")})),
        compare("activity updatedAt absent vs 0", activity(std::nullopt), activity(0.0)),
        compare("activity updatedAt 1 vs 2", activity(1.0), activity(2.0)),
        compare("setVolume(0) vs setBalance(0)", TransportCommand::setVolume(0),
                TransportCommand::setBalance(0)),
        compare("setShuffle vs setRepeat", TransportCommand::setShuffle(true),
                TransportCommand::setRepeat(true)),
        compare("output name", kitchen, renamed),
        compare("groupableWith absent vs empty", kitchen, ungroupable),
        compare("recommendation record favourite", RecommendationItem::track(track()),
                RecommendationItem::track(favouriteTrackRecord)),
    };
    for (const Comparison& row : rows)
        EXPECT_FALSE(row.equal) << row.name;
}

TEST(EqualityTest, SeekComparesNumericallyAndHashesNegativeZeroAsZero)
{
    // 0.0 and -0.0 are equal as numbers but differ in their bits, so the hash must treat them
    // alike for equal values to hash equally.
    const Comparison rows[] = {
        compare("seek 0 vs -0", TransportCommand::seek(0.0), TransportCommand::seek(-0.0)),
        compare("volume 0 vs -0", TransportCommand::setVolume(0.0f),
                TransportCommand::setVolume(-0.0f)),
        compare("copies", snapshot(true), snapshot(true)),
    };
    for (const Comparison& row : rows) {
        EXPECT_TRUE(row.equal) << row.name;
        EXPECT_TRUE(row.equalHashes) << row.name;
    }
}
