/*
 * Keeps one slot per command, indexed by the enum's value, holding its enabled flag and its
 * handlers in insertion order. Tokens come from one counter shared by all commands, so two
 * registrations in one instance never get the same token.
 */
#include "AudioCore/NowPlaying/RemoteCommandTargets.h"

namespace AudioCore {

bool RemoteCommandTargets::setEnabled(RemoteCommand command, bool enabled)
{
    // std::exchange stores the new flag and yields the old one, so the result is true only when
    // the value changed.
    return std::exchange(slot(command).enabled, enabled) != enabled;
}

RemoteCommandToken RemoteCommandTargets::add(RemoteCommand command, RemoteCommandHandler handler)
{
    // The first token handed out is 1, and the counter only grows.
    const RemoteCommandToken token{nextToken_++};
    slot(command).handlers.append({token, std::move(handler)});
    return token;
}

void RemoteCommandTargets::remove(RemoteCommand command, RemoteCommandToken token)
{
    // Removes every entry with this token. An unknown token removes nothing.
    slot(command).handlers.removeIf([token](const auto& entry) { return entry.first == token; });
}

RemoteCommandStatus RemoteCommandTargets::dispatch(RemoteCommand command,
                                                   const RemoteCommandEvent& event) const
{
    const Slot& target = slot(command);
    if (!target.enabled || target.handlers.isEmpty())
        return RemoteCommandStatus::commandFailed;
    // A handler may add or remove handlers; run over a copy.
    const auto handlers = target.handlers;
    RemoteCommandStatus status = RemoteCommandStatus::success;
    // Every handler runs even after one fails, and a single failure makes the whole result
    // commandFailed.
    for (const auto& [token, handler] : handlers)
        if (handler(event) != RemoteCommandStatus::success)
            status = RemoteCommandStatus::commandFailed;
    return status;
}

} // namespace AudioCore
