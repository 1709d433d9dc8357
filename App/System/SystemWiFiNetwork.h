// The Wi-Fi network's name from NetworkManager on the system bus, for the server ranking. The
// name may always be read here (there is no location permission on this platform), so the
// authorization is `authorized` and nothing ever waits for a user's answer.
//
// currentSSID() answers the name kept from the last read, at once. One read primes it at
// construction, blocking and bounded by `readTimeout`: the launch's first server choice runs
// inside the player model's constructor, before any awaited reply could arrive. Later reads are
// awaited and follow NetworkManager: a PropertiesChanged carrying the device list, the primary or
// active connections or the state (manager), the active access point (wireless device) or the
// SSID (access point) — never signal strength — and the service's name appearing. Its vanishing
// sets none at once. One read runs at a time; a trigger during a read queues one more.
//
// Threads: the GUI thread. Log lines never carry the name.
#pragma once

#include "MusicAssistantKit/Discovery/WiFiNetworkProvider.h"
#include "System/NetworkManagerBus.h"

#include "Support/SharedCompletion.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <chrono>

class QDBusServiceWatcher;

namespace Tavlen {

class SystemWiFiNetwork final : public QObject, public MusicAssistantKit::WiFiNetworkProvider {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultReadTimeout{500};

    // Reads once before returning (at most `readTimeout`).
    explicit SystemWiFiNetwork(QDBusConnection bus = QDBusConnection::systemBus(),
                               std::chrono::milliseconds readTimeout = defaultReadTimeout, QObject* parent = nullptr);
    ~SystemWiFiNetwork() override;

    // WiFiNetworkProvider
    MusicAssistantKit::WiFiAuthorization authorization() const override;
    std::optional<QString> currentSSID() const override;
    QCoro::Task<MusicAssistantKit::WiFiAuthorization> requestAuthorization() override;

    // Returns once no read runs and none is queued (at once when idle).
    QCoro::Task<void> waitForIdle();
    // Reads started since construction, the one at construction included.
    qint64 readCount() const { return readCount_; }
    // An awaited read runs.
    bool isReading() const { return reading_; }

Q_SIGNALS:
    // The kept name changed (its new value in currentSSID()).
    void ssidChanged();

private Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void trigger();
    void serviceVanished();
    void setSSID(std::optional<QString> ssid);
    static QCoro::Task<void> readLoop(QPointer<SystemWiFiNetwork> self);

    QDBusConnection bus_;
    std::chrono::milliseconds readTimeout_;
    std::optional<QString> ssid_;
    bool reading_ = false;
    bool readAgain_ = false;
    // Bumped when the service vanishes, so a read in flight then does not set its name.
    quint64 generation_ = 0;
    qint64 readCount_ = 0;
    Support::SharedCompletion<void> idle_;
    QDBusServiceWatcher* watcher_ = nullptr;
};

} // namespace Tavlen
