/*
 * Resolves the config, data and cache folders. When a process-wide override root is set, each is a
 * fixed subfolder of it; otherwise each is the platform's writable generic location followed by
 * the application identifier.
 */
#include "Support/AppPaths.h"

#include <QStandardPaths>

#include <utility>

namespace Support {

namespace {

QString& overriddenRoot()
{
    // A function-local static, so the root is built on first use and starts empty, which means the
    // standard locations.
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

QString AppPaths::overrideRoot(const QString& root)
{
    // std::exchange hands back the root in force before, so a caller can restore it later.
    return std::exchange(overriddenRoot(), root);
}

} // namespace Support
