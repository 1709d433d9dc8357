/*
 * Checks the generated HTML playlist page character for character. The page has a fixed head whose
 * content security policy allows only inline styles. A summary follows with the track count,
 * average length and total length. Then comes one numbered list item per entry, holding its
 * escaped name and, when usable, its duration.
 */
#include "SkinKit/Display/PlaylistHTML.h"

#include <gtest/gtest.h>
#include <limits>

using SkinKit::PlaylistHTML;

namespace {

// Shared prefix of every expected page; the summary and the list follow it.
const QString head = QStringLiteral(R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<title>Tavlen Generated PlayList</title>
<style>
body { background: #000040; color: #4040FF; font-family: Arial, sans-serif; }
.h { color: #FFFFFF; font-size: 32px; }
.t { color: #FFFFFF; }
ol { list-style: none; padding-left: 0; color: #4040FF; }
</style>
</head>
<body>
<div class="h">Tavlen Generated PlayList</div>
)");

TEST(PlaylistHTML, EmptyPlaylist)
{
    const QString expected = head + QStringLiteral(R"(<p><span class="t">0</span> tracks in playlist, average track length: <span class="t">0:00</span></p>
<p>Playlist length: <span class="t">0:00</span></p>
<p class="t">Playlist files:</p>
<ol>

</ol>
</body>
</html>
)");
    EXPECT_EQ(PlaylistHTML::document({}), expected);
}

TEST(PlaylistHTML, FiguresCountOnlyUsableDurations)
{
    const QString expected = head + QStringLiteral(R"(<p><span class="t">5</span> tracks in playlist, average track length: <span class="t">1:15</span></p>
<p>Playlist length: <span class="t">2:30</span></p>
<p class="t">Playlist files:</p>
<ol>
<li>1. One (1:00)</li>
<li>2. Two (1:30)</li>
<li>3. Three</li>
<li>4. Four</li>
<li>5. Five</li>
</ol>
</body>
</html>
)");
    // Only the finite non-negative durations 60 and 90 count: the total of 150 s shows as 2:30 and
    // the average of 150 / 2 = 75 s as 1:15. The count still includes all five entries, and the
    // other three print without a time.
    const QList<PlaylistHTML::Entry> entries{
        {"One", 60},
        {"Two", 90},
        {"Three", std::nullopt},
        {"Four", -3},
        {"Five", std::numeric_limits<double>::infinity()},
    };
    EXPECT_EQ(PlaylistHTML::document(entries), expected);
}

TEST(PlaylistHTML, OneTrackIsSingularAndNamesAreEscaped)
{
    const QString expected = head + QStringLiteral(R"(<p><span class="t">1</span> track in playlist, average track length: <span class="t">3:05</span></p>
<p>Playlist length: <span class="t">3:05</span></p>
<p class="t">Playlist files:</p>
<ol>
<li>1. Tom &amp; Jerry &lt;Live&gt; &#39;74 &quot;B&quot; (3:05)</li>
</ol>
</body>
</html>
)");
    // 185.7 s shows as 3:05, so fractional seconds are dropped, and a count of 1 takes the
    // singular word.
    EXPECT_EQ(PlaylistHTML::document({{R"(Tom & Jerry <Live> '74 "B")", 185.7}}), expected);
}

TEST(PlaylistHTML, RowNumbersAreNotPadded)
{
    QList<PlaylistHTML::Entry> entries;
    for (int i = 0; i < 10; ++i)
        entries.append({QStringLiteral("t"), std::nullopt});
    const QString page = PlaylistHTML::document(entries);
    // Numbers carry no leading zeros, and lines end in a bare newline.
    EXPECT_TRUE(page.contains(QStringLiteral("\n<li>1. t</li>\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("\n<li>10. t</li>\n</ol>")));
    EXPECT_FALSE(page.contains(u'\r'));
}

TEST(PlaylistHTML, EscapeReplacesEveryCodePoint)
{
    // Each of the five HTML-special characters becomes an entity, the apostrophe as the numeric
    // &#39;.
    EXPECT_EQ(PlaylistHTML::escape(QStringLiteral("a<b>&\"'")), "a&lt;b&gt;&amp;&quot;&#39;");
    // A < carrying a combining mark is still a < to the browser.
    EXPECT_EQ(PlaylistHTML::escape(QStringLiteral("<\u0338 x")), QStringLiteral("&lt;\u0338 x"));
    // Other scripts and emoji pass unchanged.
    EXPECT_EQ(PlaylistHTML::escape(QStringLiteral("Björk – 😀 日本")), QStringLiteral("Björk – 😀 日本"));
}

} // namespace
