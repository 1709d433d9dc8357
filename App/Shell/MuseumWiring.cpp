#include "MuseumWiring.h"

#include "SkinMuseum/MuseumUserAgent.h"
#include "Support/AppPaths.h"

#include <QDir>

namespace Tavlen {

MuseumWiring MuseumWiring::standard(const QString& cachesFolder, const std::optional<QString>& version)
{
    const QDir museum(QDir(cachesFolder).filePath(Support::AppPaths::identifier() + QStringLiteral("/Museum")));
    MuseumWiring wiring;
    wiring.resultsFolder = museum.filePath(QStringLiteral("Results"));
    wiring.screenshotsFolder = museum.filePath(QStringLiteral("Screenshots"));
    wiring.userAgent = SkinMuseum::MuseumUserAgent::make(version && !version->isEmpty() ? *version : QStringLiteral("0"));
    return wiring;
}

} // namespace Tavlen
