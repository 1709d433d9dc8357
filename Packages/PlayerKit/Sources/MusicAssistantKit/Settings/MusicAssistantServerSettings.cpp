/*
 * Gives the settings a text form that hides every value; both description() and the debug stream
 * use it.
 */
#include "MusicAssistantKit/Settings/MusicAssistantServerSettings.h"

#include "Support/Logging.h"

#include <QDebug>

namespace MusicAssistantKit {

QString MusicAssistantServerSettings::description() const
{
    return QStringLiteral("MusicAssistantServerSettings(") + Support::Redacted::text() + u')';
}

QDebug operator<<(QDebug debug, const MusicAssistantServerSettings& settings)
{
    QDebugStateSaver saver(debug);
    // Going through description() keeps log lines and the text form identical.
    debug.noquote().nospace() << settings.description();
    return debug;
}

} // namespace MusicAssistantKit
