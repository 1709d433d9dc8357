// What the server says about itself and about the caller: server info, users, authentication
// results and providers; and the events it pushes.
#include "DecodeTable.h"

#include "MusicAssistantKit/Models/MAAuthResult.h"
#include "MusicAssistantKit/Models/MAProvider.h"
#include "MusicAssistantKit/Models/MAServerEvent.h"
#include "MusicAssistantKit/Models/MAServerInfo.h"

using namespace MusicAssistantKit;
using namespace MusicAssistantKit::Testing;
using namespace Qt::StringLiterals;

namespace {

// Server records have no writer; a row's outcome is a short summary of what was read.
QString serverInfo(const MAJSON& value)
{
    // A failed decode leaves by throwing, so the summary is only ever built from a complete
    // record.
    const auto info = value.decode<MAServerInfo>();
    // The "infoName" row, for example, reads to "server x schema 28/24 name Home onboarded"; the
    // name and onboarding add text only when present or set.
    return u"server "_s + info.serverID + u" schema "_s + QString::number(info.schemaVersion)
         + u"/"_s + QString::number(info.minSupportedSchemaVersion)
         + (info.name ? u" name "_s + *info.name : QString())
         + (info.onboardDone ? u" onboarded"_s : QString());
}

QString authResult(const MAJSON& value)
{
    const auto result = value.decode<MAAuthResult>();
    // A present user adds " as " and the username, and " (named)" when a display name was given.
    return (result.authenticated ? u"authenticated"_s : u"refused"_s)
         + (result.user ? u" as "_s + result.user->username
                              + (result.user->displayName ? u" (named)"_s : u""_s)
                        : u""_s);
}

QString provider(const MAJSON& value)
{
    const auto record = value.decode<MAProvider>();
    // An absent feature list and an empty one read differently: " no features" versus " features
    // 0".
    return record.instanceID + (record.supportedFeatures
                                    ? u" features "_s + QString::number(record.supportedFeatures->size())
                                    : u" no features"_s);
}

class ServerRecords : public testing::TestWithParam<DecodeCase> {};

TEST_P(ServerRecords, readAsExpected)
{
    EXPECT_EQ(outcome(GetParam()), QString::fromUtf8(GetParam().expected));
}

// The three keys a server info record cannot do without.
#define INFO R"("server_id":"x","schema_version":28,"min_supported_schema_version":24)"

// Unknown keys are ignored and a null name counts as absent, but wrong types fail: text "28" is a
// type mismatch while 28.5 is corrupt data, and onboard_done "yes" fails too. Error paths follow
// nesting, "user" for the user record and "supported_features.1" for a list element, and a key
// missing at the root ends the text in "at " with nothing after.
INSTANTIATE_TEST_SUITE_P(Table, ServerRecords, testing::Values(
    DecodeCase{"infoMinimal", serverInfo, "{" INFO R"(,"unlisted":[1]})", "server x schema 28/24"},
    DecodeCase{"infoWithoutMinSupported", serverInfo, R"({"server_id":"x","schema_version":28})",
               "error: missing key min_supported_schema_version at "},
    DecodeCase{"infoSchemaText", serverInfo, R"({"server_id":"x","schema_version":"28","min_supported_schema_version":24})",
               "error: type mismatch at schema_version"},
    DecodeCase{"infoSchemaFraction", serverInfo, R"({"server_id":"x","schema_version":28.5,"min_supported_schema_version":24})",
               "error: corrupt data at schema_version"},
    DecodeCase{"infoWithoutServerID", serverInfo, R"({"schema_version":28,"min_supported_schema_version":24})",
               "error: missing key server_id at "},
    DecodeCase{"infoNullName", serverInfo, "{" INFO R"(,"name":null})", "server x schema 28/24"},
    DecodeCase{"infoName", serverInfo, "{" INFO R"(,"name":"Home","onboard_done":true})", "server x schema 28/24 name Home onboarded"},
    DecodeCase{"infoOnboardText", serverInfo, "{" INFO R"(,"onboard_done":"yes"})", "error: type mismatch at onboard_done"},
    DecodeCase{"infoFromArray", serverInfo, "[]", "error: type mismatch at "},
    DecodeCase{"authRefused", authResult, R"({"authenticated":false})", "refused"},
    DecodeCase{"authWithUser", authResult, R"({"authenticated":true,"user":{"user_id":"u","username":"n","role":"r"}})",
               "authenticated as n"},
    DecodeCase{"authWithNamedUser", authResult, R"({"authenticated":true,"user":{"user_id":"u","username":"n","role":"r","display_name":"N"}})",
               "authenticated as n (named)"},
    DecodeCase{"authIncompleteUser", authResult, R"({"authenticated":true,"user":{"username":"n"}})",
               "error: missing key user_id at user"},
    DecodeCase{"authNullUser", authResult, R"({"authenticated":true,"user":null})", "authenticated"},
    DecodeCase{"authWithoutFlag", authResult, R"({"user":null})", "error: missing key authenticated at "},
    DecodeCase{"providerWithoutInstance", provider, R"({"type":"music","domain":"d","name":"n"})",
               "error: missing key instance_id at "},
    DecodeCase{"providerEmptyFeatures", provider, R"({"type":"music","domain":"d","name":"n","instance_id":"i","supported_features":[]})",
               "i features 0"},
    DecodeCase{"providerNoFeatures", provider, R"({"type":"music","domain":"d","name":"n","instance_id":"i"})",
               "i no features"},
    DecodeCase{"providerFeatureNumber", provider, R"({"type":"music","domain":"d","name":"n","instance_id":"i","supported_features":["a",1]})",
               "error: type mismatch at supported_features.1"}),
    caseName);

TEST(ServerInfo, readsEveryField)
{
    const MAServerInfo info = json(R"({"server_id":"x","server_version":"2.5.0","schema_version":28,"min_supported_schema_version":24,"base_url":"http://h:8095","homeassistant_addon":false,"onboard_done":true,"name":"Home","status":"running","internal_url":"http://i","external_url":"https://e","has_remote_access":true})")
                                  .decode<MAServerInfo>();
    // Positional fields follow the JSON order above: server ID, version, schema and minimum
    // schema, base URL, add-on flag, onboarding, name, status, internal URL, external URL and
    // remote access.
    const MAServerInfo expected{u"x"_s, u"2.5.0"_s, 28, 24, u"http://h:8095"_s, false, true,
                                u"Home"_s, u"running"_s, u"http://i"_s, u"https://e"_s, true};
    EXPECT_EQ(info, expected);
    // Equal records must also hash equally for the same seed.
    EXPECT_EQ(qHash(info, 1), qHash(expected, 1));
}

TEST(ServerInfo, statusAloneMakesADifference)
{
    // compareDecoded yields whether the two decoded values are equal and whether their hashes are;
    // only equality is checked, since unequal values may still share a hash.
    const auto [equal, hashesEqual] = compareDecoded<MAServerInfo>("{" INFO R"(,"status":"a"})",
                                                                   "{" INFO R"(,"status":"b"})");
    EXPECT_FALSE(equal);
}

TEST(ServerInfo, missingServerIDDescribesWithEmptyPath)
{
    // Both server_id and min_supported_schema_version are missing, and the error names server_id.
    try {
        json(R"({"schema_version":28})").decode<MAServerInfo>();
        // Reached only if decoding returns.
        FAIL() << "decoded";
    } catch (const MADecodeError& error) {
        EXPECT_EQ(error.kind(), MADecodeError::Kind::missingKey);
        EXPECT_EQ(error.key(), u"server_id"_s);
        // A key missing from the top-level object has an empty path.
        EXPECT_TRUE(error.path().isEmpty());
        // The description ends in "at " followed by that empty path.
        EXPECT_EQ(error.description(), u"missing key server_id at "_s);
    }
}

struct EventCase {
    const char* id;
    const char* json;
    // No value means fromJSON must give no event.
    std::optional<MAServerEvent> expected;
};

class ServerEvents : public testing::TestWithParam<EventCase> {};

TEST_P(ServerEvents, areBuiltWhenEventIsAString)
{
    // fromJSON gives an optional, so a rejected input compares as no value instead of throwing.
    EXPECT_EQ(MAServerEvent::fromJSON(json(GetParam().json)), GetParam().expected);
}

// Only event must be a string: extra keys are ignored, a non-string object_id is dropped, null
// data is the same as none, an array is kept as data and an empty name is still an event; a
// non-string or missing event, or a reply that is not an object, gives no event.
INSTANTIATE_TEST_SUITE_P(Table, ServerEvents, testing::Values(
    EventCase{"full", R"({"event":"player_updated","object_id":"p1","data":{"x":1},"extra":2})",
              MAServerEvent{u"player_updated"_s, u"p1"_s, MAJSON::object({{u"x"_s, 1}})}},
    EventCase{"nameOnly", R"({"event":"queue_updated"})", MAServerEvent{u"queue_updated"_s, {}, {}}},
    EventCase{"numberObjectID", R"({"event":"queue_updated","object_id":7})", MAServerEvent{u"queue_updated"_s, {}, {}}},
    EventCase{"nullData", R"({"event":"x","data":null})", MAServerEvent{u"x"_s, {}, {}}},
    EventCase{"emptyName", R"({"event":""})", MAServerEvent{u""_s, {}, {}}},
    EventCase{"arrayData", R"({"event":"x","data":[1]})", MAServerEvent{u"x"_s, {}, MAJSON::array({1})}},
    EventCase{"numberName", R"({"event":5})", std::nullopt},
    EventCase{"noName", R"({"object_id":"p1"})", std::nullopt},
    EventCase{"array", R"([{"event":"x"}])", std::nullopt},
    EventCase{"emptyObject", "{}", std::nullopt},
    EventCase{"string", R"("event")", std::nullopt}),
    [](const auto& info) { return std::string(info.param.id); });

TEST(ServerEvents, nullDataEqualsMissingData)
{
    const auto withNull = MAServerEvent::fromJSON(json(R"({"event":"x","data":null})"));
    const auto without = MAServerEvent::fromJSON(json(R"({"event":"x"})"));
    EXPECT_EQ(withNull, without);
    // The hashes agree as well, so the two events cannot be told apart by value.
    EXPECT_EQ(qHash(*withNull, 2), qHash(*without, 2));
}

} // namespace
