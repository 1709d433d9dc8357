// The platform's Wi-Fi network: whether its name may be read, and the name. Implemented by the
// application's adapter over NetworkManager (always authorized there) and by FakeWiFiNetwork in
// tests; read by the selection controller and the settings model.
//
// Threads: every member is called on the GUI thread. authorization() and currentSSID() must
// answer at once without blocking (no D-Bus round trip): an adapter keeps the last values it
// read and refreshes them in the background.
#pragma once

#include "MusicAssistantKit/Discovery/WiFiAuthorization.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace MusicAssistantKit {

class WiFiNetworkProvider {
public:
    virtual ~WiFiNetworkProvider() = default;

    // The current state; reading it never asks the user.
    virtual WiFiAuthorization authorization() const = 0;

    // The name of the current Wi-Fi network as last read, or none when it cannot or may not be
    // read (no Wi-Fi, not authorized). Not trimmed; callers trim.
    virtual std::optional<QString> currentSSID() const = 0;

    // When the state is notDetermined, asks the user and answers the state that results;
    // otherwise answers the current state at once. Never throws.
    virtual QCoro::Task<WiFiAuthorization> requestAuthorization() = 0;
};

} // namespace MusicAssistantKit
