// Sendspin's log category, "co.quorbel.tavlen.Sendspin": the session's connection and messages,
// and the player's starts and stops, sleep and wake, where the application logs them. No URL,
// host, frame or token is ever logged.
#pragma once

#include <QLoggingCategory>

namespace SendspinKit {
Q_DECLARE_LOGGING_CATEGORY(lcSendspin)
}
