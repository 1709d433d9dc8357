// The connection-test status of one configured server, as the settings show it: connected (with
// the server's display name and version when known), failed (with the failure), untested, or a
// test running. Plain value; equal and hashed by case and payload.
#pragma once

#include "MusicAssistantKit/Settings/MusicAssistantConnectionFailure.h"

#include <QString>

#include <optional>

class QDebug;

namespace MusicAssistantKit {

class MusicAssistantSettingsStatus {
public:
    enum class Kind { connected, failed, untested, testing };

    // Untested, as a server without an entry reads.
    MusicAssistantSettingsStatus() : kind_(Kind::untested) {}

    static MusicAssistantSettingsStatus connected(std::optional<QString> name, std::optional<QString> version);
    static MusicAssistantSettingsStatus failed(MusicAssistantConnectionFailure failure);
    static MusicAssistantSettingsStatus untested() { return MusicAssistantSettingsStatus(Kind::untested); }
    static MusicAssistantSettingsStatus testing() { return MusicAssistantSettingsStatus(Kind::testing); }

    Kind kind() const { return kind_; }
    // connected: the server's display name and version text, each when known.
    const std::optional<QString>& name() const { return name_; }
    const std::optional<QString>& version() const { return version_; }
    // failed: the failure.
    const std::optional<MusicAssistantConnectionFailure>& failure() const { return failure_; }

    friend bool operator==(const MusicAssistantSettingsStatus&, const MusicAssistantSettingsStatus&) = default;

private:
    explicit MusicAssistantSettingsStatus(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::optional<QString> name_;
    std::optional<QString> version_;
    std::optional<MusicAssistantConnectionFailure> failure_;
};

size_t qHash(const MusicAssistantSettingsStatus& status, size_t seed = 0);
// The kind only ("connected"): names stay out of log lines.
QDebug operator<<(QDebug debug, const MusicAssistantSettingsStatus& status);

} // namespace MusicAssistantKit
