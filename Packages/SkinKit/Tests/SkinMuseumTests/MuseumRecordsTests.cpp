// The museum's records: the JSON form of skins and pages, MD5 validity, acceptability, display
// names and the error sentences.
#include "MuseumFixtures.h"

#include "SkinMuseum/MuseumDownloadResult.h"
#include "SkinMuseum/MuseumError.h"
#include "SkinMuseum/MuseumPage.h"

#include <gtest/gtest.h>

using namespace SkinMuseum;

namespace {

// A skin object with every required key and no "nsfw". Its screenshot address holds a
// percent-encoded space, so the encoding can be checked on the way back out.
QJsonObject recordsSkinObject()
{
    return QJsonObject{
        {QStringLiteral("md5"), QStringLiteral("0123456789abcdef0123456789abcdef")},
        {QStringLiteral("filename"), QStringLiteral("Cool_[S12].wsz")},
        {QStringLiteral("screenshot_url"), QStringLiteral("https://r2.example.org/a%20b.png")},
        {QStringLiteral("download_url"), QStringLiteral("https://r2.example.org/a.wsz")},
        {QStringLiteral("museum_url"), QStringLiteral("https://museum.example.org/skin/a")},
    };
}

} // namespace

// nsfw has three states. Missing and null both decode to no value and are written back with no
// key, while true stays true.
TEST(MuseumSkinJson, MissingOrNullNsfwDecodesAsUnknownAndEncodesWithoutTheKey)
{
    QJsonObject withNull = recordsSkinObject();
    withNull.insert(QStringLiteral("nsfw"), QJsonValue::Null);
    for (const QJsonObject& object : {recordsSkinObject(), withNull}) {
        const auto skin = MuseumSkin::fromJson(object);
        ASSERT_TRUE(skin);
        EXPECT_FALSE(skin->nsfw.has_value());
        EXPECT_FALSE(skin->toJson().contains(QStringLiteral("nsfw")));
    }
    QJsonObject flagged = recordsSkinObject();
    flagged.insert(QStringLiteral("nsfw"), true);
    EXPECT_EQ(MuseumSkin::fromJson(flagged)->nsfw, std::optional<bool>(true));
}

// Each case changes one key of an otherwise valid object, and fromJson must give nothing. The
// number 1 is not taken as a flag, and an empty string is not taken as an address.
TEST(MuseumSkinJson, RefusesMissingKeysWrongTypesAndBadURLs)
{
    // One refused variant: a label for the failure message, the key to change, and its replacement
    // value.
    struct RecordsCase {
        const char* id;
        const char* key;
        QJsonValue value; // undefined removes the key
    };
    const RecordsCase cases[] = {
        {"download_url missing", "download_url", QJsonValue(QJsonValue::Undefined)},
        {"md5 a number", "md5", QJsonValue(12)},
        {"filename missing", "filename", QJsonValue(QJsonValue::Undefined)},
        {"nsfw a string", "nsfw", QJsonValue(QStringLiteral("yes"))},
        {"nsfw a number", "nsfw", QJsonValue(1)},
        {"url not a URL", "screenshot_url", QJsonValue(QStringLiteral("http://exa mple.com/%zz"))},
        {"url empty", "museum_url", QJsonValue(QStringLiteral(""))},
        {"url a number", "download_url", QJsonValue(5)},
    };
    for (const RecordsCase& c : cases) {
        // Starts from a fresh valid object each time, so each case carries exactly one fault.
        QJsonObject object = recordsSkinObject();
        if (c.value.isUndefined())
            object.remove(QLatin1String(c.key));
        else
            object.insert(QLatin1String(c.key), c.value);
        EXPECT_FALSE(MuseumSkin::fromJson(object)) << c.id;
    }
}

// The service's __typename is ignored on decode and never written. The address keeps %20 rather
// than a decoded space, and the re-decoded skin equals the first in value and in hash.
TEST(MuseumSkinJson, RoundTripsEqualWithEncodedAddresses)
{
    QJsonObject object = recordsSkinObject();
    object.insert(QStringLiteral("__typename"), QStringLiteral("ClassicSkin"));
    const auto skin = MuseumSkin::fromJson(object);
    ASSERT_TRUE(skin);
    const QJsonObject encoded = skin->toJson();
    EXPECT_EQ(encoded.value(QStringLiteral("screenshot_url")).toString(), QStringLiteral("https://r2.example.org/a%20b.png"));
    EXPECT_FALSE(encoded.contains(QStringLiteral("__typename")));
    const auto again = MuseumSkin::fromJson(encoded);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *skin);
    EXPECT_EQ(qHash(*again), qHash(*skin));
}

// Only exactly 32 lower-case hex digits pass. Upper case, 31 or 33 characters, a trailing space
// and letters past f all fail.
TEST(MuseumSkinChecks, ValidMD5IsExactlyThirtyTwoLowerCaseHexBytes)
{
    EXPECT_TRUE(MuseumSkin::isValidMD5(QStringLiteral("0123456789abcdef0123456789abcdef")));
    EXPECT_FALSE(MuseumSkin::isValidMD5(QStringLiteral("0123456789ABCDEF0123456789ABCDEF")));
    EXPECT_FALSE(MuseumSkin::isValidMD5(QString(31, QLatin1Char('a'))));
    EXPECT_FALSE(MuseumSkin::isValidMD5(QString(33, QLatin1Char('a'))));
    EXPECT_FALSE(MuseumSkin::isValidMD5(QString(31, QLatin1Char('a')) + QStringLiteral(" ")));
    EXPECT_FALSE(MuseumSkin::isValidMD5(QString(30, QLatin1Char('a')) + QStringLiteral("é"))); // 32 bytes
    EXPECT_FALSE(MuseumSkin::isValidMD5(QString(32, QLatin1Char('g'))));
}

// Each copy breaks one address or the MD5. Plain http fails, a capitalised HTTPS scheme still
// counts, and a scheme-relative address has no scheme and fails.
TEST(MuseumSkinChecks, AcceptableNeedsValidMD5AndHTTPSOnAllThreeAddresses)
{
    MuseumSkin skin = MuseumFixtures::skin(1);
    EXPECT_TRUE(skin.isAcceptable());
    MuseumSkin plainMuseum = skin;
    plainMuseum.museumURL = QUrl(QStringLiteral("http://museum.example.org/a"));
    EXPECT_FALSE(plainMuseum.isAcceptable());
    MuseumSkin capitals = skin;
    capitals.downloadURL = QUrl(QStringLiteral("HTTPS://r2.example.org/a.wsz"));
    EXPECT_TRUE(capitals.isAcceptable());
    MuseumSkin noScheme = skin;
    noScheme.screenshotURL = QUrl(QStringLiteral("//r2.example.org/a.png"));
    EXPECT_FALSE(noScheme.isAcceptable());
    MuseumSkin upper = skin;
    // md5Of(1) is all digits, so toUpper alone would change nothing; turning each 0 into A makes
    // the MD5 truly upper case.
    upper.md5 = skin.md5.toUpper().replace(QLatin1Char('0'), QLatin1Char('A'));
    EXPECT_FALSE(upper.isAcceptable());
}

// Only the last extension goes, so "a.b.png" keeps "a.b"; a name that is all extension, or has no
// dot, stays whole. The tag goes only as a final _[S digits] with a capital S and at least one
// digit.
TEST(MuseumSkinChecks, DisplayNameDropsTheExtensionAndATrailingMuseumTag)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Cool_[S123].wsz", "Cool"}, {"Cool.wsz", "Cool"},   {"a.b.png", "a.b"},
        {".wsz", ".wsz"},            {"Cool_[S12]", "Cool"}, {"Cool_[S1]x.wsz", "Cool_[S1]x"},
        {"Cool_[S].wsz", "Cool_[S]"}, {"Cool_[s1].wsz", "Cool_[s1]"}, {"NoDot", "NoDot"},
    };
    for (const auto& [filename, expected] : cases) {
        MuseumSkin skin = MuseumFixtures::skin(1);
        skin.filename = QString::fromUtf8(filename);
        EXPECT_EQ(skin.displayName(), QString::fromUtf8(expected)) << filename;
    }
}

// A MuseumPage is built from its skins, an optional total and the has-more flag. Without a total
// no key is written, and both forms decode back to an equal page, including a skin whose nsfw is
// unknown.
TEST(MuseumPageJson, WithoutTotalHasNoKeyAndRoundTrips)
{
    MuseumPage page{{MuseumFixtures::skin(1), MuseumFixtures::skin(2, std::nullopt)}, std::nullopt, true};
    const QJsonObject encoded = page.toJson();
    EXPECT_FALSE(encoded.contains(QStringLiteral("total")));
    EXPECT_EQ(MuseumPage::fromJson(encoded), page);
    page.total = 200;
    EXPECT_EQ(MuseumPage::fromJson(page.toJson()), page);
}

// A null total reads as no total, and removing either "skins" or "hasMore" makes decoding fail.
TEST(MuseumPageJson, RefusesBadTotalsAndMissingKeys)
{
    const MuseumPage page{{MuseumFixtures::skin(1)}, 5, false};
    // A fraction, a value past 2^53, a string and a boolean are each refused as a total.
    const QJsonValue badTotals[] = {QJsonValue(1.5), QJsonValue(9007199254740994.0), QJsonValue(QStringLiteral("5")),
                                    QJsonValue(true)};
    for (const QJsonValue& total : badTotals) {
        QJsonObject object = page.toJson();
        object.insert(QStringLiteral("total"), total);
        EXPECT_FALSE(MuseumPage::fromJson(object));
    }
    QJsonObject nullTotal = page.toJson();
    nullTotal.insert(QStringLiteral("total"), QJsonValue::Null);
    EXPECT_EQ(MuseumPage::fromJson(nullTotal)->total, std::nullopt);
    for (const char* key : {"skins", "hasMore"}) {
        QJsonObject object = page.toJson();
        object.remove(QLatin1String(key));
        EXPECT_FALSE(MuseumPage::fromJson(object)) << key;
    }
}

// Each factory makes one error case with a fixed sentence. HTTP errors name their status and
// GraphQL errors append the service's message. Equality needs both the same case and the same
// payload.
TEST(MuseumErrorTexts, DescribeThemselvesAndCompareByCaseAndPayload)
{
    EXPECT_EQ(MuseumError::http(503).description(), QStringLiteral("The Winamp Skin Museum returned an error (HTTP 503)."));
    EXPECT_EQ(MuseumError::http(503), MuseumError::http(503));
    EXPECT_FALSE(MuseumError::http(503) == MuseumError::http(429));
    EXPECT_EQ(MuseumError::graphQL(QStringLiteral("Nope")).description(),
              QStringLiteral("The Winamp Skin Museum reported an error: Nope"));
    EXPECT_EQ(MuseumError::offline().description(),
              QStringLiteral("The Winamp Skin Museum can't be reached. Check your internet connection."));
    EXPECT_EQ(MuseumError::decoding().description(),
              QStringLiteral("The Winamp Skin Museum sent a response Tavlen doesn't understand."));
    EXPECT_EQ(MuseumError::checksumMismatch().description(), QStringLiteral("The download was corrupted."));
    EXPECT_EQ(MuseumError::tooLarge().description(), QStringLiteral("The skin is too large to download."));
    EXPECT_EQ(MuseumError::noFolder().description(), QStringLiteral("Choose a skins folder to download skins into."));
    EXPECT_FALSE(MuseumError::offline() == MuseumError::decoding());
}

// Both result cases carry a path, but the case counts in equality, so added and alreadyHad differ
// even at the same path.
TEST(MuseumDownloadResultCases, CarryTheirPath)
{
    EXPECT_EQ(MuseumDownloadResult::added(QStringLiteral("/a")).path(), QStringLiteral("/a"));
    EXPECT_FALSE(MuseumDownloadResult::added(QStringLiteral("/a")) == MuseumDownloadResult::alreadyHad(QStringLiteral("/a")));
}
