/*
 * Reads, writes and hashes a player record of twenty-two fields, and answers two questions about
 * it: its playback state and whether it hosts a given Sendspin client. The reader and the writer
 * visit the keys in the same order. player_id, name and available are required; every other field
 * is optional. state() reduces the raw playback_state text, and hosts() checks the player id first
 * and then the output protocols.
 */
#include "MusicAssistantKit/Models/MAPlayer.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAPlayer MAPlayer::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAPlayer record;
    // Required keys are spread through the list, so a player with a bad provider and a missing
    // name reports provider, the first failure in order.
    record.playerID = reader.required<QString>(u"player_id");
    record.provider = reader.optional<QString>(u"provider");
    record.type = reader.optional<QString>(u"type");
    record.name = reader.required<QString>(u"name");
    record.displayName = reader.optional<QString>(u"display_name");
    // available is required here, unlike on media items, so a player object without it does not
    // decode.
    record.available = reader.required<bool>(u"available");
    record.enabled = reader.optional<bool>(u"enabled");
    record.hideInUI = reader.optional<bool>(u"hide_in_ui");
    // playback_state is kept as raw text and state() turns it into the enum, so an unknown word is
    // still written back unchanged.
    record.playbackState = reader.optional<QString>(u"playback_state");
    // Times and volume are read as double. An integral JSON number such as 5 is accepted as 5.0,
    // while NaN or infinity falls under the value reader's null rule.
    record.elapsedTime = reader.optional<double>(u"elapsed_time");
    record.elapsedTimeLastUpdated = reader.optional<double>(u"elapsed_time_last_updated");
    record.powered = reader.optional<bool>(u"powered");
    record.volumeLevel = reader.optional<double>(u"volume_level");
    record.volumeMuted = reader.optional<bool>(u"volume_muted");
    record.groupMembers = reader.optional<QList<QString>>(u"group_members");
    record.syncedTo = reader.optional<QString>(u"synced_to");
    record.canGroupWith = reader.optional<QList<QString>>(u"can_group_with");
    record.activeGroup = reader.optional<QString>(u"active_group");
    record.supportedFeatures = reader.optional<QList<QString>>(u"supported_features");
    // current_media and output_protocols are nested records, decoded by their own fromJSON.
    record.currentMedia = reader.optional<MAPlayerMedia>(u"current_media");
    record.needsSetup = reader.optional<bool>(u"needs_setup");
    record.outputProtocols = reader.optional<QList<MAOutputProtocol>>(u"output_protocols");
    return record;
}

void MAPlayer::write(QString& out) const
{
    MAObjectWriter writer(out);
    writer.field(u"player_id", playerID);
    writer.optionalField(u"provider", provider);
    writer.optionalField(u"type", type);
    writer.field(u"name", name);
    writer.optionalField(u"display_name", displayName);
    // available is written with field, not optionalField, because it is a plain bool, as are
    // player_id and name.
    writer.field(u"available", available);
    writer.optionalField(u"enabled", enabled);
    writer.optionalField(u"hide_in_ui", hideInUI);
    writer.optionalField(u"playback_state", playbackState);
    writer.optionalField(u"elapsed_time", elapsedTime);
    writer.optionalField(u"elapsed_time_last_updated", elapsedTimeLastUpdated);
    writer.optionalField(u"powered", powered);
    writer.optionalField(u"volume_level", volumeLevel);
    writer.optionalField(u"volume_muted", volumeMuted);
    writer.optionalField(u"group_members", groupMembers);
    writer.optionalField(u"synced_to", syncedTo);
    writer.optionalField(u"can_group_with", canGroupWith);
    writer.optionalField(u"active_group", activeGroup);
    writer.optionalField(u"supported_features", supportedFeatures);
    writer.optionalField(u"current_media", currentMedia);
    writer.optionalField(u"needs_setup", needsSetup);
    writer.optionalField(u"output_protocols", outputProtocols);
    writer.finish();
}

size_t qHash(const MAPlayer& value, size_t seed)
{
    // Every field is hashed, matching the defaulted operator==; elapsed time and volume are
    // included.
    return Support::hashFields(seed,
                               value.playerID, value.provider, value.type, value.name,
                               value.displayName, value.available, value.enabled, value.hideInUI,
                               value.playbackState, value.elapsedTime, value.elapsedTimeLastUpdated,
                               value.powered, value.volumeLevel, value.volumeMuted,
                               value.groupMembers, value.syncedTo, value.canGroupWith,
                               value.activeGroup, value.supportedFeatures, value.currentMedia,
                               value.needsSetup, value.outputProtocols);
}

MAPlaybackState MAPlayer::state() const
{
    return playbackStateFrom(playbackState);
}

// A player hosts a Sendspin client when its own id is the client id, or when one of its output
// protocols has that id and the domain "sendspin". For example, a player "kitchen" with an output
// {id "abc", domain "sendspin"} hosts "abc", but with an output {id "abc", domain "other"} it does
// not.
bool MAPlayer::hosts(const QString& sendspinClientID) const
{
    if (playerID == sendspinClientID)
        return true;
    // A player with no output_protocols can match only through its own id.
    if (!outputProtocols)
        return false;
    for (const MAOutputProtocol& output : *outputProtocols) {
        // protocolDomain is optional, and an unset domain compares unequal to "sendspin", so such
        // outputs never match.
        if (output.outputProtocolID == sendspinClientID && output.protocolDomain == u"sendspin")
            return true;
    }
    return false;
}

} // namespace MusicAssistantKit
