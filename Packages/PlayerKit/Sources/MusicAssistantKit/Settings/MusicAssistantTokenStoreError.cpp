#include "MusicAssistantKit/Settings/MusicAssistantTokenStoreError.h"
#include "Support/ControlCharacters.h"
#include "Support/PlatformWords.h"

#include <QDebug>

namespace MusicAssistantKit {

MusicAssistantTokenStoreError MusicAssistantTokenStoreError::keychain(qint32 status, QString message)
{
    // The keyring's text reaches the log and the settings' notice: no control character of it
    // may act on a terminal or break a line there.
    return MusicAssistantTokenStoreError(status, Support::replacingControlCharacters(std::move(message)));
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
