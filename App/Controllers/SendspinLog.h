#pragma once

#include <QtCore/QLoggingCategory>

namespace Tavlen {

// This Mac as a Sendspin player: the controller's starts and stops, sleep and wake. The Sendspin
// session logs under the same category name through a function of its own.
Q_DECLARE_LOGGING_CATEGORY(lcTavlenSendspin)

} // namespace Tavlen
