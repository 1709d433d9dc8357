// What the museum grid asks of the screenshot cache: a skin's screenshot as undecoded bytes.
#pragma once

#include "SkinMuseum/MuseumSkin.h"

#include "Support/CancellationToken.h"

#include <QByteArray>
#include <QCoroTask>

namespace SkinMuseum {

class MuseumScreenshotProviding {
public:
    virtual ~MuseumScreenshotProviding() = default;

    // The image bytes. Throws MuseumError, or Support::CancelledError when `token` is cancelled
    // (which ends only this caller's wait). Main thread.
    virtual QCoro::Task<QByteArray> screenshot(MuseumSkin skin, Support::CancellationToken token = {}) = 0;
};

} // namespace SkinMuseum
