// One player of the Music Assistant server: a speaker, a group, a Sendspin client such as this
// computer, or any other playback target, with its state, volume, grouping, current media and
// output protocols.
#pragma once

#include "MusicAssistantKit/Models/MAOutputProtocol.h"
#include "MusicAssistantKit/Models/MAPlaybackState.h"
#include "MusicAssistantKit/Models/MAPlayerMedia.h"

#include <QList>
#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MAPlayer {
    QString playerID;
    std::optional<QString> provider;
    std::optional<QString> type;
    QString name;
    std::optional<QString> displayName;
    bool available;
    std::optional<bool> enabled;
    std::optional<bool> hideInUI;
    std::optional<QString> playbackState;
    std::optional<double> elapsedTime;
    std::optional<double> elapsedTimeLastUpdated;
    std::optional<bool> powered;
    std::optional<double> volumeLevel;
    std::optional<bool> volumeMuted;
    std::optional<QList<QString>> groupMembers;
    std::optional<QString> syncedTo;
    std::optional<QList<QString>> canGroupWith;
    std::optional<QString> activeGroup;
    std::optional<QList<QString>> supportedFeatures;
    std::optional<MAPlayerMedia> currentMedia;
    std::optional<bool> needsSetup;
    std::optional<QList<MAOutputProtocol>> outputProtocols;

    // The playback state that playbackState names.
    MAPlaybackState state() const;
    // Whether this player is the player of the Sendspin client with that id: by its own id, or by
    // an output protocol of domain "sendspin" with that id.
    bool hosts(const QString& sendspinClientID) const;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAPlayer fromJSON(const MAJSON& json, const MADecodePath& path);
    void write(QString& out) const;

    friend bool operator==(const MAPlayer&, const MAPlayer&) = default;
};

size_t qHash(const MAPlayer& value, size_t seed = 0);

} // namespace MusicAssistantKit
