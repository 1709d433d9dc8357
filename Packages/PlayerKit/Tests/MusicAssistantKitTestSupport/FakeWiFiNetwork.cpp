/*
 * Implements the fake's authorization request: a decided state answers at once, while
 * notDetermined parks one Completion that completeAuthorization records and resolves, clearing the
 * slot first so a second completion returns false.
 */
#include "MusicAssistantKitTestSupport/FakeWiFiNetwork.h"

namespace MusicAssistantKitTestSupport {

using MusicAssistantKit::WiFiAuthorization;

QCoro::Task<WiFiAuthorization> FakeWiFiNetwork::requestAuthorization()
{
    ++requests;
    if (authorizationValue != WiFiAuthorization::notDetermined)
        co_return authorizationValue;
    Support::Completion<WiFiAuthorization> answer;
    // A later request overwrites this slot, so completeAuthorization answers only the most recent
    // waiter.
    waiting_ = answer;
    auto waiting = answer.wait();
    co_return co_await std::move(waiting);
}

bool FakeWiFiNetwork::completeAuthorization(WiFiAuthorization result)
{
    if (!waiting_)
        return false;
    authorizationValue = result;
    return std::exchange(waiting_, std::nullopt)->resolve(result);
}

} // namespace MusicAssistantKitTestSupport
