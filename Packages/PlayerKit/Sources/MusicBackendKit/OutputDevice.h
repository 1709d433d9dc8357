// Where a source can play: This Mac (the computer's own audio output) or a player of a server.
#pragma once

#include "Support/HashCombine.h"

#include <QSet>
#include <QString>

#include <optional>

class QJsonValue;

namespace MusicBackendKit {

struct OutputDevice {
    // The output's identifier within its source. Stored and sent as the bare string.
    struct ID {
        QString rawValue;

        ID() = default;
        explicit ID(QString rawValue) : rawValue(std::move(rawValue)) {}

        QJsonValue toJson() const;
        static std::optional<ID> fromJson(const QJsonValue& json);

        friend bool operator==(const ID&, const ID&) = default;
        friend size_t qHash(const ID& id, size_t seed = 0) noexcept
        {
            return qHash(id.rawValue, seed);
        }
    };

    enum class Kind { thisMac, remote };

    ID id;
    QString name;               // shown to the user
    Kind kind = Kind::remote;
    bool isAvailable = false;   // can accept playback now
    bool isGroup = false;       // is itself a group of players
    // The outputs this one can play in sync with. Absent: the source states no restriction;
    // present and empty: it groups with none.
    std::optional<QSet<ID>> groupableWith;

    OutputDevice() = default;
    OutputDevice(ID id, QString name, Kind kind, bool isAvailable, bool isGroup,
                 std::optional<QSet<ID>> groupableWith)
        : id(std::move(id)), name(std::move(name)), kind(kind), isAvailable(isAvailable),
          isGroup(isGroup), groupableWith(std::move(groupableWith))
    {
    }

    // "this-mac", the id of the computer's own output (stored and visible to peers).
    static const ID& thisMacID();
    // The This Mac output: available, not a group, no grouping restriction.
    static const OutputDevice& thisMac();

    friend bool operator==(const OutputDevice&, const OutputDevice&) = default;
    friend size_t qHash(const OutputDevice& d, size_t seed = 0)
    {
        return Support::hashFields(seed, d.id, d.name, static_cast<int>(d.kind), d.isAvailable,
                                   d.isGroup, d.groupableWith);
    }
};

} // namespace MusicBackendKit
