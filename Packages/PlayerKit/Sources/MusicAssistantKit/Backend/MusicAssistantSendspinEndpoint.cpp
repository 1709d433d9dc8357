/*
 * Gives the endpoint a fixed text form and a QDebug output that prints only that text, so neither
 * the base URL nor the token reaches a log.
 */
#include "MusicAssistantKit/Backend/MusicAssistantSendspinEndpoint.h"

#include <QDebug>

namespace MusicAssistantKit {

QString MusicAssistantSendspinEndpoint::description() const
{
    return QStringLiteral("MusicAssistantSendspinEndpoint(token: redacted)");
}

QDebug operator<<(QDebug debug, const MusicAssistantSendspinEndpoint& endpoint)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << endpoint.description();
    return debug;
}

} // namespace MusicAssistantKit
