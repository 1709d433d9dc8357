// The ordered list of configured servers, kept in the user defaults under "MusicAssistantServers"
// as one data value of compact JSON (an array of configurations; keys in QJsonDocument's sorted
// order, which no reader depends on). Nothing is cached: every load() decodes afresh.
//
// The list is read as one value: one bad element makes the whole list unreadable, which reads
// as empty and logs one error line; the bytes stay as they were. Before a save writes over such
// bytes it keeps them under "MusicAssistantServers.unreadable", so an edit made while the list
// could not be read never loses the servers it held (and their tokens' accounts); that copy is
// never overwritten, and a save that would have to is refused.
//
// Used on the GUI thread only.
#pragma once

#include "MusicAssistantKit/Settings/MusicAssistantServerConfiguration.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Support {
class Defaults;
}

namespace MusicAssistantKit {

class MusicAssistantServerStore {
public:
    explicit MusicAssistantServerStore(Support::Defaults& defaults) : defaults_(defaults) {}

    // "MusicAssistantServers"
    static const QString& defaultsKey();
    // "MusicAssistantServers.unreadable": the bytes of an unreadable list, kept by the first save
    // over them.
    static const QString& unreadableKey();

    // The stored list in stored order; empty when there is none, when another type is stored
    // under the key, or when the data is unreadable (logged).
    QList<MusicAssistantServerConfiguration> load() const;

    // Replaces the stored list. Returns false, writing nothing, only when the stored data is
    // unreadable and other unreadable bytes are already kept aside.
    bool save(const QList<MusicAssistantServerConfiguration>& list);

    // Whether any stored configuration carries a server id; false for an empty or unreadable list.
    static bool hasVerifiedServer(const Support::Defaults& defaults);

    // The list's data as save() writes it.
    static QByteArray encode(const QList<MusicAssistantServerConfiguration>& list);
    // The list in `data`, or none when any part of it does not read.
    static std::optional<QList<MusicAssistantServerConfiguration>> decode(const QByteArray& data);

private:
    static QList<MusicAssistantServerConfiguration> servers(const Support::Defaults& defaults);

    Support::Defaults& defaults_;
};

} // namespace MusicAssistantKit
