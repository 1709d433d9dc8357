// A scripted Sendspin transport for the rows a real socket cannot produce: frames and receive
// failures queued by the test, every send and close recorded, sends that fail on script, and a
// record of a cancelled receive. The factory keeps each transport's Script, so a test can read
// and drive a connection after the session has dropped its transport.
//
// Main thread; the waiting receive resumes through the event loop, like a socket's.
#pragma once

#include "SendspinKit/SendspinError.h"
#include "SendspinKit/Transport/SendspinTransportFactory.h"
#include "Support/Completion.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace SendspinKitTestSupport {

class FakeSendspinTransport;

// One connection's script and record.
class FakeSendspinScript {
public:
    // What receive() gives next, in order.
    void deliver(SendspinKit::SendspinFrame frame);
    void deliverText(const QString& text) { deliver(SendspinKit::SendspinFrame::makeText(text)); }
    void failReceive(SendspinKit::SendspinError error);

    // A socket still opening: opened() and send() wait until open() (or the socket's close or
    // release, which fail them). Set it in the factory's `prepare`.
    bool opening = false;
    void open();

    // Called with each text handed to send() before it is recorded; a returned error fails that
    // send instead (nothing recorded).
    std::function<std::optional<SendspinKit::SendspinError>(const QString& text)> onSend;

    QUrl url;
    bool connected = false;
    QStringList sent;
    QList<int> closes;
    bool receiveCancelled = false;
    bool released = false; // the transport was destroyed

private:
    friend class FakeSendspinTransport;
    using Item = std::variant<SendspinKit::SendspinFrame, SendspinKit::SendspinError>;
    void wake();

    std::deque<Item> items_;
    std::optional<Support::Completion<void>> waiter_;
    std::vector<Support::Completion<void>> openWaiters_;
};

class FakeSendspinTransport final : public SendspinKit::SendspinTransport {
public:
    explicit FakeSendspinTransport(std::shared_ptr<FakeSendspinScript> script);
    ~FakeSendspinTransport() override;

    // SendspinTransport
    void connect() override;
    QCoro::Task<void> opened() override;
    QCoro::Task<void> send(QString text) override;
    QCoro::Task<SendspinKit::SendspinFrame> receive(Support::CancellationToken token) override;
    QCoro::Task<void> close(int code) override;

private:
    std::shared_ptr<FakeSendspinScript> script_;
};

class FakeSendspinTransportFactory final : public SendspinKit::SendspinTransportFactory {
public:
    // Called with each new connection's script before the session sees its transport.
    std::function<void(FakeSendspinScript&)> prepare;
    QList<std::shared_ptr<FakeSendspinScript>> scripts;

    std::unique_ptr<SendspinKit::SendspinTransport> makeTransport(const QUrl& url) override;
};

} // namespace SendspinKitTestSupport
