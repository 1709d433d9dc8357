// The log category of the player, the audio graph, the engine and the output devices:
// "co.quorbel.tavlen.AudioOutput".
#pragma once

#include "Support/Logging.h"

Q_DECLARE_LOGGING_CATEGORY(lcAudioOutput)
