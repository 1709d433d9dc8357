/*
 * Checks CorpusJson, a JSON value with a strict reader and a writer. parse turns bytes into an
 * optional value, which toInt64, toUInt64 and toString read back. Factory functions with insert
 * and append build values, and write serialises them, with indenting or escaped slashes as
 * options. Both reading and writing report failure as an empty optional.
 */
#include "SkinKit/Tooling/CorpusJson.h"

#include <gtest/gtest.h>

using SkinKit::CorpusJson;

namespace {

// QByteArray stops at the terminating zero, so each case is exactly its characters.
std::optional<CorpusJson> parse(const char* text)
{
    return CorpusJson::parse(QByteArray(text));
}

} // namespace

TEST(CorpusJson, IntegersNeedAnExactWholeValueInRange)
{
    struct Case {
        const char* text;
        std::optional<qint64> signedValue;
        std::optional<quint64> unsignedValue;
    };
    // A number converts only when its value is whole and fits the target type, however it is
    // spelled. 30e-1 gives 3, while 3.5 and 1e30 fail. 2^63 fits only the unsigned type, and 2^64
    // fits neither.
    const Case cases[] = {
        {"3", 3, 3u},
        {"3.0", 3, 3u},
        {"30e-1", 3, 3u},
        {"-0", 0, 0u},
        {"3.5", std::nullopt, std::nullopt},
        {"1e30", std::nullopt, std::nullopt},
        {"-1", -1, std::nullopt},
        {"9223372036854775807", 9223372036854775807LL, 9223372036854775807ULL},
        {"9223372036854775808", std::nullopt, 9223372036854775808ULL},
        {"9.223372036854775808e18", std::nullopt, 9223372036854775808ULL},
        {"18446744073709551615", std::nullopt, 18446744073709551615ULL},
        {"18446744073709551616", std::nullopt, std::nullopt},
        {"1.8446744073709551616e19", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<CorpusJson> json = parse(c.text);
        ASSERT_TRUE(json);
        EXPECT_EQ(json->toInt64(), c.signedValue);
        EXPECT_EQ(json->toUInt64(), c.unsignedValue);
    }
}

TEST(CorpusJson, ReaderIsStrict)
{
    // Leading zeros, a bare decimal point, plus signs, trailing commas, raw control characters,
    // bad escapes, invalid UTF-8 and trailing text each fail the whole parse.
    for (const char* bad : {"", "{", "[1,]", "{\"a\":1,}", "01", "1.", ".5", "+1", "NaN", "tru",
                            "\"\x01\"", "\"\\x\"", "\"\\u12\"", "1 2", "\"\xff\"", "{\"a\" 1}",
                            "[1]]"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse(bad));
    }
    EXPECT_TRUE(parse(" \t\r\n[ 1 , -2.5e+3 , true , null , \"x\" ]\r\n"));
    // 600 levels of nesting are refused even though the input is well formed.
    std::string deep(600, '[');
    deep += std::string(600, ']');
    EXPECT_FALSE(CorpusJson::parse(QByteArray::fromStdString(deep)));
}

TEST(CorpusJson, StringsRoundTripThroughEscapes)
{
    const QString text = QString::fromUtf8("a/b \"q\" \\ \n\t\x01 é 😀");
    CorpusJson value = CorpusJson::string(text);
    // Slashes are written as they are unless escapeSlash is set. Quotes, backslashes and control
    // characters are escaped, and non-ASCII text stays UTF-8.
    EXPECT_EQ(*value.write(), QByteArray("\"a/b \\\"q\\\" \\\\ \\n\\t\\u0001 é 😀\""));
    CorpusJson::WriteOptions slashes;
    slashes.escapeSlash = true;
    EXPECT_EQ(*value.write(slashes), QByteArray("\"a\\/b \\\"q\\\" \\\\ \\n\\t\\u0001 é 😀\""));
    EXPECT_EQ(parse(*value.write() + "")->toString(), text);
    EXPECT_EQ(parse("\"\\ud83d\\ude00\\/\"")->toString(), QString::fromUtf8("😀/"));
}

// The reader takes a surrogate without its other half from a \u escape; the writer gives it back
// as that escape, since it has no UTF-8 form, so the text reads back unchanged.
TEST(CorpusJson, LoneSurrogatesRoundTripAsEscapes)
{
    struct Case {
        QString text;
        const char* written;
    };
    const Case cases[] = {
        {QStringLiteral("a") + QChar(0xDA1A) + QStringLiteral("b"), "\"a\\uda1ab\""},
        {QString(QChar(0xDC00)), "\"\\udc00\""},
        {QString(QChar(0xDE00)) + QChar(0xD83D), "\"\\ude00\\ud83d\""},
        {QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00), "\"\\ud83d\xf0\x9f\x98\x80\""},
        {QString(QChar(0xD83D)) + QChar(0xDE00) + QChar(0xDE00), "\"\xf0\x9f\x98\x80\\ude00\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const std::optional<QByteArray> written = CorpusJson::string(c.text).write();
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, QByteArray(c.written));
        const std::optional<CorpusJson> reread = CorpusJson::parse(*written);
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->toString(), c.text);
    }
}

TEST(CorpusJson, ObjectsKeepInsertionOrderAndNumbersTheirShortestText)
{
    CorpusJson object = CorpusJson::object();
    object.insert("z", CorpusJson::number(5));
    object.insert("a", CorpusJson::number(1.5));
    object.insert("m", CorpusJson::unsignedInteger(18446744073709551615ULL));
    // Keys keep their insertion order, 5 is written without a fraction, and the largest quint64
    // keeps every digit.
    EXPECT_EQ(*object.write(), QByteArray("{\"z\":5,\"a\":1.5,\"m\":18446744073709551615}"));

    CorpusJson::WriteOptions indented;
    indented.indent = true;
    CorpusJson nested = CorpusJson::object();
    nested.insert("list", CorpusJson::stringArray({"x"}));
    nested.insert("empty", CorpusJson::array());
    EXPECT_EQ(*nested.write(indented), QByteArray("{\n  \"list\": [\n    \"x\"\n  ],\n  \"empty\": []\n}"));

    CorpusJson notFinite = CorpusJson::array();
    notFinite.append(CorpusJson::number(std::numeric_limits<double>::quiet_NaN()));
    // NaN and infinity have no JSON form, so write returns an empty optional for them.
    EXPECT_FALSE(notFinite.write());
    EXPECT_FALSE(CorpusJson::array().append(CorpusJson::number(INFINITY)).write());
}
