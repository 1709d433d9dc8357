// Makes URLSessionWebSocketTransports. It holds nothing: each transport owns its socket.
#pragma once

#include "MusicAssistantKit/Transport/MAWebSocketTransportFactory.h"

namespace MusicAssistantKit {

class URLSessionWebSocketTransportFactory final : public MAWebSocketTransportFactory {
public:
    std::unique_ptr<MAWebSocketTransport> makeTransport(const QUrl& baseURL) override;
};

} // namespace MusicAssistantKit
