/*
 * Builds the hello record and converts it to and from JSON; device info and player support nest as
 * their own objects, and the roles as a string array.
 */
#include "SendspinKit/Messages/SendspinClientHello.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "SendspinKit/Messages/SendspinJSONValues.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

// Delegates to the memberwise constructor with version 1 and the single role player@v1, so callers
// only supply identity and capabilities.
SendspinClientHello::SendspinClientHello(QString clientID, QString name, SendspinDeviceInfo deviceInfo,
                                         SendspinPlayerSupport playerSupport)
    : SendspinClientHello(std::move(clientID), std::move(name), 1, {u"player@v1"_s},
                          std::move(deviceInfo), std::move(playerSupport))
{
}

SendspinClientHello::SendspinClientHello(QString clientID, QString name, qint64 version,
                                         QStringList supportedRoles, SendspinDeviceInfo deviceInfo,
                                         SendspinPlayerSupport playerSupport)
    : clientID(std::move(clientID)), name(std::move(name)), version(version),
      supportedRoles(std::move(supportedRoles)), deviceInfo(std::move(deviceInfo)),
      playerSupport(std::move(playerSupport))
{
}

// The support key is the role name plus _support and is fixed to player@v1, whatever
// supportedRoles holds.
MAJSON SendspinClientHello::toJSON() const
{
    return MAJSON(MAJSON::Object{
        {u"client_id"_s, clientID},
        {u"name"_s, name},
        {u"version"_s, version},
        {u"supported_roles"_s, SendspinJSONValues::strings(supportedRoles)},
        {u"device_info"_s, deviceInfo.toJSON()},
        {u"player@v1_support"_s, playerSupport.toJSON()},
    });
}

SendspinClientHello SendspinClientHello::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    SendspinClientHello record;
    // Every member is required and the nested records are read through the same reader, so a fault
    // inside device_info fails the whole hello; version and roles are taken as sent, not compared
    // with the defaults.
    record.clientID = reader.required<QString>(u"client_id");
    record.name = reader.required<QString>(u"name");
    record.version = reader.required<qint64>(u"version");
    record.supportedRoles = reader.required<QStringList>(u"supported_roles");
    record.deviceInfo = reader.required<SendspinDeviceInfo>(u"device_info");
    record.playerSupport = reader.required<SendspinPlayerSupport>(u"player@v1_support");
    return record;
}

} // namespace SendspinKit
