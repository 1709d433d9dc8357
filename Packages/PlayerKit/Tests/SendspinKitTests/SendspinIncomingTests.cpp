// Reading server text frames: one table of frame texts and what each reads as.
#include "Printing.h"
#include "SendspinKit/Messages/SendspinIncoming.h"
#include "SendspinKit/SendspinError.h"

#include <gtest/gtest.h>

#include <variant>

using namespace SendspinKit;
using namespace Qt::StringLiterals;

namespace {

using Outcome = std::variant<SendspinIncoming, SendspinError>;

// Turns a thrown SendspinError into a value, so each table row can compare errors and messages the
// same way. Any other exception type still escapes and fails the test.
Outcome read(const QString& text)
{
    // decode either returns a message or throws; it never returns an error value.
    try {
        return SendspinIncoming::decode(text);
    } catch (const SendspinError& error) {
        return error;
    }
}

// The payload of malformed is the message type that failed. The table uses "unknown" wherever no
// string type could be read from the frame.
Outcome malformed(const char* type)
{
    return SendspinError::malformed(QString::fromUtf8(type));
}

// Wraps one message alternative as the decoded SendspinIncoming that a table row expects.
Outcome message(SendspinIncoming::Message value)
{
    return SendspinIncoming{std::move(value)};
}

// The hello that the table's server/hello frames should read as: server s1, name Home, version 1,
// role player@v1. connection_reason is absent unless a reason is given.
SendspinServerHello serverHello(std::optional<QString> reason = std::nullopt)
{
    return {u"s1"_s, u"Home"_s, 1, {u"player@v1"_s}, std::move(reason)};
}

// A player command with only a volume. Mute and static delay stay empty, as they do in frames that
// omit them.
SendspinPlayerCommand playerCommand(SendspinCommandKind kind, std::optional<qint64> volume = std::nullopt)
{
    return {std::move(kind), volume, std::nullopt, std::nullopt};
}

// id names the generated test, frame is the raw text handed to decode, and expected is either the
// message or the error.
struct IncomingCase {
    const char* id;
    const char* frame;
    Outcome expected;
};

// Parameterized over the table below, with rows grouped by message type.
class Incoming : public testing::TestWithParam<IncomingCase> {};

TEST_P(Incoming, readsAsExpected)
{
    const Outcome outcome = read(QString::fromUtf8(GetParam().frame));
    // If decode failed, the row must expect an error too; the streamed case text shows what failed
    // when it did not.
    if (const auto* error = std::get_if<SendspinError>(&outcome)) {
        ASSERT_TRUE(std::holds_alternative<SendspinError>(GetParam().expected)) << error->caseText().toStdString();
        EXPECT_EQ(*error, std::get<SendspinError>(GetParam().expected));
    } else {
        ASSERT_TRUE(std::holds_alternative<SendspinIncoming>(GetParam().expected));
        const auto& got = std::get<SendspinIncoming>(outcome).message;
        const auto& want = std::get<SendspinIncoming>(GetParam().expected).message;
        // Checking the variant index first gives a clear failure when the message kind differs,
        // before == compares the contents.
        EXPECT_EQ(got.index(), want.index());
        EXPECT_TRUE(got == want);
    }
}

// The type is read first: text that is not a JSON object with a string type is
// malformed("unknown"), even with a good payload. A known type with a bad payload is malformed
// with that type. Integer fields take whole doubles (1e3 gives 1000) but not fractions, values
// beyond int64, strings or booleans. Null optionals read as absent, and extra members are ignored.
// Unknown types, including case variants, come back Ignored with the type unchanged. The int64
// minimum is written as -9223372036854775807 - 1 because 9223372036854775808 does not fit the
// type.
INSTANTIATE_TEST_SUITE_P(Table, Incoming, testing::Values(
    // The type comes first.
    IncomingCase{"notJSON", "server/hello", malformed("unknown")},
    IncomingCase{"empty", "", malformed("unknown")},
    IncomingCase{"truncated", R"({"type":"server/time","payload":{"client_tr)", malformed("unknown")},
    IncomingCase{"array", "[]", malformed("unknown")},
    IncomingCase{"bareString", R"("server/time")", malformed("unknown")},
    IncomingCase{"noType", "{}", malformed("unknown")},
    IncomingCase{"typeNumber", R"({"type":7})", malformed("unknown")},
    IncomingCase{"typeNull", R"({"type":null})", malformed("unknown")},
    IncomingCase{"typeObjectWithGoodPayload",
                 R"({"type":{"x":1},"payload":{"client_transmitted":1,"server_received":2,"server_transmitted":3}})",
                 malformed("unknown")},
    // server/time
    IncomingCase{"serverTime",
                 R"({"type":"server/time","payload":{"client_transmitted":9223372036854775807,)"
                 R"("server_received":-9223372036854775808,"server_transmitted":3}})",
                 message(SendspinServerTime{9223372036854775807LL, -9223372036854775807LL - 1, 3})},
    IncomingCase{"serverTimeWholeDoubles",
                 R"({"type":"server/time","payload":{"client_transmitted":1e3,"server_received":2.0,"server_transmitted":3}})",
                 message(SendspinServerTime{1000, 2, 3})},
    IncomingCase{"serverTimeNoPayload", R"({"type":"server/time"})", malformed("server/time")},
    IncomingCase{"serverTimeNullPayload", R"({"type":"server/time","payload":null})", malformed("server/time")},
    IncomingCase{"serverTimeArrayPayload", R"({"type":"server/time","payload":[1,2,3]})", malformed("server/time")},
    IncomingCase{"serverTimeMissingMember",
                 R"({"type":"server/time","payload":{"client_transmitted":1,"server_transmitted":3}})",
                 malformed("server/time")},
    IncomingCase{"serverTimeFraction",
                 R"({"type":"server/time","payload":{"client_transmitted":1.5,"server_received":2,"server_transmitted":3}})",
                 malformed("server/time")},
    IncomingCase{"serverTimeBeyondInt64",
                 R"({"type":"server/time","payload":{"client_transmitted":9.3e18,"server_received":2,"server_transmitted":3}})",
                 malformed("server/time")},
    IncomingCase{"serverTimeString",
                 R"({"type":"server/time","payload":{"client_transmitted":"1","server_received":2,"server_transmitted":3}})",
                 malformed("server/time")},
    IncomingCase{"serverTimeBoolean",
                 R"({"type":"server/time","payload":{"client_transmitted":true,"server_received":2,"server_transmitted":3}})",
                 malformed("server/time")},
    // server/hello
    IncomingCase{"serverHello",
                 R"({"type":"server/hello","payload":{"server_id":"s1","name":"Home","version":1,"active_roles":["player@v1"]}})",
                 message(serverHello())},
    IncomingCase{"serverHelloNullReason",
                 R"({"type":"server/hello","payload":{"server_id":"s1","name":"Home","version":1,)"
                 R"("active_roles":["player@v1"],"connection_reason":null}})",
                 message(serverHello())},
    IncomingCase{"serverHelloReason",
                 R"({"type":"server/hello","payload":{"server_id":"s1","name":"Home","version":1,)"
                 R"("active_roles":["player@v1"],"connection_reason":"playback"}})",
                 message(serverHello(u"playback"_s))},
    IncomingCase{"serverHelloNoRoles",
                 R"({"type":"server/hello","payload":{"server_id":"s1","name":"Home","version":1}})",
                 malformed("server/hello")},
    IncomingCase{"serverHelloRoleNotString",
                 R"({"type":"server/hello","payload":{"server_id":"s1","name":"Home","version":1,"active_roles":[1]}})",
                 malformed("server/hello")},
    IncomingCase{"extraMembersEverywhere",
                 R"({"type":"server/hello","id":3,"payload":{"server_id":"s1","name":"Home","version":1,)"
                 R"("active_roles":["player@v1"],"more":{"a":[1]}},"trailer":null})",
                 message(serverHello())},
    // stream/start
    IncomingCase{"streamStartEmpty", R"({"type":"stream/start","payload":{}})",
                 message(SendspinStreamStart{})},
    IncomingCase{"streamStart",
                 R"({"type":"stream/start","payload":{"server_transmitted":5,"player":{"codec":"pcm",)"
                 R"("sample_rate":48000.0,"channels":2,"bit_depth":16,"codec_header":"h","x":1}}})",
                 message(SendspinStreamStart{5, SendspinStreamFormat{u"pcm"_s, 48000, 2, 16, u"h"_s}})},
    IncomingCase{"streamStartNoBitDepth",
                 R"({"type":"stream/start","payload":{"player":{"codec":"pcm","sample_rate":48000,"channels":2}}})",
                 malformed("stream/start")},
    IncomingCase{"streamStartHalfSampleRate",
                 R"({"type":"stream/start","payload":{"player":{"codec":"pcm","sample_rate":48000.5,)"
                 R"("channels":2,"bit_depth":16}}})",
                 malformed("stream/start")},
    // stream/clear and stream/end never fail once their type is read.
    IncomingCase{"streamEndNoPayload", R"({"type":"stream/end"})", message(SendspinStreamEnd{})},
    IncomingCase{"streamEndRolesString", R"({"type":"stream/end","payload":{"roles":"x"}})",
                 message(SendspinStreamEnd{})},
    IncomingCase{"streamEndRoles", R"({"type":"stream/end","payload":{"roles":["player"]}})",
                 message(SendspinStreamEnd{QStringList{u"player"_s}})},
    IncomingCase{"streamClearPayloadNumber", R"({"type":"stream/clear","payload":4})",
                 message(SendspinStreamClear{})},
    IncomingCase{"streamClearRoles", R"({"type":"stream/clear","payload":{"roles":[]}})",
                 message(SendspinStreamClear{QStringList{}})},
    // group/update
    IncomingCase{"groupUpdateEmpty", R"({"type":"group/update","payload":{}})", message(SendspinGroupUpdate{})},
    IncomingCase{"groupUpdate",
                 R"({"type":"group/update","payload":{"playback_state":"playing","group_id":"g","group_name":null}})",
                 message(SendspinGroupUpdate{u"playing"_s, u"g"_s, std::nullopt})},
    IncomingCase{"groupUpdateIDNumber", R"({"type":"group/update","payload":{"group_id":5}})",
                 malformed("group/update")},
    // server/command
    IncomingCase{"commandVolume", R"({"type":"server/command","payload":{"player":{"command":"volume","volume":40}}})",
                 message(SendspinServerCommand{playerCommand(SendspinCommandKind::volume(), 40)})},
    IncomingCase{"commandMute", R"({"type":"server/command","payload":{"player":{"command":"mute","mute":true}}})",
                 message(SendspinServerCommand{SendspinPlayerCommand{SendspinCommandKind::mute(), std::nullopt, true,
                                                                     std::nullopt}})},
    IncomingCase{"commandStaticDelay",
                 R"({"type":"server/command","payload":{"player":{"command":"set_static_delay","static_delay_ms":20}}})",
                 message(SendspinServerCommand{SendspinPlayerCommand{SendspinCommandKind::setStaticDelay(),
                                                                     std::nullopt, std::nullopt, 20}})},
    IncomingCase{"commandOther", R"({"type":"server/command","payload":{"player":{"command":"next"}}})",
                 message(SendspinServerCommand{playerCommand(SendspinCommandKind::other(u"next"_s))})},
    IncomingCase{"commandCaseDiffers", R"({"type":"server/command","payload":{"player":{"command":"Volume"}}})",
                 message(SendspinServerCommand{playerCommand(SendspinCommandKind::other(u"Volume"_s))})},
    IncomingCase{"commandEmpty", R"({"type":"server/command","payload":{}})", message(SendspinServerCommand{})},
    IncomingCase{"commandWithoutCommand", R"({"type":"server/command","payload":{"player":{"volume":3}}})",
                 malformed("server/command")},
    IncomingCase{"commandNull", R"({"type":"server/command","payload":{"player":{"command":null}}})",
                 malformed("server/command")},
    IncomingCase{"commandMuteNumber", R"({"type":"server/command","payload":{"player":{"command":"mute","mute":1}}})",
                 malformed("server/command")},
    // Unknown types, whatever their payload.
    IncomingCase{"typeCaseDiffers", R"({"type":"Server/Hello","payload":5})",
                 message(SendspinIncoming::Ignored{u"Server/Hello"_s})},
    IncomingCase{"unknownType", R"({"type":"x/y"})", message(SendspinIncoming::Ignored{u"x/y"_s})},
    IncomingCase{"typeKeptUnchanged", R"({"type":" server/time\u00e9"})",
                 message(SendspinIncoming::Ignored{u" server/time\u00e9"_s})},
    IncomingCase{"authReplyIsIgnored", R"({"type":"auth_ok"})", message(SendspinIncoming::Ignored{u"auth_ok"_s})}),
    [](const auto& info) { return std::string(info.param.id); });

// For text the JSON reader rejects, the only exception decode may throw is a malformed
// SendspinError. A text that happens to decode without throwing also passes.
TEST(SendspinIncomingBadText, failsOnlyWithMalformed)
{
    // Nesting far beyond the JSON reader's limit, and text that was never UTF-8.
    const QString deep = u"{\"type\":\"server/time\",\"payload\":"_s + QString(5000, u'[') +
                         QString(5000, u']') + u'}';
    // 0xD800 is a high surrogate with no low surrogate after it, so the string is not well-formed
    // UTF-16.
    const QString lone = u"{\"type\":\""_s + QChar(0xD800) + u"\"}"_s;
    // Besides the two texts above, four U+FFFD replacement characters and a single NUL character.
    for (const QString& text : {deep, lone, QString(4, QChar(0xFFFD)), QString(u"\0"_s)}) {
        try {
            (void)SendspinIncoming::decode(text);
        } catch (const SendspinError& error) {
            // Only the kind is compared, because the type payload for these texts is not pinned
            // down.
            EXPECT_EQ(error.kind(), SendspinError::Kind::malformed);
        }
    }
}

} // namespace
