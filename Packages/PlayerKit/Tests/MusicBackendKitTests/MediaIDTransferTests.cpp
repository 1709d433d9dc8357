/*
 * Checks the payload for a list of media IDs. toJson writes an object whose ids array keeps order
 * and duplicates, and fromJson accepts only that exact shape, returning nothing if any part is
 * wrong. writeTo and readFrom carry the bytes in QMimeData under the type's own MIME format.
 */
#include "MusicBackendKit/MediaIDTransfer.h"

#include <QMimeData>

#include <gtest/gtest.h>

using namespace MusicBackendKit;

TEST(MediaIDTransferTest, RoundTripKeepsOrderAndDuplicates)
{
    const MediaIDTransfer empty;
    EXPECT_EQ(empty.toJson(), R"({"ids":[]})");
    EXPECT_EQ(MediaIDTransfer::fromJson(R"({"ids":[]})"), empty);

    const MediaID a(MediaKind::track, "a");
    const MediaID b(MediaKind::album, "b");
    const MediaIDTransfer transfer{{b, a, b}};
    EXPECT_EQ(transfer.toJson(),
              R"({"ids":[{"kind":"album","rawValue":"b"},{"kind":"track","rawValue":"a"},)"
              R"({"kind":"album","rawValue":"b"}]})");
    EXPECT_EQ(MediaIDTransfer::fromJson(transfer.toJson()), transfer);
}

TEST(MediaIDTransferTest, MalformedPayloadsReadAsNothing)
{
    // Each payload fails as a whole: one bad entry rejects the entire list rather than just
    // dropping that entry, and truncated, empty or non-JSON bytes read the same as a wrong shape.
    const char* payloads[] = {
        R"({"ids":[{"kind":"track","rawValue":"a"},{"kind":"song","rawValue":"b"}]})",
        R"({"ids":[{"kind":"track","rawValue":"a"},7]})",
        R"({"ids":{"kind":"track","rawValue":"a"}})",
        R"({"other":[]})",
        R"([{"kind":"track","rawValue":"a"}])",
        R"({"ids":[)",
        "",
        "\xff\xfe garbage",
    };
    for (const char* payload : payloads)
        EXPECT_EQ(MediaIDTransfer::fromJson(payload), std::nullopt) << payload;
}

TEST(MediaIDTransferTest, TravelsInMimeDataUnderItsOwnType)
{
    EXPECT_EQ(MediaIDTransfer::mimeType(), "application/x-co.quorbel.tavlen.media-id");
    const MediaIDTransfer transfer{{MediaID(MediaKind::playlist, "p")}};
    QMimeData data;
    transfer.writeTo(data);
    EXPECT_TRUE(data.hasFormat("application/x-co.quorbel.tavlen.media-id"));
    EXPECT_EQ(MediaIDTransfer::readFrom(data), transfer);

    // Identical JSON placed as plain text is ignored, because readFrom only looks at the
    // transfer's own format.
    QMimeData text;
    text.setText(QString::fromUtf8(transfer.toJson()));
    EXPECT_EQ(MediaIDTransfer::readFrom(text), std::nullopt);
}
