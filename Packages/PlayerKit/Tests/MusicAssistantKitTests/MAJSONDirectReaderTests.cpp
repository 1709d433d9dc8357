// The direct JSON reader against Qt's: for every text it reads, the value is the one the reading
// through Qt's reader gives, down to integer or double, key order and the exact code units; the
// texts it declines still parse (or fail) through Qt's reader.
#include "MusicAssistantKit/MAJSON.h"
#include "MusicAssistantKit/MAJSONDirectReader.h"
#include "MusicAssistantKit/MAJSONParseError.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <QByteArray>

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace {

// Deeper than the direct reader goes and within Qt's own limit: the value inside is read by
// Qt's reader.
constexpr int qtOnlyDepth = 600;

// Wraps the text in 600 arrays so Qt's reader reads the whole value, then unwraps one array per
// level. A parse error, or any level that is not a one-element array, gives nullopt. That also
// rejects input that is not exactly one value.
std::optional<MAJSON> parsedByQt(const QByteArray& utf8)
{
    // Example: "1,2" becomes 600 brackets around 1,2. That parses, but the innermost array has two
    // elements, so the result is nullopt. An empty text likewise leaves an innermost array with no
    // elements.
    const QByteArray nested = QByteArray(qtOnlyDepth, '[') + utf8 + QByteArray(qtOnlyDepth, ']');
    MAJSON value;
    try {
        value = MAJSON::parse(nested);
    } catch (const MAJSONParseError&) {
        return std::nullopt;
    }
    for (int level = 0; level < qtOnlyDepth; ++level) {
        const MAJSON::Array* elements = value.arrayData();
        if (!elements || elements->size() != 1)
            return std::nullopt;
        const MAJSON inner = elements->front();
        // The element is first taken into a local so that value is not assigned from a reference
        // into its own storage.
        value = inner;
    }
    return value;
}

// Equal as values and in every detail MAJSON's equality lets pass: the number's form, the
// string's code units (not only canonically), and the members' order.
::testing::AssertionResult identical(const MAJSON& a, const MAJSON& b)
{
    // The comparison is recursive and returns the first difference found, so a failure names the
    // innermost point where the values part.
    if (a.kind() != b.kind())
        return ::testing::AssertionFailure() << "kinds differ";
    switch (a.kind()) {
    case MAJSON::Kind::null:
        return ::testing::AssertionSuccess();
    case MAJSON::Kind::boolean:
        return a.boolValue() == b.boolValue() ? ::testing::AssertionSuccess()
                                              : ::testing::AssertionFailure() << "booleans differ";
    case MAJSON::Kind::number:
        // Compares the integer flag as well as both numeric readings, so a value read as integer 2
        // and one read as double 2.0 are told apart.
        if (a.isExactInteger() != b.isExactInteger() || a.doubleValue() != b.doubleValue()
            || a.intValue() != b.intValue())
            return ::testing::AssertionFailure() << "numbers differ";
        return ::testing::AssertionSuccess();
    case MAJSON::Kind::string:
        // QString equality compares code units, so two spellings of the same character that differ
        // in code units fail here.
        return *a.stringData() == *b.stringData()
                   ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << "strings differ: " << a.stringData()->toStdString();
    case MAJSON::Kind::array: {
        const MAJSON::Array& x = *a.arrayData();
        const MAJSON::Array& y = *b.arrayData();
        if (x.size() != y.size())
            return ::testing::AssertionFailure() << "array sizes differ";
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (auto result = identical(x[i], y[i]); !result)
                return result;
        }
        return ::testing::AssertionSuccess();
    }
    case MAJSON::Kind::object: {
        const MAJSON::Object& x = *a.objectData();
        const MAJSON::Object& y = *b.objectData();
        if (x.size() != y.size())
            return ::testing::AssertionFailure() << "member counts differ";
        for (qsizetype i = 0; i < x.size(); ++i) {
            // Members are compared by position, so the same members in another order fail.
            if (x[i].key != y[i].key)
                return ::testing::AssertionFailure() << "keys differ: " << x[i].key.toStdString();
            if (auto result = identical(x[i].value, y[i].value); !result)
                return result;
        }
        return ::testing::AssertionSuccess();
    }
    }
    return ::testing::AssertionFailure() << "unknown kind";
}

struct TextCase {
    const char* id;
    QByteArray utf8;
};

class MAJSONDirectReaderReads : public testing::TestWithParam<TextCase> {};

TEST_P(MAJSONDirectReaderReads, whatQtsReaderReads)
{
    // The same text is read three ways: by the direct reader from bytes, by the direct reader from
    // the decoded QString, and through MAJSON::parse. Each result must match Qt's exactly.
    const QByteArray& utf8 = GetParam().utf8;
    const std::optional<MAJSON> expected = parsedByQt(utf8);
    ASSERT_TRUE(expected) << "Qt's reader refuses the text";

    const std::optional<MAJSON> fromBytes = MAJSONDirectReader::read(QByteArrayView(utf8));
    const std::optional<MAJSON> fromText = MAJSONDirectReader::read(QStringView(QString::fromUtf8(utf8)));
    ASSERT_TRUE(fromBytes);
    ASSERT_TRUE(fromText);
    EXPECT_TRUE(identical(*fromBytes, *expected));
    EXPECT_TRUE(identical(*fromText, *expected));
    EXPECT_TRUE(identical(MAJSON::parse(utf8), *expected));
}

// Rows cover integers up to 9007199254740993, which must stay exact, and whole doubles such as 1e2
// that must read as integers. Members must come out in whatever order, and with whichever repeated
// key, Qt's reader gives. 400 levels of nesting are still read directly.
INSTANTIATE_TEST_SUITE_P(
    Table, MAJSONDirectReaderReads,
    testing::Values(
        TextCase{"literals", "[true,false,null]"},
        TextCase{"bareScalar", " \t\r\n42\n"},
        TextCase{"integers", "[0,-5,7,123456789012345678,-123456789012345678,9007199254740993]"},
        TextCase{"wholeDoublesBecomeIntegers", "[1.0,1e2,1E+2,-2.50e1,4503599627370496.0]"},
        TextCase{"doubles", "[1.5,-2.5,2.5e-3,0.1,3.14159265358979,-4.9e-300]"},
        TextCase{"strings", R"(["","plain","tab\tnew\nline","quote\" slash\\ solidus\/","\b\f\r"])"},
        TextCase{"unicodeEscapes", R"(["caf\u00e9","\u20AC","\u0041"])"},
        TextCase{"rawUnicode", "[\"caf\xc3\xa9\",\"\xe2\x82\xac\",\"\xf0\x9f\x98\x80\",\"\xef\xbf\xbd\"]"},
        TextCase{"membersSorted", R"({"zeta":1,"alpha":{"b":[],"a":{}},"Mid":true,"_u":null,"9":2})"},
        TextCase{"repeatedKeysKeepTheLast", R"({"a":1,"b":2,"a":3,"b":{"c":4},"a":[5]})"},
        TextCase{"emptyContainers", "[{},[],{\"x\":[]}]"},
        TextCase{"spacesEverywhere", " { \"a\" : [ 1 , 2 ] , \"b\" : { } } "},
        TextCase{"nestedWithinReach", QByteArray(400, '[') + "1" + QByteArray(400, ']')},
        TextCase{"resultFrame",
                 R"({"message_id":"7","partial":false,"result":[{"item_id":"1","name":"Album","year":1999,)"
                 R"("metadata":{"images":[{"type":"thumb","remotely_accessible":true}],"popularity":42,)"
                 R"("review":null},"artists":[{"item_id":"2","external_ids":[["musicbrainz","1f9d"]]}]}]})"}),
    [](const auto& info) { return std::string(info.param.id); });

// Holds texts the direct reader must decline from both bytes and QString. Some are malformed.
// Others use number or string forms it leaves to Qt: negative zero, 0.0, huge or tiny exponents,
// 19-digit integers, non-ASCII or escaped keys, surrogate and NUL escapes, raw controls and
// noncharacters. The last nests 1100 levels.
class MAJSONDirectReaderDeclines : public testing::TestWithParam<TextCase> {};

// Declined texts are left to Qt's reader, which gives the value or the error as before.
TEST_P(MAJSONDirectReaderDeclines, andQtsReaderDecides)
{
    const QByteArray& utf8 = GetParam().utf8;
    EXPECT_FALSE(MAJSONDirectReader::read(QByteArrayView(utf8)));
    EXPECT_FALSE(MAJSONDirectReader::read(QStringView(QString::fromUtf8(utf8))));

    // When Qt's reader also refuses the text, MAJSON::parse must throw. Otherwise its result must
    // match Qt's exactly.
    const std::optional<MAJSON> expected = parsedByQt(utf8);
    if (!expected) {
        EXPECT_THROW(MAJSON::parse(utf8), MAJSONParseError);
        return;
    }
    EXPECT_TRUE(identical(MAJSON::parse(utf8), *expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MAJSONDirectReaderDeclines,
    testing::Values(
        TextCase{"empty", ""}, TextCase{"blank", "  "}, TextCase{"truncated", "{\"a\":"},
        TextCase{"trailingGarbage", "{} x"}, TextCase{"twoValues", "1,2"},
        TextCase{"trailingComma", "[1,]"}, TextCase{"leadingZero", "01"},
        TextCase{"wordRunsOn", "truex"}, TextCase{"nan", "NaN"},
        TextCase{"negativeZero", "-0"}, TextCase{"zeroDouble", "0.0"},
        TextCase{"hugeExponent", "1e400"}, TextCase{"tinyExponent", "1e-400"},
        TextCase{"nineteenDigits", "1234567890123456789"}, TextCase{"beyondInt64", "9223372036854775808"},
        TextCase{"wholeDoubleAbove2To53", "9007199254740993.0"}, TextCase{"largeWholeDouble", "1e300"},
        TextCase{"nonAsciiKey", "{\"\xc3\xa9\":1}"}, TextCase{"escapedKey", R"({"a\u0062":1})"},
        TextCase{"loneSurrogateEscape", R"(["\ud800"])"}, TextCase{"surrogatePairEscape", R"(["\ud83d\ude00"])"},
        TextCase{"nulEscape", R"(["\u0000"])"}, TextCase{"unknownEscape", R"(["\x"])"},
        TextCase{"rawControl", "[\"a\tb\"]"}, TextCase{"noncharacter", "[\"\xef\xbf\xbe\"]"},
        TextCase{"tooDeep", QByteArray(1100, '[') + QByteArray(1100, ']')}),
    [](const auto& info) { return std::string(info.param.id); });

// Bytes only: as text they would already be replacement characters.
TEST(MAJSONDirectReader, declinesBytesThatAreNotStrictUtf8)
{
    // Each byte sequence is refused by both readers. The hex form in the failure message shows
    // which sequence broke the expectation.
    for (const QByteArray& utf8 : {QByteArray("[\"\xff\"]"), QByteArray("[\"\xed\xa0\x80\"]"),
                                   QByteArray("[\"\xc0\xaf\"]"), QByteArray("[\"\xe2\x82\"]")}) {
        EXPECT_FALSE(MAJSONDirectReader::read(QByteArrayView(utf8))) << utf8.toHex().constData();
        EXPECT_THROW(MAJSON::parse(utf8), MAJSONParseError) << utf8.toHex().constData();
    }
}

TEST(MAJSONDirectReader, declinesALoneSurrogateInText)
{
    QString text = u"[\"a"_s;
    // The QString holds an unpaired surrogate directly, which only the QStringView path can
    // receive.
    text += QChar(0xD800);
    text += u"\"]"_s;
    EXPECT_FALSE(MAJSONDirectReader::read(QStringView(text)));
    EXPECT_NO_THROW(MAJSON::parse(text)); // Qt's reader still reads it
}

TEST(MAJSONDirectReader, leavesDeepNestingToQtsReader)
{
    // 700 levels is past the direct reader's depth but within Qt's, so MAJSON::parse still returns
    // an array.
    const QByteArray deep = QByteArray(700, '[') + QByteArray(700, ']');
    EXPECT_FALSE(MAJSONDirectReader::read(QByteArrayView(deep)));
    EXPECT_EQ(MAJSON::parse(deep).kind(), MAJSON::Kind::array);
}

} // namespace
