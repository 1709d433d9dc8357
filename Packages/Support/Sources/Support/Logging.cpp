#include "Support/Logging.h"

namespace Support {

namespace {

QString defaultRules()
{
    return QStringLiteral("*.debug=false");
}

} // namespace

void applyDefaultLogRules()
{
    QLoggingCategory::setFilterRules(defaultRules());
}

void applyDebugLogRules()
{
    QLoggingCategory::setFilterRules(defaultRules() + QStringLiteral("\nco.quorbel.tavlen.*.debug=true"));
}

} // namespace Support
