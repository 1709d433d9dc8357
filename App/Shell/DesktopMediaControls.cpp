/*
 * Pushes the model's volume to the MPRIS centre now and on each change, forwards a client's volume
 * request to the model, and runs the owner's raise callback on a raise request.
 */
#include "DesktopMediaControls.h"

#include "AudioCore/NowPlaying/MprisNowPlayingCenter.h"
#include "PlayerModel/PlayerModel.h"

namespace Tavlen::DesktopMediaControls {

void connect(AudioCore::MprisNowPlayingCenter& centre, PlayerModel& model, QObject& context,
             std::function<void()> raise)
{
    centre.setVolume(model.volume());
    QObject::connect(&model, &PlayerModel::volumeChanged, &centre,
                     [&centre, &model] { centre.setVolume(model.volume()); });
    // MPRIS carries volume as a double; it is narrowed to float for sendVolume.
    QObject::connect(&centre, &AudioCore::MprisNowPlayingCenter::volumeRequested, &model,
                     [&model](double volume) { model.sendVolume(float(volume)); });
    QObject::connect(&centre, &AudioCore::MprisNowPlayingCenter::raiseRequested, &context, std::move(raise));
}

} // namespace Tavlen::DesktopMediaControls
