/*
 * Holds the active server behind a mutex. Every read copies the value, and set() compares and
 * stores under one lock. It also picks the first verified configuration from a list.
 */
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"

namespace MusicAssistantKit {

namespace {

bool activeServerDiffers(const std::optional<MusicAssistantServerConfiguration>& before,
                         const std::optional<MusicAssistantServerConfiguration>& now)
{
    // Example: none then a configuration differs; none then none does not.
    if (!before || !now)
        return before.has_value() != now.has_value();
    // Only these three fields count, so a stored rename answers false.
    return before->id != now->id
           || !MusicAssistantServerAddress::sameURL(before->address.baseURL, now->address.baseURL)
           || before->address.serverID != now->address.serverID;
}

} // namespace

std::optional<MusicAssistantServerConfiguration> MusicAssistantActiveServer::current() const
{
    std::lock_guard lock(mutex_);
    return value_;
}

bool MusicAssistantActiveServer::set(std::optional<MusicAssistantServerConfiguration> value)
{
    std::lock_guard lock(mutex_);
    // The comparison and the store share one lock, so each setter compares against whatever value
    // the other setter stored last.
    const bool changed = activeServerDiffers(value_, value);
    value_ = std::move(value);
    return changed;
}

std::optional<MusicAssistantServerConfiguration> MusicAssistantActiveServer::firstVerified(
    const QList<MusicAssistantServerConfiguration>& list)
{
    // The result is a copy; an empty list answers none.
    for (const MusicAssistantServerConfiguration& configuration : list)
        if (configuration.isVerified())
            return configuration;
    return std::nullopt;
}

} // namespace MusicAssistantKit
