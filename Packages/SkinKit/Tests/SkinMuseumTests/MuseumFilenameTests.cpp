// Names from the service made into one safe file name inside "Museum".
#include "SkinMuseum/MuseumDownloader.h"
#include "SkinMuseum/MuseumError.h"

#include <gtest/gtest.h>

using namespace SkinMuseum;

// Pins exact outputs. Slashes, backslashes, colons and control characters become underscores,
// leading dots and underscores are stripped, and the extension comes out as lower-case ".wsz". The
// stem is cut to 200 UTF-8 bytes without splitting a character.
TEST(MuseumSanitizedFilename, ExamplesAndHostileNames)
{
    // The fallback stem. "...", an empty name and "._._" each leave nothing once stripped, so each
    // expects this string followed by ".wsz".
    const QString md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    // Length cases: 300 ASCII letters are cut to 200, and 150 two-byte é (300 bytes) are cut to
    // 100 (200 bytes). With 199 letters plus é the total would be 201 bytes, so the é is dropped
    // whole rather than split.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Cool Skin.WSZ"), QStringLiteral("Cool Skin.wsz")},
        {QStringLiteral("a/b:c.wsz"), QStringLiteral("a_b_c.wsz")},
        {QStringLiteral("a\\b.wsz"), QStringLiteral("a_b.wsz")},
        {QStringLiteral("..hidden"), QStringLiteral("hidden.wsz")},
        {QStringLiteral("..."), md5 + QStringLiteral(".wsz")},
        {QString(), md5 + QStringLiteral(".wsz")},
        {QStringLiteral("._._"), md5 + QStringLiteral(".wsz")},
        {QStringLiteral("_.wsz"), QStringLiteral("wsz.wsz")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("etc_passwd.wsz")},
        {QStringLiteral("line\nbreak\r\n.wsz"), QStringLiteral("line_break_.wsz")},
        {QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b"), QStringLiteral("a_b.wsz")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(7) + QStringLiteral("c.wsz"), QStringLiteral("a_b_c.wsz")},
        {QStringLiteral("a") + QChar(0x7f) + QChar(0x9f) + QStringLiteral("b"), QStringLiteral("a__b.wsz")},
        {QStringLiteral("\tx\ty\t.wsz"), QStringLiteral("x_y.wsz")},
        {QStringLiteral("  Spaced  .wsz  "), QStringLiteral("Spaced.wsz")},
        {QString(300, QLatin1Char('a')), QString(200, QLatin1Char('a')) + QStringLiteral(".wsz")},
        {QString(150, QChar(0xe9)), QString(100, QChar(0xe9)) + QStringLiteral(".wsz")},
        {QString(199, QLatin1Char('a')) + QChar(0xe9), QString(199, QLatin1Char('a')) + QStringLiteral(".wsz")},
    };
    // The input is streamed after a failure so the failing case can be told apart.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(MuseumDownloader::sanitizedFilename(name, md5), expected) << name.toStdString();
}

// Each e-plus-acute pair is kept or dropped as a unit, so a cut never leaves a bare combining
// mark; a short name keeps its pair untouched.
TEST(MuseumSanitizedFilename, CombiningMarksStayWithTheirLetter)
{
    const QString combined = QStringLiteral("e") + QChar(0x0301); // one character, three UTF-8 bytes
    // 66 of them are 198 bytes; a 67th would pass 200 and goes whole.
    QString name;
    for (int i = 0; i < 67; ++i)
        name += combined;
    QString expected;
    for (int i = 0; i < 66; ++i)
        expected += combined;
    // The fallback "x" is never used, because the name itself survives.
    EXPECT_EQ(MuseumDownloader::sanitizedFilename(name, QStringLiteral("x")), expected + QStringLiteral(".wsz"));
    EXPECT_EQ(MuseumDownloader::sanitizedFilename(QStringLiteral("a") + combined + QStringLiteral(".wsz"), QStringLiteral("x")),
              QStringLiteral("a") + combined + QStringLiteral(".wsz"));
}

// Checks properties rather than exact strings for names made of wide characters, slashes, lone
// surrogates or dots before one letter: the result must be a single name.
TEST(MuseumSanitizedFilename, AlwaysOneNameEndingInWszWithinTheByteLimit)
{
    const QString names[] = {QString(300, QChar(0x4e2d)), QStringLiteral("/") + QString(250, QLatin1Char('/')),
                             QString(500, QChar(0xd83d)) , QStringLiteral("..") + QString(400, QLatin1Char('.')) + QStringLiteral("x")};
    for (const QString& name : names) {
        const QString made = MuseumDownloader::sanitizedFilename(name, QStringLiteral("fallback"));
        EXPECT_TRUE(made.endsWith(QStringLiteral(".wsz")));
        // chopped(4) removes ".wsz", so the 200-byte limit is checked on the stem alone.
        EXPECT_LE(made.chopped(4).toUtf8().size(), 200);
        EXPECT_FALSE(made.contains(QLatin1Char('/')));
        EXPECT_FALSE(made.startsWith(QLatin1Char('.')));
    }
}

// The fallback is used with "...", which leaves nothing, and then a slash or a NUL in it throws
// MuseumError.
TEST(MuseumSanitizedFilename, AFallbackThatWouldMakeAPathIsRefused)
{
    for (const QString& fallback : {QStringLiteral("a/b"), QStringLiteral("a") + QChar(0) + QStringLiteral("b")}) {
        EXPECT_THROW(MuseumDownloader::sanitizedFilename(QStringLiteral("..."), fallback), MuseumError);
        // A usable museum name never reaches the fallback.
        EXPECT_EQ(MuseumDownloader::sanitizedFilename(QStringLiteral("ok"), fallback), QStringLiteral("ok.wsz"));
    }
}
