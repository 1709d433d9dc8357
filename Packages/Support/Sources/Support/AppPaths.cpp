#include "Support/AppPaths.h"

#include <QStandardPaths>

namespace Support {

namespace {

QString& overriddenRoot()
{
    static QString root;
    return root;
}

QString folder(QStandardPaths::StandardLocation location, const char* overrideName)
{
    if (!overriddenRoot().isEmpty())
        return overriddenRoot() + u'/' + QLatin1String(overrideName);
    return QStandardPaths::writableLocation(location) + u'/' + AppPaths::identifier();
}

} // namespace

QString AppPaths::configFolder()
{
    return folder(QStandardPaths::GenericConfigLocation, "config");
}

QString AppPaths::dataFolder()
{
    return folder(QStandardPaths::GenericDataLocation, "data");
}

QString AppPaths::cacheFolder()
{
    return folder(QStandardPaths::GenericCacheLocation, "cache");
}

void AppPaths::overrideRoot(const QString& root)
{
    overriddenRoot() = root;
}

} // namespace Support
