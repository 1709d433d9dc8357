// Makes one transport per connection attempt of a Sendspin session. Never fails; the
// transport opens nothing until it is connected. Called on the session's thread.
#pragma once

#include "SendspinKit/Transport/SendspinTransport.h"

#include <QUrl>

#include <memory>

namespace SendspinKit {

class SendspinTransportFactory {
public:
    virtual ~SendspinTransportFactory() = default;
    // `url` is the WebSocket address of the Sendspin endpoint (ws or wss).
    virtual std::unique_ptr<SendspinTransport> makeTransport(const QUrl& url) = 0;
};

} // namespace SendspinKit
