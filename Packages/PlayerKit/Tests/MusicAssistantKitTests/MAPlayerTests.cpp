// Player records: players, their current media and output protocols, the playback state and
// finding this computer's Sendspin player.
#include "DecodeTable.h"

#include "MusicAssistantKit/Models/MAPlayer.h"

using namespace MusicAssistantKit;
using namespace MusicAssistantKit::Testing;
using namespace Qt::StringLiterals;

namespace {

// Each case decodes its input with its decoder and compares the outcome text to the expected text.
// That text is either the record written back as JSON or an "error:" line ending in the dotted
// path of the failing value.
class Players : public testing::TestWithParam<DecodeCase> {};

TEST_P(Players, readAsExpected)
{
    EXPECT_EQ(outcome(GetParam()), QString::fromUtf8(GetParam().expected));
}

// The single-player decoder and the list decoder. With the list decoder, error paths start with
// the element index.
constexpr Decoder player = decodeAndWrite<MAPlayer>;
constexpr Decoder players = decodeAndWrite<QList<MAPlayer>>;

// The three members the minimal player is written back with, in the order the writer emits them.
#define MINIMAL R"("player_id":"p","name":"n","available":true)"

// The rows show several rules. Unknown keys are dropped. A missing or null "available" is reported
// as missing, while a string there is a type mismatch. Members are checked in declaration order,
// so with name 5 and no "available", the name mismatch is reported. The integer priority accepts
// 2.0 and writes it as 2, but rejects 1.5 as corrupt data. A null group_members is absent, while
// [] is kept. In the last row the input runs in reverse order and is written back in declaration
// order.
INSTANTIATE_TEST_SUITE_P(Table, Players, testing::Values(
    DecodeCase{"minimal", player, R"({"available":true,"name":"n","player_id":"p","unknown":{"a":1}})", "{" MINIMAL "}"},
    DecodeCase{"availableMissing", player, R"({"player_id":"p","name":"n"})", "error: missing key available at "},
    DecodeCase{"availableNull", player, R"({"player_id":"p","name":"n","available":null})",
               "error: missing value at available"},
    DecodeCase{"availableText", player, R"({"player_id":"p","name":"n","available":"true"})",
               "error: type mismatch at available"},
    DecodeCase{"playerIDNumber", player, R"({"player_id":5,"name":"n","available":true})",
               "error: type mismatch at player_id"},
    DecodeCase{"nameNull", player, R"({"player_id":"p","name":null,"available":true})",
               "error: missing value at name"},
    DecodeCase{"firstFailureInDeclarationOrder", player, R"({"player_id":"p","name":5})",
               "error: type mismatch at name"},
    DecodeCase{"volumeInteger", player, "{" MINIMAL R"(,"volume_level":50})", "{" MINIMAL R"(,"volume_level":50})"},
    DecodeCase{"volumeText", player, "{" MINIMAL R"(,"volume_level":"50"})", "error: type mismatch at volume_level"},
    DecodeCase{"priorityFraction", player,
               "{" MINIMAL R"(,"output_protocols":[{"output_protocol_id":"o","priority":1.5}]})",
               "error: corrupt data at output_protocols.0.priority"},
    DecodeCase{"priorityIntegralDouble", player,
               "{" MINIMAL R"(,"output_protocols":[{"output_protocol_id":"o","priority":2.0}]})",
               "{" MINIMAL R"(,"output_protocols":[{"output_protocol_id":"o","priority":2}]})"},
    DecodeCase{"groupMembersNull", player, "{" MINIMAL R"(,"group_members":null})", "{" MINIMAL "}"},
    DecodeCase{"groupMembersEmpty", player, "{" MINIMAL R"(,"group_members":[]})", "{" MINIMAL R"(,"group_members":[]})"},
    DecodeCase{"currentMediaEmpty", player, "{" MINIMAL R"(,"current_media":{}})", "{" MINIMAL R"(,"current_media":{}})"},
    DecodeCase{"currentMediaText", player, "{" MINIMAL R"(,"current_media":"x"})", "error: type mismatch at current_media"},
    DecodeCase{"currentMediaBadDuration", player, "{" MINIMAL R"(,"current_media":{"duration":"1"}})",
               "error: type mismatch at current_media.duration"},
    DecodeCase{"outputProtocolWithoutID", player, "{" MINIMAL R"(,"output_protocols":[{"name":"x"}]})",
               "error: missing key output_protocol_id at output_protocols.0"},
    DecodeCase{"secondPlayersFirstProtocol", players,
               "[{" MINIMAL "},{" MINIMAL R"(,"output_protocols":[{"protocol_domain":"sendspin"}]}])",
               "error: missing key output_protocol_id at 1.output_protocols.0"},
    DecodeCase{"allFieldsInDeclarationOrder", player,
               R"({"output_protocols":[{"priority":1,"available":true,"is_native":false,"protocol_domain":"sendspin","name":"o","output_protocol_id":"c"}],"needs_setup":false,"current_media":{"queue_item_id":"q","elapsed_time_last_updated":1700000000.5,"elapsed_time":3.25,"duration":200,"image_url":"http://i","album":"al","artist":"ar","title":"t","media_type":"track","uri":"u"},"supported_features":["volume_set"],"active_group":"g","can_group_with":["x"],"synced_to":"s","group_members":["p","x"],"volume_muted":false,"volume_level":12.5,"powered":true,"elapsed_time_last_updated":1.5,"elapsed_time":2,"playback_state":"playing","hide_in_ui":false,"enabled":true,"available":true,"display_name":"D","name":"n","type":"player","provider":"sendspin","player_id":"p"})",
               R"({"player_id":"p","provider":"sendspin","type":"player","name":"n","display_name":"D","available":true,"enabled":true,"hide_in_ui":false,"playback_state":"playing","elapsed_time":2,"elapsed_time_last_updated":1.5,"powered":true,"volume_level":12.5,"volume_muted":false,"group_members":["p","x"],"synced_to":"s","can_group_with":["x"],"active_group":"g","supported_features":["volume_set"],"current_media":{"uri":"u","media_type":"track","title":"t","artist":"ar","album":"al","image_url":"http://i","duration":200,"elapsed_time":3.25,"elapsed_time_last_updated":1700000000.5,"queue_item_id":"q"},"needs_setup":false,"output_protocols":[{"output_protocol_id":"c","name":"o","protocol_domain":"sendspin","is_native":false,"available":true,"priority":1}]})"}),
    caseName);

// An integer volume decodes to the double 50.0. Without playback_state the derived state is
// unknown.
TEST(PlayerReading, volumeIntegerReadsAsDouble)
{
    const MAPlayer player
        = MAJSON::parse(uR"({"player_id":"p","name":"n","available":true,"volume_level":50})"_s)
              .decode<MAPlayer>();
    EXPECT_EQ(player.volumeLevel, 50.0);
    EXPECT_EQ(player.state(), MAPlaybackState::unknown);
}

// A null group_members decodes as absent and an empty array as present, so the two records differ.
TEST(PlayerEquality, nullAndEmptyGroupMembersDiffer)
{
    EXPECT_FALSE((compareDecoded<MAPlayer>("{" MINIMAL R"(,"group_members":null})",
                                           "{" MINIMAL R"(,"group_members":[]})")
                      .first));
}

// Only the exact lowercase texts map to a state. A change of case, an empty string, any other text
// or no text at all gives unknown.
TEST(PlaybackState, mapsExactTextsOnly)
{
    EXPECT_EQ(playbackStateFrom(u"idle"_s), MAPlaybackState::idle);
    EXPECT_EQ(playbackStateFrom(u"paused"_s), MAPlaybackState::paused);
    EXPECT_EQ(playbackStateFrom(u"playing"_s), MAPlaybackState::playing);
    EXPECT_EQ(playbackStateFrom(u"Playing"_s), MAPlaybackState::unknown);
    EXPECT_EQ(playbackStateFrom(u""_s), MAPlaybackState::unknown);
    EXPECT_EQ(playbackStateFrom(u"buffering"_s), MAPlaybackState::unknown);
    EXPECT_EQ(playbackStateFrom(std::nullopt), MAPlaybackState::unknown);
}

// One hosts row: the player id, its optional output protocols and the expected answer for client
// "client-1".
struct HostsCase {
    const char* id;
    const char* playerID;
    std::optional<QList<MAOutputProtocol>> outputs;
    bool hosts;
};

class PlayerHosts : public testing::TestWithParam<HostsCase> {};

// Only the id and protocols are set on a default player before asking whether it hosts "client-1".
TEST_P(PlayerHosts, findsTheSendspinClient)
{
    MAPlayer player;
    player.playerID = QString::fromUtf8(GetParam().playerID);
    player.outputProtocols = GetParam().outputs;
    EXPECT_EQ(player.hosts(u"client-1"_s), GetParam().hosts);
}

// Fields follow the written order: protocol id, name, domain, native flag, availability and
// priority.
const MAOutputProtocol sendspinOutput{u"client-1"_s, std::nullopt, u"sendspin"_s, true, true, 1};
const MAOutputProtocol otherDomainOutput{u"client-1"_s, u"AirPlay"_s, u"airplay"_s, {}, {}, {}};
const MAOutputProtocol noDomainOutput{u"client-1"_s, {}, {}, {}, {}, {}};
const MAOutputProtocol otherClientOutput{u"client-2"_s, {}, u"sendspin"_s, {}, {}, {}};

// A player whose own id is the client id hosts it, whatever its protocols. Otherwise some protocol
// must carry id "client-1" and the exact domain "sendspin". A match under another domain or no
// domain, a sendspin protocol for another client, and absent or empty lists all fail.
INSTANTIATE_TEST_SUITE_P(Table, PlayerHosts, testing::Values(
    HostsCase{"ownIDWithoutProtocols", "client-1", std::nullopt, true},
    HostsCase{"ownIDWithOtherProtocols", "client-1", QList{otherClientOutput}, true},
    HostsCase{"matchingSendspinProtocol", "group", QList{otherDomainOutput, sendspinOutput}, true},
    HostsCase{"matchingProtocolOtherDomain", "group", QList{otherDomainOutput}, false},
    HostsCase{"matchingProtocolNoDomain", "group", QList{noDomainOutput}, false},
    HostsCase{"sendspinProtocolOtherClient", "group", QList{otherClientOutput}, false},
    HostsCase{"noProtocolsOtherID", "group", std::nullopt, false},
    HostsCase{"emptyProtocolsOtherID", "group", QList<MAOutputProtocol>{}, false}),
    [](const auto& info) { return std::string(info.param.id); });

} // namespace
