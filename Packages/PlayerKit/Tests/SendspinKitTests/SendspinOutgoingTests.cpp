// The frames this client sends, byte for byte, and the client records read back from them.
#include "MusicAssistantKit/MAJSON.h"
#include "Printing.h"
#include "SendspinKit/Messages/SendspinClientGoodbye.h"
#include "SendspinKit/Messages/SendspinClientHello.h"
#include "SendspinKit/Messages/SendspinClientState.h"
#include "SendspinKit/Messages/SendspinClientTime.h"
#include "SendspinKit/Messages/SendspinOutgoing.h"

#include <gtest/gtest.h>

using namespace SendspinKit;
using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace {

// A client hello with overridable client ID and name. The device info and the player support (one
// PCM format, buffer 1048576, volume and mute) are fixed.
SendspinClientHello hello(QString clientID = u"tavlen-x"_s, QString name = u"Tavlen (box)"_s)
{
    return SendspinClientHello(std::move(clientID), std::move(name), {u"Tavlen"_s, u"Tavlen"_s, u"1.0"_s},
                               {{{u"pcm"_s, 2, 48000, 16}}, 1048576, {u"volume"_s, u"mute"_s}});
}

// The payload of a written frame read back as Record.
template <typename Record>
Record readBack(const QString& frame)
{
    // The frame's type is not checked here; only its "payload" member is decoded.
    const MAJSON root = MAJSON::parse(frame);
    return (*root[u"payload"]).decode<Record>();
}

// Golden frames are compact JSON with keys sorted at every level, each message wrapped as
// {"payload":…,"type":…}. The auth frame is the exception: flat, with client_id, token and type at
// the top.
TEST(SendspinOutgoing, writesTheGoldenFrames)
{
    EXPECT_EQ(SendspinOutgoing::encode(SendspinClientTime{42}),
              uR"({"payload":{"client_transmitted":42},"type":"client/time"})"_s);
    // The four-argument player state fills static_delay_ms with 0 and supported_commands with an
    // empty list.
    EXPECT_EQ(SendspinOutgoing::encode(SendspinClientState{true, SendspinPlayerState(50, false, 300, 150)}),
              uR"({"payload":{"available":true,"player":{"min_buffer_ms":150,"muted":false,)"
              uR"("required_lead_time_ms":300,"static_delay_ms":0,"supported_commands":[],"volume":50}},)"
              uR"("type":"client/state"})"_s);
    EXPECT_EQ(SendspinOutgoing::encode(SendspinClientGoodbye{SendspinGoodbyeReason::userRequest}),
              uR"({"payload":{"reason":"user_request"},"type":"client/goodbye"})"_s);
    // authFrame takes the token first and the client ID second: "T" ends up under token.
    EXPECT_EQ(SendspinOutgoing::authFrame(u"T"_s, u"C"_s), uR"({"client_id":"C","token":"T","type":"auth"})"_s);
    EXPECT_EQ(SendspinOutgoing::encode(hello()),
              uR"({"payload":{"client_id":"tavlen-x","device_info":{"manufacturer":"Tavlen",)"
              uR"x("product_name":"Tavlen","software_version":"1.0"},"name":"Tavlen (box)",)x"
              uR"("player@v1_support":{"buffer_capacity":1048576,"supported_commands":["volume","mute"],)"
              uR"("supported_formats":[{"bit_depth":16,"channels":2,"codec":"pcm","sample_rate":48000}]},)"
              uR"("supported_roles":["player@v1"],"version":1},"type":"client/hello"})"_s);
}

TEST(SendspinOutgoing, writesAnyTypeAndPayloadInTheEnvelope)
{
    // The envelope writes any type and payload: the int64 minimum survives exactly, a null member
    // is kept, and z sorts after a.
    EXPECT_EQ(SendspinOutgoing::encode(u"a/b"_s, MAJSON::object({{u"z"_s, -9223372036854775807LL - 1},
                                                                    {u"a"_s, MAJSON()}})),
              uR"({"payload":{"a":null,"z":-9223372036854775808},"type":"a/b"})"_s);
}

// The four-argument constructor clamps the volume into 0..100. The six-argument one keeps 150 as
// given.
TEST(SendspinPlayerState, clampsTheVolumeOnlyWhenBuiltFromTheFourFields)
{
    EXPECT_EQ(SendspinPlayerState(150, true, 1, 2).volume, 100);
    EXPECT_EQ(SendspinPlayerState(-5, true, 1, 2).volume, 0);
    EXPECT_EQ(SendspinPlayerState(100, true, 1, 2).volume, 100);
    // The four-argument form equals the six-argument one with static delay 0 and no commands.
    EXPECT_EQ(SendspinPlayerState(0, true, 1, 2), SendspinPlayerState(0, true, 0, 1, 2, {}));
    EXPECT_EQ(SendspinPlayerState(150, true, 7, 1, 2, {u"x"_s}).volume, 150);
    // The clamped value, not the requested 150 or -5, is what goes out on the wire.
    EXPECT_TRUE(SendspinOutgoing::encode(SendspinClientState{false, SendspinPlayerState(150, true, 1, 2)})
                    .contains(u"\"volume\":100}"));
    EXPECT_TRUE(SendspinOutgoing::encode(SendspinClientState{false, SendspinPlayerState(-5, true, 1, 2)})
                    .contains(u"\"volume\":0}"));
}

TEST(SendspinOutgoing, keepsAnyTextValidJSON)
{
    // A quote, backslash, slash, the control characters 0x01 and 0x1f, a newline, a non-ASCII
    // letter and an emoji outside the BMP, stored as a surrogate pair.
    const QString awkward = u"q\"b\\s/c\x01\x1f\n é😀"_s;
    const QString frame = SendspinOutgoing::authFrame(awkward, awkward);
    // Parsing the frame back shows that every character was escaped into valid JSON and returns
    // unchanged.
    const MAJSON root = MAJSON::parse(frame);
    EXPECT_EQ(root[u"token"]->stringValue(), awkward);
    EXPECT_EQ(root[u"client_id"]->stringValue(), awkward);
    EXPECT_EQ(readBack<SendspinClientHello>(SendspinOutgoing::encode(hello(awkward, awkward))),
              hello(awkward, awkward));
}

// Each client record, encoded and then decoded from its payload, must equal the original,
// including a negative client time.
TEST(SendspinOutgoing, clientRecordsReadBackEqual)
{
    const SendspinClientState state{true, SendspinPlayerState(7, true, 12, 300, 150, {u"volume"_s})};
    EXPECT_EQ(readBack<SendspinClientHello>(SendspinOutgoing::encode(hello())), hello());
    EXPECT_EQ(readBack<SendspinClientState>(SendspinOutgoing::encode(state)), state);
    EXPECT_EQ(readBack<SendspinClientTime>(SendspinOutgoing::encode(SendspinClientTime{-1})), SendspinClientTime{-1});
    for (const SendspinGoodbyeReason reason : {SendspinGoodbyeReason::shutdown, SendspinGoodbyeReason::restart,
                                               SendspinGoodbyeReason::userRequest,
                                               SendspinGoodbyeReason::anotherServer}) {
        EXPECT_EQ(readBack<SendspinClientGoodbye>(SendspinOutgoing::encode(SendspinClientGoodbye{reason})).reason,
                  reason);
    }
}

// Reading a goodbye reason needs an exact, case-sensitive match of one of the four wire strings.
// Inside a decode, any other string throws MADecodeError.
TEST(SendspinGoodbyeReason, readsOnlyItsFourWireStrings)
{
    EXPECT_EQ(goodbyeReasonFromRawValue(u"another_server"), SendspinGoodbyeReason::anotherServer);
    EXPECT_EQ(rawValue(SendspinGoodbyeReason::userRequest), u"user_request"_s);
    EXPECT_EQ(goodbyeReasonFromRawValue(u"User_request"), std::nullopt);
    EXPECT_EQ(goodbyeReasonFromRawValue(u"userRequest"), std::nullopt);
    EXPECT_THROW(MAJSON::parse(uR"({"reason":"later"})"_s).decode<SendspinClientGoodbye>(), MADecodeError);
}

} // namespace
