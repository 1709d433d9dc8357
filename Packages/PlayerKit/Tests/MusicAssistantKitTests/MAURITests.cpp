// Media kinds, media item URIs and image proxy URLs.
#include "MusicAssistantKit/MAImageProxy.h"
#include "MusicAssistantKit/MAURI.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <limits>

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace {

TEST(MediaKind, hasFiveKindsInOrderWithExactRawTexts)
{
    QStringList texts;
    // allMediaKinds fixes both the order and the count of kinds checked against the list below.
    for (const MAMediaKind kind : allMediaKinds)
        texts.append(rawValue(kind));
    EXPECT_EQ(texts, QStringList({u"artist"_s, u"album"_s, u"track"_s, u"playlist"_s, u"radio"_s}));
    // Every kind's raw text parses back to the same kind.
    for (const MAMediaKind kind : allMediaKinds)
        EXPECT_EQ(fromRawValue<MAMediaKind>(rawValue(kind)), kind);
    // Matching is exact: capitals, a leading space or a plural give no value.
    EXPECT_FALSE(fromRawValue<MAMediaKind>(u"Artist"));
    EXPECT_FALSE(fromRawValue<MAMediaKind>(u" artist"));
    EXPECT_FALSE(fromRawValue<MAMediaKind>(u"artists"));
}

TEST(MediaItemURI, parsesAndWritesTheSameText)
{
    // Text splits into provider, kind and item ID at the first "://" and the next slash after it.
    const auto uri = MAURI::parse(u"library://album/42");
    ASSERT_TRUE(uri);
    EXPECT_EQ(*uri, (MAURI{u"library"_s, MAMediaKind::album, u"42"_s}));
    EXPECT_EQ(uri->string(), u"library://album/42"_s);
}

TEST(MediaItemURI, keepsSlashesInTheItemID)
{
    const auto uri = MAURI::parse(u"library://track/abc/def");
    ASSERT_TRUE(uri);
    // The item ID is everything after the kind's slash, further slashes and even "://" included.
    EXPECT_EQ(uri->itemID, u"abc/def"_s);
    EXPECT_EQ(MAURI::parse(u"spotify://playlist/x://y")->itemID, u"x://y"_s);
}

class InvalidURIs : public testing::TestWithParam<const char*> {};

TEST_P(InvalidURIs, giveNoValue)
{
    EXPECT_FALSE(MAURI::parse(QString::fromUtf8(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Table, InvalidURIs,
                         testing::Values("://track/1", "library://", "library://track",
                                         "library://track/", "library:///1", "library://tracks/1",
                                         "a://b://track/1", "", "://", "library:/track/1",
                                         "library://Track/1"));

TEST(MediaItemURI, copesWithVeryLongText)
{
    const QString id(100000, u'x');
    // A 100000-character item ID comes back whole.
    EXPECT_EQ(MAURI::parse(u"p://radio/"_s + id)->itemID, id);
    EXPECT_FALSE(MAURI::parse(QString(100000, u':')));
}

TEST(ImageProxy, picksTheFirstAllowedSizeAtLeastTheWantedOne)
{
    // Pairs of wanted size and result: the smallest of 80, 160, 256 and 1024 at least as big as
    // the wanted size, 80 for anything at or below 80 including negatives, and 0 once the wanted
    // size passes 1024.
    const std::pair<qint64, qint64> cases[] = {
        {0, 80},    {80, 80},     {81, 160},  {160, 160}, {161, 256},
        {1000, 1024}, {1024, 1024}, {1025, 0}, {-5, 80},
        {std::numeric_limits<qint64>::min(), 80}, {std::numeric_limits<qint64>::max(), 0}};
    for (const auto& [wanted, size] : cases)
        EXPECT_EQ(MAImageProxy::size(wanted), size) << wanted;
}

// Renders fully encoded so percent escapes show, or "none" when no URL comes back; the size
// defaults to 256.
QString proxyURL(const char* base, const QString& id, qint64 size = 256)
{
    const auto url = MAImageProxy::url(QUrl(QString::fromUtf8(base)), id, size);
    return url ? url->toString(QUrl::FullyEncoded) : u"none"_s;
}

TEST(ImageProxy, appendsTheProxyPathToTheBasePath)
{
    // A slash is added only when the base path does not already end in one, so "/ma//" keeps both
    // of its own.
    EXPECT_EQ(proxyURL("http://h:8095", u"abc"_s), u"http://h:8095/imageproxy/abc?size=256"_s);
    EXPECT_EQ(proxyURL("http://h:8095/", u"abc"_s), u"http://h:8095/imageproxy/abc?size=256"_s);
    EXPECT_EQ(proxyURL("http://h:8095/ma", u"abc"_s), u"http://h:8095/ma/imageproxy/abc?size=256"_s);
    EXPECT_EQ(proxyURL("http://h:8095/ma//", u"abc"_s), u"http://h:8095/ma//imageproxy/abc?size=256"_s);
    // User info stays while the base query is replaced by the size; an empty ID leaves
    // "/imageproxy/" and a slash in the ID stays a path slash.
    EXPECT_EQ(proxyURL("https://u@h/x?token=1&a=b", u"abc"_s, 0), u"https://u@h/x/imageproxy/abc?size=0"_s);
    EXPECT_EQ(proxyURL("http://h:8095", u""_s), u"http://h:8095/imageproxy/?size=256"_s);
    EXPECT_EQ(proxyURL("http://h:8095", u"a/b"_s), u"http://h:8095/imageproxy/a/b?size=256"_s);
}

TEST(ImageProxy, keepsTheBaseFragment)
{
    EXPECT_EQ(proxyURL("http://h/#top", u"abc"_s), u"http://h/imageproxy/abc?size=256#top"_s);
}

TEST(ImageProxy, percentEncodesIDsThatCouldEscapeThePath)
{
    // Space, "?", "#" and "%" in an ID are percent-encoded so they stay inside the path.
    EXPECT_EQ(proxyURL("http://h:8095", u"a b?c#d"_s), u"http://h:8095/imageproxy/a%20b%3Fc%23d?size=256"_s);
    EXPECT_EQ(proxyURL("http://h:8095", u"100%"_s), u"http://h:8095/imageproxy/100%25?size=256"_s);
    // For each ID, host, port, query and fragment stay those of the base and size, and the decoded
    // path is the prefix plus the ID unchanged, dot segments included.
    for (const QString& id : {u"../../x?size=1#f"_s, u"@evil.example/x"_s, u"%2e%2e/%3F"_s, u"é"_s}) {
        const auto url = MAImageProxy::url(QUrl(u"http://h:8095/ma"_s), id, 80);
        ASSERT_TRUE(url) << id.toStdString();
        EXPECT_EQ(url->host(), u"h"_s);
        EXPECT_EQ(url->port(), 8095);
        EXPECT_EQ(url->query(), u"size=80"_s);
        EXPECT_FALSE(url->hasFragment());
        EXPECT_EQ(url->path(QUrl::FullyDecoded), u"/ma/imageproxy/"_s + id);
    }
}

TEST(ImageProxy, givesNoURLForAnInvalidBase)
{
    // An empty base and an unclosed IPv6 bracket both give no URL.
    EXPECT_EQ(proxyURL("", u"abc"_s), u"none"_s);
    EXPECT_EQ(proxyURL("http://[::1", u"abc"_s), u"none"_s);
}

} // namespace
