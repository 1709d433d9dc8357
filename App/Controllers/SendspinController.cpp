#include "SendspinController.h"

#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "System/SleepWakeSource.h"
#include "Support/ControlCharacters.h"
#include "AudioCore/Player/Player.h"
#include "SendspinKit/SendspinAutoConnect.h"
#include "SendspinPlayback/SendspinPlayer.h"
#include "SendspinKit/Session/SendspinLog.h"
#include "Support/CheckedNumbers.h"
#include "Support/Defaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSysInfo>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace Tavlen {

using MusicAssistantKit::ConnectionState;
using MusicAssistantKit::MusicAssistantSendspinEndpoint;
using SendspinKit::SendspinGoodbyeReason;

namespace {

// The wait of shutdown(): whether the stop has finished, and the slice loop to end early.
struct SendspinShutdownWait {
    bool finished = false;
    QEventLoop* loop = nullptr;
};

QCoro::Task<void> sendspinShutdownStop(QPointer<SendspinPlayback::SendspinPlayer> sendspin,
                                       std::shared_ptr<SendspinShutdownWait> wait)
{
    try {
        auto stopping = sendspin->stop(SendspinGoodbyeReason::shutdown);
        co_await std::move(stopping);
    } catch (...) {
    }
    wait->finished = true;
    if (wait->loop)
        wait->loop->quit();
}

// Asks the sleep source whether the sleep it announced is still to come; none once it is gone.
QCoro::Task<std::optional<bool>> askSleepPending(std::weak_ptr<SleepWakeSource> sleepWake)
{
    const std::shared_ptr<SleepWakeSource> source = sleepWake.lock();
    if (!source)
        co_return std::nullopt;
    auto asking = source->sleepPending();
    co_return co_await std::move(asking);
}

} // namespace

QString SendspinController::systemHostName()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("Mac") : name;
}

QString SendspinController::applicationVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

SendspinController::SendspinController(SendspinPlayback::SendspinPlayer& sendspin,
                                       std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> musicAssistant, Support::Defaults& defaults,
                                       QString hostName, QString version, std::shared_ptr<SleepWakeSource> sleepWake,
                                       std::chrono::milliseconds shutdownBound, QObject* parent)
    : QObject(parent),
      sendspin_(sendspin),
      musicAssistant_(std::move(musicAssistant)),
      defaults_(defaults),
      version_(version.isEmpty() ? QStringLiteral("0") : std::move(version)),
      sleepWake_(std::move(sleepWake)),
      shutdownBound_(shutdownBound),
      identity_(SendspinKit::SendspinIdentity::load(defaults, hostName.isEmpty() ? QStringLiteral("Mac") : hostName)),
      isEnabled_(defaults.boolValue(enabledKey()).valueOr(true))
{
    connect(&sendspin_, &SendspinPlayback::SendspinPlayer::statusChanged, this, &SendspinController::statusTextChanged);
}

SendspinController::~SendspinController()
{
    watchTask_.cancel();
}

void SendspinController::setEnabled(bool enabled)
{
    if (enabled == isEnabled_)
        return;
    isEnabled_ = enabled;
    defaults_.set(enabledKey(), enabled);
    Q_EMIT isEnabledChanged();
    reevaluate();
}

QString SendspinController::statusText() const
{
    const SendspinPlayback::SendspinPlayer::Status status = sendspin_.status();
    using Kind = SendspinPlayback::SendspinPlayer::Status::Kind;
    switch (status.kind) {
    case Kind::connected:
        return QStringLiteral("Connected: shows in Music Assistant as ") + Support::shownOnOneLine(identity_.name);
    case Kind::failed: return status.text;
    case Kind::off: return QStringLiteral("Off");
    case Kind::connecting: return QStringLiteral("Connecting\u2026");
    }
    return QStringLiteral("Off");
}

SendspinKit::SendspinConnectionConfiguration
SendspinController::configuration(const MusicAssistantSendspinEndpoint& endpoint) const
{
    SendspinKit::SendspinConnectionConfiguration configuration;
    configuration.baseURL = endpoint.baseURL;
    configuration.token = endpoint.token.rawValue();
    // Every connection attempt of the session, its retries included, asks the backend again.
    configuration.currentEndpoint =
        [backend = std::weak_ptr(musicAssistant_)]() -> std::optional<SendspinKit::SendspinConnectionConfiguration::Endpoint> {
        const std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> held = backend.lock();
        const std::optional<MusicAssistantSendspinEndpoint> now = held ? held->sendspinEndpoint() : std::nullopt;
        if (!now)
            return std::nullopt;
        return SendspinKit::SendspinConnectionConfiguration::Endpoint{now->baseURL, now->token.rawValue()};
    };
    configuration.clientID = identity_.clientID;
    configuration.name = identity_.name;
    configuration.deviceInfo = {QStringLiteral("Tavlen"), QStringLiteral("Tavlen"), version_};
    const int rate = Support::roundedInt<int>(sendspin_.player().streamOutputSampleRate(), 0, std::numeric_limits<int>::max())
                         .value_or(0);
    configuration.format = {QStringLiteral("pcm"), 2, rate, 16};
    configuration.bufferCapacity = 1048576;
    configuration.requiredLeadTimeMs = 300;
    configuration.minBufferMs = 150;
    return configuration;
}

// Following the backend and the machine --------------------------------------------------------

void SendspinController::start()
{
    watchTask_.cancel();
    watchTask_ = Support::CancellationSource();
    watchStates(QPointer<SendspinController>(this), musicAssistant_->connectionStates(), watchTask_.token());
    if (sleepWake_) {
        // Doubted first: from here until the server answers after the wake, no decision and no
        // attempt of a session still running finds an endpoint.
        connect(sleepWake_.get(), &SleepWakeSource::willSleep, this, [this] {
            // Whether the sleep is still to come decides what a keep-alive answer proves while
            // the machine stays awake.
            musicAssistant_->linkMayBeStale(
                [sleepWake = std::weak_ptr<SleepWakeSource>(sleepWake_)] { return askSleepPending(sleepWake); });
            stopSession(SendspinGoodbyeReason::restart);
            // The halt is the newest operation: the machine may sleep once it has finished.
            readyForSleepAfter(sleepWake_, *work_);
            // No wake may come (a lost signal): the first keep-alive answer on the link once the
            // machine has slept and woken, or once the sleep was called off, proves it as the
            // wake's ping would.
            decideOnceProven(QPointer<SendspinController>(this), false);
        });
        connect(sleepWake_.get(), &SleepWakeSource::didWake, this, [this] {
            decideOnceProven(QPointer<SendspinController>(this), true);
            reevaluate();
        });
    }
}

QCoro::Task<void> SendspinController::decideOnceProven(QPointer<SendspinController> self, bool pingNow)
{
    // The client stays connected all along, so no state change would bring the session back.
    auto proving = self->musicAssistant_->proveLink(pingNow);
    const bool proven = co_await std::move(proving);
    if (proven && self)
        self->reevaluate();
}

QCoro::Task<void> SendspinController::readyForSleepAfter(std::shared_ptr<SleepWakeSource> sleepWake, Completion halted)
{
    try {
        auto waiting = halted.wait();
        co_await std::move(waiting);
    } catch (...) {
        // Abandoned with the controller: the machine need not wait for it either.
    }
    sleepWake->readyForSleep();
}

QCoro::Task<void> SendspinController::watchStates(QPointer<SendspinController> self,
                                                  Support::Channel<ConnectionState> states,
                                                  Support::CancellationToken token)
{
    for (;;) {
        std::optional<ConnectionState> state;
        try {
            auto taking = states.next(token);
            state = co_await std::move(taking);
        } catch (...) {
            co_return;
        }
        if (!state || !self)
            co_return;
        switch (state->kind) {
        case ConnectionState::Kind::connected:
            self->reevaluate();
            // A link opened while a sleep is still to come starts unproven, and its proof comes
            // with no state change: the decision is made again then (at once when proven).
            decideOnceProven(self, false);
            break;
        case ConnectionState::Kind::failed:
        case ConnectionState::Kind::disconnected:
        case ConnectionState::Kind::reconnecting:
        case ConnectionState::Kind::connecting:
        case ConnectionState::Kind::authenticating:
            // Until the client has checked the server again, whatever answers at the address
            // must not get the token.
            self->stopSession(SendspinGoodbyeReason::restart);
            break;
        }
    }
}

// The operation queue ----------------------------------------------------------------------------

void SendspinController::reevaluate()
{
    enqueue({Operation::Kind::decide, SendspinGoodbyeReason::restart});
}

void SendspinController::stopSession(SendspinGoodbyeReason reason)
{
    enqueue({Operation::Kind::stopSession, reason});
}

void SendspinController::enqueue(Operation operation)
{
    const Completion done;
    std::optional<Completion> previous = std::exchange(work_, done);
    runOperation(QPointer<SendspinController>(this), std::move(previous), operation, done);
}

QCoro::Task<void> SendspinController::runOperation(QPointer<SendspinController> self,
                                                   std::optional<Completion> previous, Operation operation,
                                                   Completion done)
{
    if (previous) {
        try {
            auto waiting = previous->wait();
            co_await std::move(waiting);
        } catch (...) {
        }
    }
    try {
        if (self) {
            if (operation.kind == Operation::Kind::decide) {
                auto deciding = decide(self);
                co_await std::move(deciding);
            } else if (self->runningURL_) {
                auto halting = halt(self, operation.reason);
                co_await std::move(halting);
            }
        }
    } catch (...) {
    }
    done.resolve();
}

QCoro::Task<void> SendspinController::decide(QPointer<SendspinController> self)
{
    const std::optional<MusicAssistantSendspinEndpoint> endpoint = self->musicAssistant_->sendspinEndpoint();
    const std::optional<QUrl> endpointURL = endpoint ? std::optional(endpoint->baseURL) : std::nullopt;
    switch (SendspinKit::SendspinAutoConnect::decide(self->isEnabled_, endpointURL, self->runningURL_)) {
    case SendspinKit::SendspinAutoConnect::Action::start:
        self->begin(*endpoint);
        break;
    case SendspinKit::SendspinAutoConnect::Action::restart: {
        auto halting = halt(self, SendspinGoodbyeReason::restart);
        co_await std::move(halting);
        if (self)
            self->begin(*endpoint);
        break;
    }
    case SendspinKit::SendspinAutoConnect::Action::stop: {
        // On: the endpoint went away. Off: the user switched it off.
        const SendspinGoodbyeReason reason =
            self->isEnabled_ ? SendspinGoodbyeReason::restart : SendspinGoodbyeReason::userRequest;
        auto halting = halt(self, reason);
        co_await std::move(halting);
        break;
    }
    case SendspinKit::SendspinAutoConnect::Action::none:
        break;
    }
}

void SendspinController::begin(const MusicAssistantSendspinEndpoint& endpoint)
{
    const SendspinKit::SendspinConnectionConfiguration settings = configuration(endpoint);
    qCInfo(SendspinKit::lcSendspin) << "Sendspin starting";
    sendspin_.start(settings);
    runningURL_ = endpoint.baseURL;
    musicAssistant_->setLocalSendspinClientID(identity_.clientID);
}

QCoro::Task<void> SendspinController::halt(QPointer<SendspinController> self, SendspinGoodbyeReason reason)
{
    qCInfo(SendspinKit::lcSendspin) << "Sendspin stopping";
    self->runningURL_.reset();
    self->musicAssistant_->setLocalSendspinClientID(std::nullopt);
    // The player may go while its stop runs; the stop itself holds what it needs.
    auto stopping = self->sendspin_.stop(reason);
    co_await std::move(stopping);
}

// Termination ----------------------------------------------------------------------------------

void SendspinController::shutdown()
{
    auto wait = std::make_shared<SendspinShutdownWait>();
    sendspinShutdownStop(QPointer<SendspinPlayback::SendspinPlayer>(&sendspin_), wait);
    // Steady time: the bound must not move with the wall clock.
    const QDeadlineTimer deadline(shutdownBound_);
    while (!wait->finished && !deadline.hasExpired()) {
        QEventLoop slice;
        wait->loop = &slice;
        const auto remaining = std::chrono::milliseconds(deadline.remainingTime());
        QTimer::singleShot(std::clamp(remaining, std::chrono::milliseconds(1), std::chrono::milliseconds(20)), &slice,
                           &QEventLoop::quit);
        slice.exec();
        wait->loop = nullptr;
    }
    runningURL_.reset();
}

} // namespace Tavlen
