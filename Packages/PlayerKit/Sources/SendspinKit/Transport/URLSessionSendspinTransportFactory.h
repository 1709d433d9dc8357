// The production transport factory: a URLSessionSendspinTransport (QWebSocket) per attempt.
// It holds no HTTP client; the sleeper bounds the opening and the closing handshake.
#pragma once

#include "SendspinKit/Transport/SendspinTransportFactory.h"

namespace Support {
class Sleeper;
}

namespace SendspinKit {

class URLSessionSendspinTransportFactory final : public SendspinTransportFactory {
public:
    // `sleeper` (the steady clock when null) must outlive the transports made.
    explicit URLSessionSendspinTransportFactory(Support::Sleeper* sleeper = nullptr);

    Support::Sleeper& sleeper() const { return sleeper_; }

    // SendspinTransportFactory
    std::unique_ptr<SendspinTransport> makeTransport(const QUrl& url) override;

private:
    Support::Sleeper& sleeper_;
};

} // namespace SendspinKit
