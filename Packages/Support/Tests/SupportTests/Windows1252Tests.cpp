/*
 * Checks the Windows1252 codec. decode turns bytes into a QString, or gives nullopt when any byte
 * is undefined in the code page. encode writes at most limit bytes, with one question mark for
 * each code point it cannot hold. A round trip over all defined nonzero bytes must give back the
 * input.
 */
#include "Support/Windows1252.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

using Support::Windows1252;

TEST(Windows1252, DecodesTheCodePageAndRefusesItsUndefinedBytes)
{
    // Each case carries an id, so a failed expectation names the input that broke it.
    struct Case {
        const char* id;
        QByteArray bytes;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"ascii", "Rock", QStringLiteral("Rock")},
        {"latin1", "caf\xe9 \xff", QStringLiteral("café ÿ")},
        {"high", "\x80 \x96 \x93\x94 \x9f", QStringLiteral("€ – “” Ÿ")},
        {"empty", "", QString()},
        {"0x81", "a\x81", std::nullopt},
        {"0x8D", "\x8d", std::nullopt},
        {"0x8F", "\x8f", std::nullopt},
        {"0x90", "\x90", std::nullopt},
        {"0x9D", "\x9dz", std::nullopt},
    };
    // Empty input decodes to an empty string, not nullopt, while a single undefined byte, first or
    // after others, turns the whole result into nullopt.
    for (const Case& c : cases)
        EXPECT_EQ(Windows1252::decode(c.bytes), c.expected) << c.id;
}

TEST(Windows1252, EncodesWithQuestionMarksForWhatItCannotHold)
{
    struct Case {
        const char* id;
        QString text;
        qsizetype limit;
        QByteArray expected;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("café €"), 100, "caf\xe9 \x80"},
        {"unmappable", QStringLiteral("a\u4e2db"), 100, "a?b"},
        // A code point outside the basic plane is one "?", not one per surrogate.
        {"surrogatePair", QStringLiteral("x\U0001F3B5y"), 100, "x?y"},
        {"loneSurrogate", QString(QChar(0xD800)) + u'z', 100, "?z"},
        // C1 controls map to the undefined bytes in the codec; they are never written.
        {"undefinedByte", QString(QChar(0x81)), 100, "?"},
        {"cutAtLimit", QStringLiteral("abcdef"), 4, "abcd"},
        {"zeroLimit", QStringLiteral("abc"), 0, ""},
    };
    // limit caps the output in bytes: "abcdef" with 4 gives "abcd", and a limit of 0 gives an
    // empty array.
    for (const Case& c : cases)
        EXPECT_EQ(Windows1252::encode(c.text, c.limit), c.expected) << c.id;
}

TEST(Windows1252, EveryDefinedByteSurvivesARoundTrip)
{
    QByteArray all;
    // Zero is skipped, so the array holds the defined nonzero values, and encoding with limit
    // all.size() leaves room for every byte to come back.
    for (int value = 1; value < 256; ++value) {
        if (!Windows1252::isUndefined(uchar(value)))
            all.append(char(value));
    }
    const std::optional<QString> text = Windows1252::decode(all);
    ASSERT_TRUE(text);
    EXPECT_EQ(Windows1252::encode(*text, all.size()), all);
}
