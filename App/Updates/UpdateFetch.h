// One GET of the update layer: the feed or an update file, into a sink. No redirects (a 3xx is
// an error), a total bound on the injected sleeper, a byte cap counted as the body arrives (a
// declared Content-Length above it is refused at once), and the plain-transport rule: http only
// where Support::PlainTransportRule allows it.
//
// Main thread: the manager lives there and the awaiting coroutine resumes there.
#pragma once

#include "Support/CancellationToken.h"

#include <QCoroTask>
#include <QUrl>

#include <chrono>

class QIODevice;
class QNetworkAccessManager;

namespace Support {
class Sleeper;
} // namespace Support

namespace Tavlen {

class UpdateFetch {
public:
    // Writes the body to `sink` and answers its length. Throws UpdateError (unsupportedAddress,
    // insecureAddress, cannotConnect, timedOut, redirected, badStatus, tooLarge, cannotSave) and
    // CancelledError when `token` is cancelled first.
    static QCoro::Task<qint64> get(QNetworkAccessManager& manager, Support::Sleeper& sleeper, QUrl url,
                                   std::chrono::milliseconds bound, qint64 maxBytes, QIODevice& sink,
                                   Support::CancellationToken token = {});

    // A manager for the update layer: no cookies kept, no disk cache, redirects not followed.
    static void configure(QNetworkAccessManager& manager);
};

} // namespace Tavlen
