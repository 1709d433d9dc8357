// The Sendspin session's log category, "co.quorbel.tavlen.Sendspin". No URL, host, frame or
// token is ever logged.
#pragma once

#include <QLoggingCategory>

namespace SendspinKit {
Q_DECLARE_LOGGING_CATEGORY(lcSendspin)
}
