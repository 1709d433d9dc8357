/*
 * Checks how artist names become grouping keys and display texts, and how ArtistGrouper merges
 * library artists whose keys match. ArtistName::key folds different spellings of one name
 * together, and ArtistName::display tidies a name for showing. ArtistGrouper uses the key as each
 * group's id, so the grouper tests below depend on the key rules tested first.
 */
#include "MusicBackendKit/ArtistGrouper.h"
#include "MusicBackendKit/ArtistName.h"

#include <gtest/gtest.h>

using namespace MusicBackendKit;

// Keys are lowercased and folded to compatibility characters. A whole-word "and" in any case
// becomes a spaced "&", with tabs and newlines counting as spaces. Runs of white space collapse
// and trailing semicolons drop. "Randy Andy" is left alone because only a whole word "and" is
// replaced.
TEST(ArtistNameTest, KeysMergeSpellingsOfOneName)
{
    struct Case {
        QString name;
        QString key;
    };
    const Case cases[] = {
        {"Simon & Garfunkel", "simon & garfunkel"},
        {"simon and garfunkel", "simon & garfunkel"},
        {"Simon&Garfunkel", "simon & garfunkel"},
        {"SIMON  AND  GARFUNKEL ;", "simon & garfunkel"},
        {"Rock&Roll", "rock & roll"},
        {"rock AnD roll", "rock & roll"},
        {"Randy Andy", "randy andy"},
        {"Beyoncé", "beyoncé"},
        {"The Beatles", "the beatles"},
        {QString::fromUtf8("\uFF21\uFF22\uFF22\uFF21"), "abba"},  // full-width ＡＢＢＡ
        {QString::fromUtf8("\u210C"), "h"},                        // ℌ, a compatibility letter
        {"  \t\n ", ""},
        {";;", ""},
        {"Tab\tand\nline", "tab & line"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArtistName::key(c.name), c.key) << c.name.toStdString();
    // Accents and a leading article are kept, so each of these pairs stays as two separate
    // artists.
    EXPECT_NE(ArtistName::key("Beyoncé"), ArtistName::key("Beyonce"));
    EXPECT_NE(ArtistName::key("The Beatles"), ArtistName::key("Beatles"));
}

TEST(ArtistNameTest, DisplayCleansWhiteSpaceAndTrailingSemicolons)
{
    struct Case {
        QString name;
        QString display;
    };
    // Trailing semicolons go together with the white space around them, and a no-break space
    // becomes a plain space. An inner semicolon, as in "AC;DC", stays. A name left empty falls
    // back to ArtistName::unknown().
    const Case cases[] = {
        {"  Simon   Garfunkel ; ;", "Simon Garfunkel"},
        {"Beyoncé\u00A0Knowles", "Beyoncé Knowles"},
        {"AC;DC", "AC;DC"},
        {"   ", "Unknown Artist"},
        {";;", "Unknown Artist"},
        {"", "Unknown Artist"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArtistName::display(c.name), c.display) << c.name.toStdString();
    EXPECT_EQ(ArtistName::unknown(), "Unknown Artist");
}

TEST(ArtistNameTest, OddUnicodeGivesAResult)
{
    QString loneSurrogates;
    loneSurrogates.append(QChar(0xD800));
    loneSurrogates.append(QStringLiteral(" x "));
    loneSurrogates.append(QChar(0xDC00));
    const QString combining = QString::fromUtf8("\u0301\u0301 a\u0301");
    const QString longName = QString(100000, QLatin1Char('a')) + QStringLiteral(" and ")
        + QString(100000, QLatin1Char('b'));
    // Malformed UTF-16 and stray combining marks must still give non-empty texts rather than fail.
    for (const QString& name : {loneSurrogates, combining, longName}) {
        EXPECT_FALSE(ArtistName::display(name).isEmpty());
        EXPECT_FALSE(ArtistName::key(name).isEmpty());
    }
    // The key is 100000 a's, then " & ", then 100000 b's: 100000 + 3 + 100000 = 200003 characters,
    // so a long name is neither cut short nor dropped.
    EXPECT_EQ(ArtistName::key(longName).size(), 200003);
}

namespace {

// Builds an artist-kind record; callers give only the fields their case needs.
LibraryArtist artist(const QString& id, const QString& name, std::optional<QString> sortName = {},
                     std::optional<ArtworkRef> artwork = {})
{
    return LibraryArtist(MediaID(MediaKind::artist, id), name, std::move(sortName),
                         std::move(artwork));
}

} // namespace

TEST(ArtistGrouperTest, MergesByKeyKeepingTheFirstMembersNameAndSortName)
{
    ArtistGrouper grouper;
    const QSet<QString> touched = grouper.add({
        artist("f1", "ABBA", "ABBA, sort", std::nullopt),
        artist("m1", "Abba", "abba-other", ArtworkRef("m-art")),
        artist("m2", "abba ;", std::nullopt, ArtworkRef("later")),
    });
    // add returns the keys of the groups it changed; all three spellings key to "abba", so there
    // is a single key.
    EXPECT_EQ(touched, QSet<QString>({"abba"}));
    ASSERT_EQ(grouper.groups().size(), 1);
    const ArtistGroup& group = grouper.groups().first();
    EXPECT_EQ(group.id, "abba");
    // Name and sort name come from the first member added, even when later members have their own.
    // Artwork comes from m1, the first member that has any.
    EXPECT_EQ(group.name, "ABBA");
    EXPECT_EQ(group.sortName, "ABBA, sort");
    EXPECT_EQ(group.artwork, ArtworkRef("m-art"));
    EXPECT_TRUE(group.isMerged());
    // Members keep the order in which they were added.
    EXPECT_EQ(group.memberIDs(), (QList<MediaID>{MediaID(MediaKind::artist, "f1"),
                                                  MediaID(MediaKind::artist, "m1"),
                                                  MediaID(MediaKind::artist, "m2")}));
}

// An empty name has an empty key and lands in the ArtistGroup::unknownID() group, while the
// literal text "Unknown Artist" keys to "unknown artist". Both show the same name but stay apart,
// one member each, so neither is merged.
TEST(ArtistGrouperTest, EmptyNamesAndUnknownArtistAreTwoGroups)
{
    const QList<ArtistGroup> groups = ArtistGrouper::group({artist("a", ""), artist("b", "Unknown Artist")});
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].id, "<unknown>");
    EXPECT_EQ(groups[0].id, ArtistGroup::unknownID());
    EXPECT_EQ(groups[1].id, "unknown artist");
    EXPECT_EQ(groups[0].name, "Unknown Artist");
    EXPECT_EQ(groups[1].name, "Unknown Artist");
    EXPECT_FALSE(groups[0].isMerged());
}

TEST(ArtistGrouperTest, AnIdJoinsOnceUntilRemoveAll)
{
    ArtistGrouper grouper;
    // An id already in a group is skipped, whether it repeats in the same call or arrives in a
    // later one; a call that adds nothing touches no key.
    EXPECT_EQ(grouper.add({artist("a", "Queen"), artist("a", "Queen")}), QSet<QString>({"queen"}));
    EXPECT_EQ(grouper.add({artist("a", "Queen")}), QSet<QString>());
    EXPECT_EQ(grouper.groups().first().members.size(), 1);
    // Lookup matches the whole MediaID, so the right id with the album kind is not found.
    EXPECT_EQ(grouper.group(MediaID(MediaKind::artist, "zzz")), std::nullopt);
    EXPECT_EQ(grouper.group(MediaID(MediaKind::album, "a")), std::nullopt);
    EXPECT_EQ(grouper.group(MediaID(MediaKind::artist, "a"))->id, "queen");

    // removeAll forgets the ids too, so the same artist counts as new again and its key is touched
    // once more.
    grouper.removeAll();
    EXPECT_TRUE(grouper.groups().isEmpty());
    EXPECT_EQ(grouper.add({artist("a", "Queen")}), QSet<QString>({"queen"}));
}

TEST(ArtistGrouperTest, OneShotKeepsInputOrder)
{
    // The one-shot form returns groups in the order their first member appears, not sorted by
    // name, and empty input gives no groups.
    EXPECT_TRUE(ArtistGrouper::group(QList<LibraryArtist>()).isEmpty());
    const QList<ArtistGroup> groups =
        ArtistGrouper::group({artist("1", "Blur"), artist("2", "Air"), artist("3", "Cream")});
    QStringList ids;
    for (const ArtistGroup& g : groups)
        ids << g.id;
    EXPECT_EQ(ids, QStringList({"blur", "air", "cream"}));
}
