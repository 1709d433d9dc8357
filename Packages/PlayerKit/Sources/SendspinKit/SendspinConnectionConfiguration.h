// One connection of this Mac, as a Sendspin player, to a Music Assistant server. The token is
// a secret: nothing of a configuration reaches a log.
#pragma once

#include "SendspinKit/SendspinAudioFormat.h"
#include "SendspinKit/SendspinDeviceInfo.h"

#include <QString>
#include <QUrl>

namespace SendspinKit {

struct SendspinConnectionConfiguration {
    QUrl baseURL;
    QString token;
    QString clientID;
    QString name;
    SendspinDeviceInfo deviceInfo;
    SendspinAudioFormat format;
    int bufferCapacity = 0;     // bytes
    int requiredLeadTimeMs = 0;
    int minBufferMs = 0;

    bool operator==(const SendspinConnectionConfiguration&) const = default;
};

} // namespace SendspinKit
