// A Wi-Fi network for tests: a settable authorization and SSID, and a requestAuthorization()
// that waits until the test answers it with completeAuthorization().
#pragma once

#include "MusicAssistantKit/Discovery/WiFiNetworkProvider.h"

#include "Support/Completion.h"

#include <optional>

namespace MusicAssistantKitTestSupport {

class FakeWiFiNetwork final : public MusicAssistantKit::WiFiNetworkProvider {
public:
    MusicAssistantKit::WiFiAuthorization authorization() const override { return authorizationValue; }
    std::optional<QString> currentSSID() const override
    {
        ++ssidReads;
        return ssid;
    }
    // notDetermined: waits for completeAuthorization(), which also sets authorizationValue;
    // otherwise answers the current state.
    QCoro::Task<MusicAssistantKit::WiFiAuthorization> requestAuthorization() override;

    // Answers the waiting request; false when none waits.
    bool completeAuthorization(MusicAssistantKit::WiFiAuthorization result);

    MusicAssistantKit::WiFiAuthorization authorizationValue = MusicAssistantKit::WiFiAuthorization::authorized;
    std::optional<QString> ssid;
    mutable int ssidReads = 0;
    int requests = 0;

private:
    std::optional<Support::Completion<MusicAssistantKit::WiFiAuthorization>> waiting_;
};

} // namespace MusicAssistantKitTestSupport
