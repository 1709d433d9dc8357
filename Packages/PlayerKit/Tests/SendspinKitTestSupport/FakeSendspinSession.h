// A scripted Sendspin session for the player bridge's tests: the test emits its events, and
// start, stop(reason) and report calls are recorded, also into a journal that several sessions
// may share (so a test can prove the order between an old and a new session). A gate, when
// set, holds stop() open until the test opens it. Main thread.
#pragma once

#include "SendspinKit/Session/SendspinSessionDriving.h"
#include "Support/SharedCompletion.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace SendspinKitTestSupport {

class FakeSendspinSession final : public SendspinKit::SendspinSessionDriving {
public:
    explicit FakeSendspinSession(QString name = QStringLiteral("session"),
                                 std::shared_ptr<QStringList> journal = std::make_shared<QStringList>());

    // Pushes an event to the consumer of events(); false when none listens any more.
    bool emitEvent(SendspinKit::SendspinEvent event);

    // Holds every later stop() open until openStopGate().
    void closeStopGate() { stopGate_.emplace(); }
    void openStopGate();

    const QString name;
    const std::shared_ptr<QStringList> journal; // "<name> start", "<name> stop user_request", …
    int starts = 0;
    QList<SendspinKit::SendspinGoodbyeReason> stops;
    int stopsFinished = 0;
    QList<std::pair<int, bool>> reports;

    // SendspinSessionDriving
    Support::Channel<SendspinKit::SendspinEvent> events() override;
    QCoro::Task<void> start() override;
    QCoro::Task<void> stop(SendspinKit::SendspinGoodbyeReason reason) override;
    QCoro::Task<void> report(int volume, bool muted) override;

private:
    FakeSendspinSession(QString name, std::shared_ptr<QStringList> journal,
                        std::pair<Support::Channel<SendspinKit::SendspinEvent>,
                                  Support::ChannelSender<SendspinKit::SendspinEvent>> made);

    std::optional<Support::Channel<SendspinKit::SendspinEvent>> channel_;
    Support::ChannelSender<SendspinKit::SendspinEvent> sender_;
    std::optional<Support::SharedCompletion<void>> stopGate_;
};

} // namespace SendspinKitTestSupport
