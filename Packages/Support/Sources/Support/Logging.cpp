#include "Support/Logging.h"

#include "Support/ControlCharacters.h"

namespace Support {

namespace {

QString defaultRules()
{
    return QStringLiteral("*.debug=false");
}

// Set once, before any thread logs, by the main thread.
QtMessageHandler previousHandler = nullptr;

void oneLineHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    previousHandler(type, context, replacingControlCharacters(message));
}

} // namespace

void installOneLineLogHandler()
{
    if (previousHandler)
        return;
    // Qt 6 answers its own default handler when none was installed.
    previousHandler = qInstallMessageHandler(&oneLineHandler);
}

void applyDefaultLogRules()
{
    QLoggingCategory::setFilterRules(defaultRules());
}

void applyDebugLogRules()
{
    QLoggingCategory::setFilterRules(defaultRules() + QStringLiteral("\nco.quorbel.tavlen.*.debug=true"));
}

} // namespace Support
