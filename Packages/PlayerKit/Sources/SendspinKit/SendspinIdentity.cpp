#include "SendspinKit/SendspinIdentity.h"

#include "Support/Defaults.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace SendspinKit {

SendspinIdentity SendspinIdentity::load(Support::Defaults& defaults, const QString& hostName)
{
    // A value of another type counts as absent and is replaced.
    const Support::DefaultsRead<QString> stored = defaults.stringValue(clientIDKey);
    QString clientID = stored.valueOr(QString());
    if (clientID.isEmpty()) {
        clientID = u"tavlen-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        defaults.set(clientIDKey, clientID);
    }
    return {clientID, u"Tavlen ("_s + hostName + u')'};
}

} // namespace SendspinKit
