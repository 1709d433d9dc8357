/*
 * Both text forms, description() and the QDebug output, print a redaction placeholder. Only the
 * hash reads the raw value, so equal tokens hash alike.
 */
#include "MusicAssistantKit/MusicAssistantToken.h"

#include "Support/Logging.h"

#include <QDebug>

namespace MusicAssistantKit {

QString MusicAssistantToken::description() const
{
    return QStringLiteral("MusicAssistantToken(") + Support::Redacted::text() + u')';
}

size_t qHash(const MusicAssistantToken& token, size_t seed)
{
    return ::qHash(token.rawValue(), seed);
}

QDebug operator<<(QDebug debug, const MusicAssistantToken& token)
{
    // The saver restores the stream's quoting and spacing when it is destroyed, so the noquote()
    // and nospace() below affect only this token's output.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << token.description();
    return debug;
}

} // namespace MusicAssistantKit
