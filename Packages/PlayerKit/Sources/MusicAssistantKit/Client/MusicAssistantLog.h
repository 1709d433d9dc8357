// The protocol client's log category, "co.quorbel.tavlen.MusicAssistant".
#pragma once

#include <QLoggingCategory>

namespace MusicAssistantKit {
Q_DECLARE_LOGGING_CATEGORY(lcMusicAssistant)
}
