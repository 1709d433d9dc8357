#pragma once

#include <QtCore/QLoggingCategory>

namespace Tavlen {

// The one-time clean-up of a former release's data.
Q_DECLARE_LOGGING_CATEGORY(lcLegacyCleanup)

} // namespace Tavlen
