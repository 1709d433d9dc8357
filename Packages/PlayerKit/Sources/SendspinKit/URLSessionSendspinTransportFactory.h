// The transport factory over the application's HTTP client (Qt's network access manager, the
// process-wide shared one in the application).
#pragma once

#include "SendspinKit/SendspinTransportFactory.h"

#include <QPointer>

class QNetworkAccessManager;

namespace SendspinKit {

class URLSessionSendspinTransportFactory final : public SendspinTransportFactory {
public:
    explicit URLSessionSendspinTransportFactory(QNetworkAccessManager* session) : session_(session) {}

    QNetworkAccessManager* session() const { return session_; }

    // SendspinTransportFactory
    std::unique_ptr<SendspinTransport> makeTransport(const QUrl& url) override
    {
        return std::make_unique<SendspinTransport>(url);
    }

private:
    QPointer<QNetworkAccessManager> session_;
};

} // namespace SendspinKit
