// The bookkeeping every remote command centre shares: the enabled flag and the handlers of each
// command, and the dispatch of one event to them. Main thread.
#pragma once

#include "AudioCore/NowPlaying/RemoteCommandCenter.h"

#include <QList>

#include <array>
#include <utility>

namespace AudioCore {

class RemoteCommandTargets {
public:
    bool setEnabled(RemoteCommand command, bool enabled); // true when the flag changed
    bool isEnabled(RemoteCommand command) const { return slot(command).enabled; }
    RemoteCommandToken add(RemoteCommand command, RemoteCommandHandler handler);
    void remove(RemoteCommand command, RemoteCommandToken token);
    qsizetype handlerCount(RemoteCommand command) const { return slot(command).handlers.size(); }

    // Runs the command's handlers in registration order: commandFailed when the command is
    // disabled, has no handler or one handler fails, else success.
    RemoteCommandStatus dispatch(RemoteCommand command, const RemoteCommandEvent& event) const;

private:
    struct Slot {
        bool enabled = false;
        QList<std::pair<RemoteCommandToken, RemoteCommandHandler>> handlers;
    };
    const Slot& slot(RemoteCommand command) const { return slots_[int(command)]; }
    Slot& slot(RemoteCommand command) { return slots_[int(command)]; }

    std::array<Slot, remoteCommandCount> slots_;
    quint64 nextToken_ = 1;
};

} // namespace AudioCore
