// The folders the system keeps its files in, all named after the application identifier:
// settings in the config folder, the queue and indexes in the data folder, caches in the cache
// folder. Tests point all three below one temporary root.
#pragma once

#include <QString>

namespace Support {

class AppPaths {
public:
    static QString identifier() { return QStringLiteral("co.quorbel.tavlen"); }

    static QString configFolder();
    static QString dataFolder();
    static QString cacheFolder();

    // Every folder becomes <root>/config, <root>/data, <root>/cache; an empty root restores the
    // standard locations. The root in force before (empty: the standard locations).
    static QString overrideRoot(const QString& root);
};

} // namespace Support
