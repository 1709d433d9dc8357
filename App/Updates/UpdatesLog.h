#pragma once

#include <QtCore/QLoggingCategory>

namespace Tavlen {

// Update checks, downloads and their verification.
Q_DECLARE_LOGGING_CATEGORY(lcUpdates)

} // namespace Tavlen
