// The one way the museum client, the screenshot cache and the downloader reach the network.
#pragma once

#include "SkinMuseum/MuseumRequest.h"
#include "SkinMuseum/MuseumResponse.h"

#include "Support/CancellationToken.h"

#include <QCoroTask>

namespace SkinMuseum {

class MuseumTransport {
public:
    virtual ~MuseumTransport() = default;

    // Sends `request` and answers the reply: its status, headers and (for 2xx only) its body.
    // Called and resumed on the main thread. Loading failures throw MuseumTransportError; a
    // cancelled `token` ends the call with Support::CancelledError and drops the connection.
    virtual QCoro::Task<MuseumResponse> send(MuseumRequest request, Support::CancellationToken token = {}) = 0;
};

} // namespace SkinMuseum
