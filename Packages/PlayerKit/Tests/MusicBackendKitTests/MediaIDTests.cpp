/*
 * Checks the JSON and text forms of media identifiers. MediaKind reads only its five exact
 * lowercase words. MediaID is written as an object with exactly kind and rawValue, and is read
 * back only from such an object, while its description joins kind and value with a colon. Equality
 * and hashing take the kind into account. ArtworkRef and OutputDevice::ID travel as bare JSON
 * strings rather than objects.
 */
#include "MusicBackendKit/ArtworkRef.h"
#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/MediaKind.h"
#include "MusicBackendKit/OutputDevice.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include <gtest/gtest.h>

using namespace MusicBackendKit;

namespace {

// Wraps the value's object form in a document; a non-object value turns into an empty object here,
// so the comparisons only mean something for objects.
QByteArray compact(const QJsonValue& value)
{
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// Invalid JSON or a non-object top level gives an empty object, which fromJson is expected to
// reject.
QJsonValue parse(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(MediaKindTest, ReadsOnlyTheExactKindWords)
{
    EXPECT_EQ(MediaKind::fromRawValue("radio"), MediaKind(MediaKind::radio));
    EXPECT_EQ(MediaKind::fromRawValue("Album"), std::nullopt);
    EXPECT_EQ(MediaKind::fromRawValue("artists"), std::nullopt);
    EXPECT_EQ(MediaKind::fromRawValue(""), std::nullopt);
    // allCases order is part of the contract: the words must come out artist, album, track,
    // playlist, radio.
    QStringList words;
    for (MediaKind kind : MediaKind::allCases())
        words << kind.rawValue();
    EXPECT_EQ(words, QStringList({"artist", "album", "track", "playlist", "radio"}));
}

TEST(MediaIDTest, IsWrittenAsExactlyKindAndRawValue)
{
    const MediaID id(MediaKind::album, "42");
    EXPECT_EQ(compact(id.toJson()), R"({"kind":"album","rawValue":"42"})");
    EXPECT_EQ(MediaID::fromJson(id.toJson()), id);
}

TEST(MediaIDTest, ReadingAcceptsOnlyWellFormedObjects)
{
    struct Case {
        const char* name;
        const char* json;
        std::optional<MediaID> expected;
    };
    const Case cases[] = {
        {"plain", R"({"kind":"track","rawValue":"a:b"})", MediaID(MediaKind::track, "a:b")},
        {"extra member ignored", R"({"kind":"radio","rawValue":"","x":1})",
         MediaID(MediaKind::radio, "")},
        {"capitalised kind", R"({"kind":"Album","rawValue":"42"})", std::nullopt},
        {"plural kind", R"({"kind":"artists","rawValue":"42"})", std::nullopt},
        {"missing rawValue", R"({"kind":"album"})", std::nullopt},
        {"missing kind", R"({"rawValue":"42"})", std::nullopt},
        {"numeric rawValue", R"({"kind":"album","rawValue":42})", std::nullopt},
        {"numeric kind", R"({"kind":1,"rawValue":"42"})", std::nullopt},
        {"null rawValue", R"({"kind":"album","rawValue":null})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaID::fromJson(parse(c.json)), c.expected) << c.name;
    // A string in the description form is not accepted as JSON input, even though description
    // produces exactly this text.
    EXPECT_EQ(MediaID::fromJson(QJsonValue("album:42")), std::nullopt);
}

TEST(MediaIDTest, DescriptionEscapesNothing)
{
    // Colons inside rawValue are written as they are, with nothing escaped.
    EXPECT_EQ(MediaID(MediaKind::track, "a:b").description(), "track:a:b");
    EXPECT_EQ(MediaID(MediaKind::album, "42").description(), "album:42");
}

TEST(MediaIDTest, SameRawValueUnderTwoKindsNamesTwoItems)
{
    const MediaID artist(MediaKind::artist, "7");
    const MediaID album(MediaKind::album, "7");
    EXPECT_NE(artist, album);
    // Both IDs land in the set because hashing and equality include the kind, not just the raw
    // value.
    const QSet<MediaID> set{artist, album};
    EXPECT_EQ(set.size(), 2);
}

TEST(BareStringFormsTest, ArtworkRefAndOutputIDAreBareStrings)
{
    EXPECT_EQ(ArtworkRef("cover/1").toJson(), QJsonValue("cover/1"));
    // An empty string is a valid reference; only non-string JSON, such as an object or a number,
    // is refused.
    EXPECT_EQ(ArtworkRef::fromJson(QJsonValue("")), ArtworkRef(""));
    EXPECT_EQ(ArtworkRef::fromJson(parse(R"({"rawValue":"x"})")), std::nullopt);
    EXPECT_EQ(ArtworkRef::fromJson(QJsonValue(3)), std::nullopt);

    EXPECT_EQ(OutputDevice::ID("player-1").toJson(), QJsonValue("player-1"));
    EXPECT_EQ(OutputDevice::ID::fromJson(QJsonValue("")), OutputDevice::ID(""));
    EXPECT_EQ(OutputDevice::ID::fromJson(parse(R"({"rawValue":"x"})")), std::nullopt);
}
