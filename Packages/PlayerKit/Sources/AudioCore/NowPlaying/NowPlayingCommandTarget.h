// What the system's media keys and Now Playing commands drive: the local player, or the
// application's router that forwards to whichever output plays. Called on the main thread.
// A QObject that implements it declares Q_INTERFACES(AudioCore::NowPlayingCommandTarget), so
// the bridge can hold it weakly as a QPointer<QObject> and reach it with qobject_cast.
#pragma once

#include <QtPlugin>

namespace AudioCore {

class NowPlayingCommandTarget {
public:
    virtual ~NowPlayingCommandTarget() = default;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void togglePlayPause() = 0;
    virtual void stop() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    virtual void seek(double seconds) = 0;
};

} // namespace AudioCore

Q_DECLARE_INTERFACE(AudioCore::NowPlayingCommandTarget, "co.quorbel.tavlen.NowPlayingCommandTarget")
