// A fallback controller that records what the player model asks of it ("start",
// "settingsChanged", "retryNow", "setOnNotice") and keeps the notice handler for the test to fire.
#pragma once

#include "Ports/FallbackPort.h"

#include <QStringList>

namespace TavlenTestSupport {

class FakeFallback final : public Tavlen::FallbackPort {
public:
    QStringList calls;
    NoticeHandler onNotice;

    void start() override { calls << QStringLiteral("start"); }
    void settingsChanged() override { calls << QStringLiteral("settingsChanged"); }
    void retryNow() override { calls << QStringLiteral("retryNow"); }
    void setOnNotice(NoticeHandler handler) override
    {
        onNotice = std::move(handler);
        calls << QStringLiteral("setOnNotice");
    }
};

} // namespace TavlenTestSupport
