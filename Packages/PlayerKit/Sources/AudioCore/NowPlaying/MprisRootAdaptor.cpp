/*
 * Exposes the root MPRIS interface and forwards Raise to the centre's raiseRequested signal.
 */
#include "AudioCore/NowPlaying/MprisRootAdaptor.h"

#include "AudioCore/NowPlaying/MprisNowPlayingCenter.h"

namespace AudioCore {

MprisRootAdaptor::MprisRootAdaptor(MprisNowPlayingCenter* center)
    : QDBusAbstractAdaptor(center), center_(center)
{
}

void MprisRootAdaptor::Raise()
{
    Q_EMIT center_->raiseRequested();
}

} // namespace AudioCore
