// Classification of incoming frames, including the size cap.
#include "MusicAssistantKit/MAEnvelope.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace {

MAEnvelope classify(const char* frame)
{
    return MAEnvelope::parse(QString::fromUtf8(frame));
}

// partial defaults to false, which is also what a frame gets when "partial" is missing or is not a
// boolean.
MAEnvelope::Result result(const char* id, MAJSON value, bool partial = false)
{
    return {QString::fromUtf8(id), std::move(value), partial};
}

// details defaults to empty, which is what a frame gets when details are missing or are not text.
MAEnvelope::Error error(const char* id, qint64 code, const char* details = "")
{
    return {QString::fromUtf8(id), code, QString::fromUtf8(details)};
}

struct EnvelopeCase {
    const char* id;
    const char* frame;
    MAEnvelope expected;
};

class Envelopes : public testing::TestWithParam<EnvelopeCase> {};

TEST_P(Envelopes, classifyAsExpected)
{
    const MAEnvelope envelope = classify(GetParam().frame);
    // The variant index is checked first, so a frame classified as the wrong kind is reported as
    // such before full equality is checked.
    EXPECT_EQ(envelope.value.index(), GetParam().expected.value.index());
    EXPECT_TRUE(envelope == GetParam().expected);
}

// A default-constructed envelope: every frame the parser cannot place compares equal to it.
const MAEnvelope unknown{};

// Expected record for the serverInfo row, with schema version 28 and minimum supported version 24.
MAServerInfo serverInfo(const char* id)
{
    MAServerInfo record;
    record.serverID = QString::fromUtf8(id);
    record.schemaVersion = 28;
    record.minSupportedSchemaVersion = 24;
    return record;
}

INSTANTIATE_TEST_SUITE_P(Table, Envelopes, testing::Values(
    EnvelopeCase{"partialResult", R"({"message_id":"42","result":[1],"partial":true})",
                 {result("42", MAJSON::array({1}), true)}},
    EnvelopeCase{"resultWithoutPartial", R"({"message_id":"42","result":[1]})", {result("42", MAJSON::array({1}))}},
    EnvelopeCase{"partialAsNumber", R"({"message_id":"42","result":[1],"partial":1})", {result("42", MAJSON::array({1}))}},
    EnvelopeCase{"numberMessageID", R"({"message_id":42,"result":"x"})", {result("42", u"x"_s)}},
    EnvelopeCase{"integralDoubleMessageID", R"({"message_id":5.0,"result":"x"})", {result("5", u"x"_s)}},
    EnvelopeCase{"negativeMessageID", R"({"message_id":-3,"result":"x"})", {result("-3", u"x"_s)}},
    EnvelopeCase{"emptyMessageID", R"({"message_id":"","result":"x"})", {result("", u"x"_s)}},
    EnvelopeCase{"fractionalMessageIDIsNoID", R"({"message_id":42.5,"result":"x"})", unknown},
    EnvelopeCase{"messageIDBeyondInt64IsNoID", R"({"message_id":9223372036854775808,"result":"x"})", unknown},
    EnvelopeCase{"nullResult", R"({"message_id":"1","result":null})", {result("1", MAJSON())}},
    EnvelopeCase{"errorReply", R"({"message_id":"1","error_code":12,"details":"Invalid command"})",
                 {error("1", 12, "Invalid command")}},
    EnvelopeCase{"errorWithoutDetails", R"({"message_id":"1","error_code":7})", {error("1", 7)}},
    EnvelopeCase{"errorWithObjectDetails", R"({"message_id":"1","error_code":7,"details":{}})", {error("1", 7)}},
    EnvelopeCase{"errorWinsOverResult", R"({"message_id":"1","error_code":7,"result":1})", {error("1", 7)}},
    EnvelopeCase{"errorCodeAtInt64Min", R"({"message_id":"1","error_code":-9223372036854775808})",
                 {error("1", std::numeric_limits<qint64>::min())}},
    EnvelopeCase{"textErrorCodeWithResult", R"({"message_id":"1","error_code":"12","result":2})", {result("1", 2)}},
    EnvelopeCase{"textErrorCodeWithoutResult", R"({"message_id":"1","error_code":"12"})", unknown},
    EnvelopeCase{"fractionalErrorCode", R"({"message_id":"1","error_code":1.5,"result":2})", {result("1", 2)}},
    EnvelopeCase{"errorCodeTwoToThe63", R"({"message_id":"1","error_code":9223372036854775808})", unknown},
    EnvelopeCase{"replyWithoutResult", R"({"message_id":"1"})", unknown},
    EnvelopeCase{"serverInfo", R"({"server_id":"s","schema_version":28,"min_supported_schema_version":24})",
                 {serverInfo("s")}},
    EnvelopeCase{"badServerInfoIsNotAnEvent",
                 R"({"server_id":"s","schema_version":"28","min_supported_schema_version":24,"event":"x"})", unknown},
    EnvelopeCase{"serverIDAloneWithEvent", R"({"server_id":"s","event":"x"})", {MAServerEvent{u"x"_s, {}, {}}}},
    EnvelopeCase{"event", R"({"event":"player_updated","object_id":"p","data":{"a":1}})",
                 {MAServerEvent{u"player_updated"_s, u"p"_s, MAJSON::object({{u"a"_s, 1}})}}},
    EnvelopeCase{"numberEvent", R"({"event":5})", unknown},
    EnvelopeCase{"emptyArray", "[]", unknown},
    EnvelopeCase{"bareNull", "null", unknown},
    EnvelopeCase{"bareNumber", "7", unknown},
    EnvelopeCase{"emptyText", "", unknown},
    EnvelopeCase{"truncatedObject", R"({"message_id":"1","res)", unknown},
    EnvelopeCase{"notUtf8Escape", R"({"event":"\ud800"})", {MAServerEvent{QString(QChar(0xD800)), {}, {}}}}),
    [](const auto& info) { return std::string(info.param.id); });

// A valid event frame whose UTF-8 form is exactly `bytes` long, padded with `pad`. Frames this
// large are built only to cross the cap: a frame over it must be refused before any parsing.
QString eventFrameOfBytes(qsizetype bytes, QChar pad, qsizetype padBytes)
{
    // head and tail are ASCII, so their QString sizes equal their UTF-8 byte counts, and room is
    // the number of bytes left for padding.
    const QString head = u"{\"event\":\"x\",\"data\":\""_s;
    const QString tail = u"\"}"_s;
    const qsizetype room = bytes - head.size() - tail.size();
    QString frame = head;
    // Adds room / padBytes pad characters, each padBytes long in UTF-8, then room % padBytes ASCII
    // 'a' to reach exactly `bytes`. For example, a room of 10 with a 3-byte pad gives 3 pads and
    // one 'a'.
    frame += QString(room / padBytes, pad);
    frame += QString(room % padBytes, u'a');
    frame += tail;
    return frame;
}

TEST(EnvelopeSizeCap, leavesAFrameJustOverTheCapUnparsed)
{
    // One byte over maxFrameBytes with ASCII padding is already refused as Unknown, even though
    // the frame is a valid event.
    const QString frame = eventFrameOfBytes(MAEnvelope::maxFrameBytes + 1, u'a', 1);
    EXPECT_TRUE(std::holds_alternative<MAEnvelope::Unknown>(MAEnvelope::parse(frame).value));
}

TEST(EnvelopeSizeCap, countsUtf8BytesNotCharacters)
{
    // A third as many UTF-16 units as the cap, but three bytes each in UTF-8.
    const QString frame = eventFrameOfBytes(MAEnvelope::maxFrameBytes + 3, QChar(0x20AC), 3);
    // Confirms the premise: counted in UTF-16 units the frame is under the cap, so only a byte
    // count can refuse it.
    ASSERT_LT(frame.size(), MAEnvelope::maxFrameBytes);
    EXPECT_TRUE(std::holds_alternative<MAEnvelope::Unknown>(MAEnvelope::parse(frame).value));
}

} // namespace
