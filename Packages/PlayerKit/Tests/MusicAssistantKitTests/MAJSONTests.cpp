// The JSON value: parsing over Qt's reader, the compact writer's exact bytes, value equality and
// hashing, and the total accessors.
#include "MusicAssistantKit/MAJSON.h"
#include "MusicAssistantKit/MAJSONParseError.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <limits>

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace {

// NaN and infinity are used both by the writer, which must emit null for them, and by the
// accessors, which must report no integer for them.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Shorthand for the compact encoding, so each expectation reads as a value set against its
// expected text.
QString written(const MAJSON& value)
{
    return value.encodedString();
}

// --- Writer ---------------------------------------------------------------------------------

TEST(MAJSONWriter, writesObjectsCompactWithKeysSorted)
{
    // The keys are given out of order and the nested values mix kinds, so one line pins key
    // sorting, commas without spaces, and the literals true and null.
    const MAJSON value = MAJSON::object({{u"b"_s, 1}, {u"a"_s, MAJSON::array({true, nullptr})}});
    EXPECT_EQ(written(value), u"{\"a\":[true,null],\"b\":1}"_s);
    EXPECT_EQ(written(MAJSON::object({})), u"{}"_s);
    EXPECT_EQ(written(MAJSON::array({})), u"[]"_s);
}

// The six keys cover a digit, a capital, an underscore and lowercase, so the output can depend
// only on the key set: '9' (0x39) sorts before 'Z' (0x5A), which sorts before '_x' (0x5F), which
// sorts before every lowercase key.
TEST(MAJSONWriter, sameObjectInTwoInsertionOrdersWritesIdentically)
{
    const MAJSON one = MAJSON::object({{u"message_id"_s, 1}, {u"args"_s, 2}, {u"command"_s, 3},
                                       {u"Z"_s, 4}, {u"_x"_s, 5}, {u"9"_s, 6}});
    const MAJSON other = MAJSON::object({{u"9"_s, 6}, {u"_x"_s, 5}, {u"command"_s, 3},
                                         {u"Z"_s, 4}, {u"args"_s, 2}, {u"message_id"_s, 1}});
    EXPECT_EQ(written(one), written(other));
    EXPECT_EQ(written(one), u"{\"9\":6,\"Z\":4,\"_x\":5,\"args\":2,\"command\":3,\"message_id\":1}"_s);
}

// In UTF-16 the emoji starts with a high surrogate (0xD800–0xDBFF), which is below 0xFFFD, so
// sorting by code units would put the emoji first. Comparing scalars, 0x1F600 is above 0xFFFD, so
// the replacement character must come first.
TEST(MAJSONWriter, ordersKeysByUnicodeScalarsNotUtf16Units)
{
    const QString replacement(QChar(0xFFFD));
    const QString grinning = QString::fromUcs4(U"\U0001F600");
    const MAJSON value = MAJSON::object({{grinning, 1}, {replacement, 2}});
    EXPECT_EQ(written(value), u"{\""_s + replacement + u"\":2,\""_s + grinning + u"\":1}"_s);
}

// One row of the number table: an id that also names the generated test, the value built by
// whichever MAJSON constructor the literal selects, and the exact text expected.
struct NumberCase {
    const char* id;
    MAJSON value;
    const char* text;
};

class MAJSONNumberWriting : public testing::TestWithParam<NumberCase> {};

TEST_P(MAJSONNumberWriting, writesExpectedDigits)
{
    EXPECT_EQ(written(GetParam().value), QString::fromLatin1(GetParam().text));
}

// The rows separate doubles from exact integers. As a double, 1e15 writes as 1e+15, while
// 999999999999999.0 still writes as plain digits. The same 10^15 held as qint64 keeps all sixteen
// digits. Integral doubles drop their fraction, negative zero writes as 0, and NaN and both
// infinities write as null.
INSTANTIATE_TEST_SUITE_P(
    Table, MAJSONNumberWriting,
    testing::Values(NumberCase{"integralDouble", 3.0, "3"}, NumberCase{"negativeZero", -0.0, "0"},
                    NumberCase{"negativeInteger", -42, "-42"},
                    NumberCase{"fifteenDigitDouble", 999999999999999.0, "999999999999999"},
                    NumberCase{"half", 0.5, "0.5"}, NumberCase{"quarterFraction", -12.25, "-12.25"},
                    NumberCase{"nan", nan, "null"}, NumberCase{"plusInfinity", inf, "null"},
                    NumberCase{"minusInfinity", -inf, "null"},
                    NumberCase{"doubleAtTenToTheFifteen", 1e15, "1e+15"},
                    NumberCase{"exactIntegerAtTenToTheFifteen", qint64(1000000000000000),
                               "1000000000000000"},
                    NumberCase{"exactIntegerAboveTwoToThe53", qint64(9007199254740993),
                               "9007199254740993"},
                    NumberCase{"int64Min", std::numeric_limits<qint64>::min(),
                               "-9223372036854775808"},
                    NumberCase{"tiny", 5e-324, "5e-324"}),
    [](const auto& info) { return std::string(info.param.id); });

TEST(MAJSONWriter, escapesOnlyQuoteBackslashAndControls)
{
    QString text = u"/\n\t\"\\"_s;
    text += QChar(0x0001);
    text += QChar(0x001B);
    text += QChar(0x00E9);
    text += QChar(0x2028);
    EXPECT_EQ(written(MAJSON(text)),
              u"\"/\\n\\t\\\"\\\\\\u0001\\u001b"_s + QChar(0x00E9) + QChar(0x2028) + u"\""_s);
    EXPECT_EQ(written(MAJSON(u""_s)), u"\"\""_s);
    EXPECT_EQ(written(MAJSON(u"\r\b\f\x1f\x7f"_s)), u"\"\\r\\u0008\\u000c\\u001f\x7f\""_s);
}

// Each unpaired surrogate, high or low, becomes U+FFFD, while the proper pair at the end is kept
// as it is.
TEST(MAJSONWriter, writesLoneSurrogatesAsReplacementCharacter)
{
    QString text = u"a"_s;
    text += QChar(0xD800);
    text += u"b"_s;
    text += QChar(0xDC00);
    const QString pair = QString::fromUcs4(U"\U0001F600");
    text += pair;
    const QString out = written(MAJSON(text));
    EXPECT_EQ(out, u"\"a"_s + QChar(0xFFFD) + u"b"_s + QChar(0xFFFD) + pair + u"\""_s);
    // The byte-level check makes sure the replacement also holds after UTF-8 encoding, not only in
    // the QString comparison above.
    EXPECT_FALSE(out.toUtf8().contains("\xed\xa0\x80"));
}

// --- Parser ---------------------------------------------------------------------------------

TEST(MAJSONParser, keepsBooleansApartFromNumbers)
{
    // 1 and true must come out as different kinds, and doubleValue on a boolean must be empty
    // rather than 0 or 1.
    const MAJSON value = MAJSON::parse(u"[1,true,0,false]"_s);
    ASSERT_EQ(value.arrayValue()->size(), 4);
    EXPECT_EQ((*value[0]).kind(), MAJSON::Kind::number);
    EXPECT_EQ((*value[1]).kind(), MAJSON::Kind::boolean);
    EXPECT_EQ((*value[2]).kind(), MAJSON::Kind::number);
    EXPECT_EQ((*value[3]).kind(), MAJSON::Kind::boolean);
    EXPECT_EQ(value[0]->intValue(), 1);
    EXPECT_EQ(value[1]->boolValue(), true);
    EXPECT_EQ(value[2]->intValue(), 0);
    EXPECT_EQ(value[3]->boolValue(), false);
    EXPECT_FALSE(value[1]->doubleValue());
}

// Bare scalars are accepted at top level, surrounding whitespace included, from both QString and
// QByteArray input.
TEST(MAJSONParser, acceptsBareScalarsAtTopLevel)
{
    EXPECT_TRUE(MAJSON::parse(u"null"_s).isNull());
    EXPECT_EQ(MAJSON::parse(u"7"_s), MAJSON(7));
    EXPECT_EQ(MAJSON::parse(u" \"x\" "_s), MAJSON(u"x"_s));
    EXPECT_EQ(MAJSON::parse(QByteArray("true")), MAJSON(true));
}

TEST(MAJSONParser, keepsIntegersAboveTwoToThe53Exact)
{
    // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold. The value must stay an
    // exact integer, write back unchanged, and differ from the double 2^53 it would round to.
    const MAJSON value = MAJSON::parse(u"9007199254740993"_s);
    EXPECT_TRUE(value.isExactInteger());
    EXPECT_EQ(value.intValue(), qint64(9007199254740993));
    EXPECT_EQ(written(value), u"9007199254740993"_s);
    EXPECT_NE(value, MAJSON(9007199254740992.0));
    EXPECT_EQ(written(MAJSON::parse(u"1000000000000000"_s)), u"1000000000000000"_s);
    EXPECT_EQ(MAJSON::parse(u"-9223372036854775808"_s).intValue(),
              std::numeric_limits<qint64>::min());
    EXPECT_EQ(MAJSON::parse(u"9223372036854775807"_s).intValue(),
              std::numeric_limits<qint64>::max());
}

TEST(MAJSONParser, readsLiteralsBeyondInt64AsDoubles)
{
    // One past the int64 maximum no longer fits, so it falls back to a double. isExactInteger is
    // then false and intValue is empty, even though the double is integral.
    const MAJSON value = MAJSON::parse(u"9223372036854775808"_s);
    EXPECT_FALSE(value.isExactInteger());
    EXPECT_FALSE(value.intValue());
    EXPECT_EQ(value.doubleValue(), 9223372036854775808.0);
    EXPECT_EQ(MAJSON::parse(u"2.5"_s).doubleValue(), 2.5);
}

TEST(MAJSONParser, keepsTheLastOfRepeatedKeys)
{
    // Qt's reader decides; this pins its choice.
    EXPECT_EQ(MAJSON::parse(u"{\"a\":1,\"a\":2}"_s), MAJSON::object({{u"a"_s, 2}}));
}

// A refused input with its id. The text is a QByteArray, so the same bytes can feed both parse
// overloads.
struct BadTextCase {
    const char* id;
    QByteArray text;
};

class MAJSONParserRefuses : public testing::TestWithParam<BadTextCase> {};

TEST_P(MAJSONParserRefuses, throwsParseError)
{
    const QByteArray& bytes = GetParam().text;
    // Each bad text must fail through the byte overload and through the QString overload alike.
    EXPECT_THROW(MAJSON::parse(bytes), MAJSONParseError);
    EXPECT_THROW(MAJSON::parse(QString::fromUtf8(bytes)), MAJSONParseError);
}

// "1],[2" aims at the array wrapped around the caller's text: if accepted raw, it would close the
// wrapper early and leave two values. Nesting 1100 deep is refused, while 1000 deep is accepted
// below. 1e400 is beyond the range of a double.
INSTANTIATE_TEST_SUITE_P(
    Table, MAJSONParserRefuses,
    testing::Values(BadTextCase{"loneBrace", "{"}, BadTextCase{"twoValues", "1,2"},
                    BadTextCase{"empty", ""}, BadTextCase{"blank", "  "},
                    BadTextCase{"truncatedObject", "{\"a\":"},
                    BadTextCase{"closingBracket", "]"}, BadTextCase{"escapeTheWrapper", "1],[2"},
                    BadTextCase{"trailingGarbage", "{} x"}, BadTextCase{"nan", "NaN"},
                    BadTextCase{"hugeExponent", "1e400"},
                    BadTextCase{"tooDeep", QByteArray(1100, '[') + QByteArray(1100, ']')}),
    [](const auto& info) { return std::string(info.param.id); });

TEST(MAJSONParser, refusesBytesThatAreNotUtf8)
{
    // Strings whose bytes are not valid UTF-8 must raise the parse error instead of being read.
    EXPECT_THROW(MAJSON::parse(QByteArray("\"\xff\"")), MAJSONParseError);
    EXPECT_THROW(MAJSON::parse(QByteArray("\"\xed\xa0\x80\"")), MAJSONParseError);
}

TEST(MAJSONParser, reportsReaderTextAndOffsetInCallersText)
{
    try {
        // In the caller's text, the space after } is at index 7 and the x is at 8. The reported
        // offset must be mapped back past the wrapping bracket and past é's two UTF-8 bytes, so
        // that it lands between 7 and 9.
        MAJSON::parse(u"{\"é\":1} x"_s);
        FAIL() << "no error";
    } catch (const MAJSONParseError& error) {
        // Inside the wrapping array Qt names trailing garbage a missing separator.
        EXPECT_EQ(error.kind(), QJsonParseError::MissingValueSeparator);
        EXPECT_EQ(error.description(), u"missing value separator"_s);
        EXPECT_GE(error.offset(), 7);
        EXPECT_LE(error.offset(), 9);
    }
}

// A text of many tiny values costs many times its size once read: past the budget it is refused
// before a value is built, in both encodings; commas inside strings are no values.
TEST(MAJSONParser, refusesMoreValuesThanTheBudget)
{
    // zeros(n) builds "[0,0,...,0]" with n zeros. Its length is 2n + 1, which is what reserve asks
    // for, and comma k sits at offset 2k.
    const auto zeros = [](qsizetype count) {
        QByteArray text = "[0";
        text.reserve(2 * count + 1);
        for (qsizetype i = 1; i < count; ++i)
            text.append(",0");
        return text.append(']');
    };
    // A list of maxValues − 1 zeros is still within the budget and reads completely.
    EXPECT_EQ(MAJSON::parse(zeros(MAJSON::maxValues - 1)).arrayData()->size(), MAJSON::maxValues - 1);
    const QByteArray over = zeros(MAJSON::maxValues);
    // The same over-budget text goes through the byte overload and the QString overload, and each
    // must stop with DocumentTooLarge at the same offset.
    for (const auto& parse : {std::function<MAJSON()>([&] { return MAJSON::parse(over); }),
                              std::function<MAJSON()>([&] { return MAJSON::parse(QString::fromLatin1(over)); })}) {
        try {
            parse();
            FAIL() << "read";
        } catch (const MAJSONParseError& error) {
            EXPECT_EQ(error.kind(), QJsonParseError::DocumentTooLarge);
            EXPECT_EQ(error.offset(), 2 * (MAJSON::maxValues - 1)); // at the comma one too many
        }
    }
    // The first string holds 2 * maxValues commas and an escaped quote before its real end. A
    // counter that took either for structure would refuse the text or miscount it, but the text
    // must read as exactly two strings.
    const QString commas = uR"([")"_s + QString(2 * MAJSON::maxValues, u',') + uR"(\"", ""])"_s;
    EXPECT_EQ(MAJSON::parse(commas).arrayData()->size(), 2);
}

TEST(MAJSONParser, acceptsNestingUpToTheReaderLimit)
{
    // A 1000-deep nest must parse, and writing it out and reparsing must give an equal value.
    const MAJSON deep = MAJSON::parse(QByteArray(1000, '[') + QByteArray(1000, ']'));
    EXPECT_EQ(deep.kind(), MAJSON::Kind::array);
    EXPECT_EQ(MAJSON::parse(written(deep)), deep);
}

TEST(MAJSONParser, roundTripsThroughTheWriter)
{
    // The text is already in the writer's form, with sorted keys, no spaces and 12345678901234567
    // above 2^53, so writing the parsed value must reproduce it character for character.
    const QString text
        = u"{\"a\":[1,-2.5,true,null,\"x\\n\"],\"b\":{\"c\":{}},\"d\":12345678901234567}"_s;
    const MAJSON value = MAJSON::parse(text);
    EXPECT_EQ(written(value), text);
    EXPECT_EQ(MAJSON::parse(written(value)), value);
}

// --- Equality and hashing --------------------------------------------------------------------

struct EqualCase {
    const char* id;
    MAJSON a;
    MAJSON b;
};

class MAJSONEqualValues : public testing::TestWithParam<EqualCase> {};

// Equal values must also hash alike under the same seed, or a Qt hash container would treat them
// as different keys.
TEST_P(MAJSONEqualValues, areEqualAndHashAlike)
{
    EXPECT_EQ(GetParam().a, GetParam().b);
    EXPECT_EQ(qHash(GetParam().a, 7), qHash(GetParam().b, 7));
}

// Numeric equality crosses representations: 1 and 1.0, 0 and -0.0, and 2^62 as qint64 and as a
// double, which holds it exactly. Strings and keys compare by canonical equivalence, so
// precomposed é equals e followed by a combining acute. Objects ignore key order.
INSTANTIATE_TEST_SUITE_P(
    Table, MAJSONEqualValues,
    testing::Values(
        EqualCase{"oneAndOnePointZero", 1, 1.0}, EqualCase{"zeroAndNegativeZero", 0, -0.0},
        EqualCase{"doubleZeroAndNegativeZero", 0.0, -0.0},
        EqualCase{"largeIntegralDouble", qint64(4611686018427387904), 4611686018427387904.0},
        EqualCase{"composedAndDecomposed", MAJSON(QString(QChar(0x00E9))),
                  MAJSON(u"e"_s + QChar(0x0301))},
        EqualCase{"objectsInAnyOrder",
                  MAJSON::object({{u"a"_s, 1}, {u"b"_s, MAJSON::array({u"x"_s})}}),
                  MAJSON::object({{u"b"_s, MAJSON::array({u"x"_s})}, {u"a"_s, 1.0}})},
        EqualCase{"equivalentKeys",
                  MAJSON::object({{QString(QChar(0x00E9)), 1}}),
                  MAJSON::object({{u"e"_s + QChar(0x0301), 1}})}),
    [](const auto& info) { return std::string(info.param.id); });

// NaN is unequal to itself. Booleans, null and strings are kept apart from look-alike numbers,
// arrays compare in order, strings compare case-sensitively, and 2^53 + 1 stays apart from the
// double 2^53.
TEST(MAJSONEquality, tellsDifferentValuesApart)
{
    EXPECT_NE(MAJSON(nan), MAJSON(nan));
    EXPECT_NE(MAJSON(1), MAJSON(true));
    EXPECT_NE(MAJSON(0), MAJSON());
    EXPECT_NE(MAJSON(u"1"_s), MAJSON(1));
    EXPECT_NE(MAJSON(qint64(9007199254740993)), MAJSON(9007199254740992.0));
    EXPECT_NE(MAJSON::array({1, 2}), MAJSON::array({2, 1}));
    EXPECT_NE(MAJSON::object({{u"a"_s, 1}}), MAJSON::object({{u"a"_s, 1}, {u"b"_s, 1}}));
    EXPECT_NE(MAJSON(u"a"_s), MAJSON(u"A"_s));
}

TEST(MAJSONEquality, pairsWithRepeatedKeyKeepTheLast)
{
    // MAJSON::object applies the same last-wins rule that the parser keeps for repeated keys.
    const MAJSON value = MAJSON::object({{u"a"_s, 1}, {u"a"_s, 2}});
    EXPECT_EQ(value, MAJSON::object({{u"a"_s, 2}}));
    EXPECT_EQ(value.objectValue()->size(), 1);
    // Canonically equivalent keys count as one key, so the later pair wins and a lookup by the
    // precomposed form finds its value, 2.
    const MAJSON equivalent
        = MAJSON::object({{QString(QChar(0x00E9)), 1}, {u"e"_s + QChar(0x0301), 2}});
    EXPECT_EQ(equivalent.objectValue()->size(), 1);
    EXPECT_EQ(equivalent[QString(QChar(0x00E9))], MAJSON(2));
}

// --- Accessors --------------------------------------------------------------------------------

TEST(MAJSONAccessors, intValueOnlyForIntegralNumbersWithinInt64)
{
    // 9.3e18 and 2^63 both exceed the int64 maximum of about 9.22e18, so they give no integer.
    // -2^63 is exactly the minimum, so it converts.
    EXPECT_FALSE(MAJSON(2.5).intValue());
    EXPECT_FALSE(MAJSON(9.3e18).intValue());
    EXPECT_FALSE(MAJSON(9223372036854775808.0).intValue());
    EXPECT_FALSE(MAJSON(nan).intValue());
    EXPECT_FALSE(MAJSON(inf).intValue());
    EXPECT_FALSE(MAJSON(u"3"_s).intValue());
    EXPECT_EQ(MAJSON(-9223372036854775808.0).intValue(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(MAJSON(-0.0).intValue(), 0);
    EXPECT_EQ(MAJSON(12.0).intValue(), 12);
}

TEST(MAJSONAccessors, areTotal)
{
    const MAJSON array = MAJSON::array({u"a"_s, 2});
    // Indexing off either end, indexing an array by key, and indexing an object by position all
    // yield an empty result instead of failing. Typed accessors on the wrong kind do the same.
    EXPECT_FALSE(array[-1]);
    EXPECT_FALSE(array[2]);
    EXPECT_EQ(array[1], MAJSON(2));
    EXPECT_FALSE(array[u"a"]);
    const MAJSON object = MAJSON::object({{u"a"_s, 1}});
    EXPECT_FALSE(object[0]);
    EXPECT_FALSE(object[u"b"]);
    EXPECT_EQ(object[u"a"], MAJSON(1));
    EXPECT_FALSE(MAJSON(true).stringValue());
    EXPECT_FALSE(MAJSON(u"x"_s).boolValue());
    EXPECT_FALSE(MAJSON().arrayValue());
    EXPECT_FALSE(array.objectValue());
    // An integer number also answers doubleValue, and isNull holds for the default-constructed
    // value but not for 0.
    EXPECT_EQ(MAJSON(7).doubleValue(), 7.0);
    EXPECT_TRUE(MAJSON().isNull());
    EXPECT_FALSE(MAJSON(0).isNull());
}

} // namespace
