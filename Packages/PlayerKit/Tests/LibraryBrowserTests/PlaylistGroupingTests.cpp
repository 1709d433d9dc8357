/*
 * Tests PlaylistGrouping, which sorts playlists into headed groups by source and derives the
 * labels shown for them. Groups come out with the user's own first, then built-in, then one group
 * per provider name in the order each name first appears. Empty input gives no groups. The same
 * helper flattens groups into rows of a header followed by its playlists, each with an id. It also
 * produces per-playlist count text and a detail line that joins source, owner and flags with
 * middle dots.
 */
#include "LibraryBrowser/PlaylistGrouping.h"

#include <gtest/gtest.h>

using LibraryBrowser::PlaylistGrouping;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::PlaylistSource;

namespace {

// editable defaults to true, so tests opt into read-only playlists explicitly.
LibraryPlaylist groupingPlaylist(const QString& raw, PlaylistSource source, bool editable = true)
{
    LibraryPlaylist playlist;
    playlist.id = MediaID(MediaKind::playlist, raw);
    playlist.name = raw;
    playlist.source = std::move(source);
    playlist.isEditable = editable;
    return playlist;
}

QStringList groupingIDs(const QList<LibraryPlaylist>& playlists)
{
    QStringList ids;
    for (const LibraryPlaylist& p : playlists)
        ids.append(p.id.rawValue);
    return ids;
}

} // namespace

TEST(PlaylistGroupingTests, GroupsMineThenBuiltInThenProvidersInFirstAppearanceOrder)
{
    // B appears before A in the input, so B's group precedes A's. b1 and b2 are not adjacent in
    // the input yet share one group.
    const QList<LibraryPlaylist> input = {
        groupingPlaylist("b1", PlaylistSource::provider("B")), groupingPlaylist("u", PlaylistSource::user()),
        groupingPlaylist("a", PlaylistSource::provider("A")), groupingPlaylist("i", PlaylistSource::builtIn()),
        groupingPlaylist("b2", PlaylistSource::provider("B"))};
    const auto groups = PlaylistGrouping::groups(input);
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].kind, PlaylistGrouping::Kind::mine());
    EXPECT_EQ(groups[1].kind, PlaylistGrouping::Kind::builtIn());
    EXPECT_EQ(groups[2].kind, PlaylistGrouping::Kind::provider("B"));
    EXPECT_EQ(groupingIDs(groups[2].playlists), QStringList({"b1", "b2"}));
    EXPECT_EQ(groups[3].kind, PlaylistGrouping::Kind::provider("A"));
    EXPECT_TRUE(PlaylistGrouping::groups({}).isEmpty());
    // Names compare exactly: two spellings are two groups.
    EXPECT_EQ(PlaylistGrouping::groups({groupingPlaylist("x", PlaylistSource::provider("b")),
                                        groupingPlaylist("y", PlaylistSource::provider("B"))})
                  .size(),
              2);
}

// A provider group is read-only only when none of its playlists is editable. Its title then gets a
// read-only suffix. User and built-in groups stay writable even when every playlist in them is not
// editable.
TEST(PlaylistGroupingTests, ReadOnlyOnlyForProviderGroupsWithoutAnEditablePlaylist)
{
    const auto readOnly = PlaylistGrouping::groups({groupingPlaylist("1", PlaylistSource::provider("B"), false),
                                                    groupingPlaylist("2", PlaylistSource::provider("B"), false)});
    EXPECT_TRUE(readOnly[0].isReadOnly());
    EXPECT_EQ(readOnly[0].title(), QStringLiteral("B \u00B7 read-only"));

    const auto oneEditable = PlaylistGrouping::groups({groupingPlaylist("1", PlaylistSource::provider("B"), false),
                                                       groupingPlaylist("2", PlaylistSource::provider("B"), true)});
    EXPECT_FALSE(oneEditable[0].isReadOnly());
    EXPECT_EQ(oneEditable[0].title(), QStringLiteral("B"));

    const auto others = PlaylistGrouping::groups({groupingPlaylist("1", PlaylistSource::user(), false),
                                                  groupingPlaylist("2", PlaylistSource::builtIn(), false)});
    EXPECT_FALSE(others[0].isReadOnly());
    EXPECT_EQ(others[0].title(), QStringLiteral("My Playlists"));
    EXPECT_FALSE(others[1].isReadOnly());
    EXPECT_EQ(others[1].title(), QStringLiteral("Built-in"));
}

TEST(PlaylistGroupingTests, RowsAreHeadersFollowedByPlaylistsWithStableUniqueIDs)
{
    // Three user playlists give one "mine" header followed by one row per playlist, in input
    // order.
    const auto rows = PlaylistGrouping::rows({groupingPlaylist("1", PlaylistSource::user()),
                                              groupingPlaylist("2", PlaylistSource::user()),
                                              groupingPlaylist("3", PlaylistSource::user())});
    QStringList ids;
    for (const auto& row : rows)
        ids.append(row.id());
    EXPECT_EQ(ids, QStringList({"header:mine", "playlist:1", "playlist:2", "playlist:3"}));

    // Builds a single-playlist list for the given provider and returns its header id, so the
    // escaping cases below can be compared directly.
    const auto headerID = [](const QString& provider) {
        return PlaylistGrouping::rows({groupingPlaylist("1", PlaylistSource::provider(provider))})[0].id();
    };
    EXPECT_EQ(PlaylistGrouping::rows({groupingPlaylist("1", PlaylistSource::builtIn())})[0].id(),
              QStringLiteral("header:builtIn"));
    // A provider header id wraps the name in quotes inside provider(...).
    EXPECT_EQ(headerID("P"), QStringLiteral("header:provider(\"P\")"));
    // A quote, a backslash or a control character cannot make two providers' ids meet.
    EXPECT_EQ(headerID("A\"B"), QStringLiteral("header:provider(\"A\\\"B\")"));
    // `A")` and `A\")` must give different ids, as must a real newline and the two characters
    // backslash and n. The same name gives the same id on every call.
    EXPECT_NE(headerID("A\")"), headerID("A\\\")"));
    EXPECT_NE(headerID("A\nB"), headerID("A\\nB"));
    EXPECT_EQ(headerID("A\"B"), headerID("A\"B"));
}

TEST(PlaylistGroupingTests, CountText)
{
    LibraryPlaylist playlist = groupingPlaylist("1", PlaylistSource::user());
    // countText has no value when the count is unknown. A known count is printed in decimal, zero
    // included. A dynamic playlist shows an infinity sign regardless of its count.
    EXPECT_EQ(PlaylistGrouping::countText(playlist), std::nullopt);
    playlist.trackCount = 0;
    EXPECT_EQ(PlaylistGrouping::countText(playlist), QStringLiteral("0"));
    playlist.trackCount = 1234;
    EXPECT_EQ(PlaylistGrouping::countText(playlist), QStringLiteral("1234"));
    playlist.isDynamic = true;
    EXPECT_EQ(PlaylistGrouping::countText(playlist), QStringLiteral("\u221E"));
}

TEST(PlaylistGroupingTests, DetailLine)
{
    struct DetailLineCase {
        const char* id;
        PlaylistSource source;
        std::optional<QString> owner;
        bool editable;
        bool dynamic;
        QString expected;
    };
    // The detail line starts with the source label. The owner is added only when it is present,
    // non-empty and not exactly equal to that label, and a case difference counts as different.
    // Read-only and then Dynamic are appended, each after a middle dot.
    const DetailLineCase cases[] = {
        {"editable user", PlaylistSource::user(), std::nullopt, true, false, "Music Assistant"},
        {"provider, owner, read-only", PlaylistSource::provider("P"), "O", false, false,
         QStringLiteral("P \u00B7 O \u00B7 Read-only")},
        {"owner Music Assistant", PlaylistSource::user(), "Music Assistant", true, false, "Music Assistant"},
        {"empty owner", PlaylistSource::builtIn(), "", true, false, "Built-in"},
        {"owner in other case", PlaylistSource::user(), "music assistant", true, false,
         QStringLiteral("Music Assistant \u00B7 music assistant")},
        {"dynamic built-in", PlaylistSource::builtIn(), std::nullopt, false, true,
         QStringLiteral("Built-in \u00B7 Read-only \u00B7 Dynamic")},
    };
    for (const DetailLineCase& c : cases) {
        LibraryPlaylist playlist = groupingPlaylist("1", c.source, c.editable);
        playlist.owner = c.owner;
        playlist.isDynamic = c.dynamic;
        EXPECT_EQ(PlaylistGrouping::detailLine(playlist), c.expected) << c.id;
    }
}
