#pragma once

#include <QtCore/QLoggingCategory>

namespace Tavlen {

// The app shell: launch, the single instance, quit, the shell's windows.
Q_DECLARE_LOGGING_CATEGORY(lcApp)

} // namespace Tavlen
