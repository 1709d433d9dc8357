// Makes one WebSocket transport per connection attempt.
#pragma once

#include <memory>

class QUrl;

namespace MusicAssistantKit {

class MAWebSocketTransport;

class MAWebSocketTransportFactory {
public:
    virtual ~MAWebSocketTransportFactory() = default;
    // A new, unconnected transport for the server's base address. Never fails; an unusable
    // address surfaces at connect().
    virtual std::unique_ptr<MAWebSocketTransport> makeTransport(const QUrl& baseURL) = 0;
};

} // namespace MusicAssistantKit
