// One WebSocket connection to a Sendspin endpoint, made by a SendspinTransportFactory. It
// keeps its address and opens nothing until the session connects it.
#pragma once

#include <QUrl>

namespace SendspinKit {

class SendspinTransport {
public:
    explicit SendspinTransport(QUrl url) : url_(std::move(url)) {}
    virtual ~SendspinTransport() = default;

    const QUrl& url() const { return url_; }

private:
    QUrl url_;
};

} // namespace SendspinKit
