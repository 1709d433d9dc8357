#pragma once

#include <QtCore/QLoggingCategory>

namespace Tavlen {

// Playback, command routing and failure notices of the player model.
Q_DECLARE_LOGGING_CATEGORY(lcPlayback)

} // namespace Tavlen
