/*
 * Defines the audio output log category declared in the header.
 */
#include "AudioCore/AudioOutputLog.h"

TAVLEN_LOGGING_CATEGORY(lcAudioOutput, "AudioOutput")
