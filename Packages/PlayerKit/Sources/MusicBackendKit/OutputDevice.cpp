/*
 * Converts output ids to and from bare JSON strings and builds the This Mac id and device, each
 * created once on first use as a function-local static and shared by reference afterwards.
 */
#include "MusicBackendKit/OutputDevice.h"
#include "Support/PlatformWords.h"

#include <QJsonValue>

namespace MusicBackendKit {

QJsonValue OutputDevice::ID::toJson() const
{
    return rawValue;
}

std::optional<OutputDevice::ID> OutputDevice::ID::fromJson(const QJsonValue& json)
{
    // Any non-string JSON value, such as null or a number, gives no id rather than an empty one.
    if (!json.isString())
        return std::nullopt;
    return ID(json.toString());
}

const OutputDevice::ID& OutputDevice::thisMacID()
{
    static const ID id(QStringLiteral("this-mac"));
    return id;
}

const OutputDevice& OutputDevice::thisMac()
{
    static const OutputDevice device(thisMacID(), Support::PlatformWords::apply(QStringLiteral("This Mac")),
                                     Kind::thisMac, true, false, std::nullopt);
    return device;
}

} // namespace MusicBackendKit
