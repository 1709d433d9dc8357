/*
 * Builds the settings status values and gives them a hash and a debug form. The named constructors
 * start from the private kind-only constructor and fill in just the payload their case carries, so
 * the other optionals stay empty.
 */
#include "MusicAssistantKit/Settings/MusicAssistantSettingsStatus.h"

#include "Support/HashCombine.h"

#include <QDebug>

namespace MusicAssistantKit {

MusicAssistantSettingsStatus MusicAssistantSettingsStatus::connected(std::optional<QString> name,
                                                                     std::optional<QString> version)
{
    // Leaves failure_ empty, so a connected status never carries a failure.
    MusicAssistantSettingsStatus status(Kind::connected);
    status.name_ = std::move(name);
    status.version_ = std::move(version);
    return status;
}

MusicAssistantSettingsStatus MusicAssistantSettingsStatus::failed(MusicAssistantConnectionFailure failure)
{
    MusicAssistantSettingsStatus status(Kind::failed);
    status.failure_ = std::move(failure);
    return status;
}

size_t qHash(const MusicAssistantSettingsStatus& status, size_t seed)
{
    // The kind is part of the hash, so untested and testing differ even though both carry no
    // payload; the fields are the ones the defaulted equality compares.
    return Support::hashFields(seed, int(status.kind()), status.name(), status.version(), status.failure());
}

QDebug operator<<(QDebug debug, const MusicAssistantSettingsStatus& status)
{
    // Restores the stream's quoting and spacing when the operator returns.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "MusicAssistantSettingsStatus(";
    switch (status.kind()) {
    case MusicAssistantSettingsStatus::Kind::connected: debug << "connected"; break;
    // Only failed() sets the failure, so for this kind the dereference has a value.
    case MusicAssistantSettingsStatus::Kind::failed: debug << "failed " << *status.failure(); break;
    case MusicAssistantSettingsStatus::Kind::untested: debug << "untested"; break;
    case MusicAssistantSettingsStatus::Kind::testing: debug << "testing"; break;
    }
    debug << ')';
    return debug;
}

} // namespace MusicAssistantKit
