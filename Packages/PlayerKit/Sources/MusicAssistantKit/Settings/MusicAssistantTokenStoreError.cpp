#include "MusicAssistantKit/Settings/MusicAssistantTokenStoreError.h"
#include "Support/PlatformWords.h"

#include <QDebug>

namespace MusicAssistantKit {

MusicAssistantTokenStoreError MusicAssistantTokenStoreError::keychain(qint32 status, QString message)
{
    return MusicAssistantTokenStoreError(status, std::move(message));
}

QString MusicAssistantTokenStoreError::description() const
{
    const QString reason = message_.isEmpty() ? QStringLiteral("unknown error") : message_;
    return Support::PlatformWords::apply(QStringLiteral("The Keychain refused the request (")) + reason
           + QStringLiteral(", status ") + QString::number(status_) + QStringLiteral(").");
}

QDebug operator<<(QDebug debug, const MusicAssistantTokenStoreError& error)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "keychain(" << error.status() << ')';
    return debug;
}

} // namespace MusicAssistantKit
