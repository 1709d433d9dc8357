// A fallback controller that records what the player model asks of it ("start",
// "settingsChanged", "retryNow", "setOnNotice", "report <source> <error sentence>") and keeps the notice
// handler for the test to fire.
#pragma once

#include "Ports/FallbackPort.h"

#include "Support/ErrorSentence.h"

#include <QList>
#include <QStringList>

#include <exception>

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

    // Outputs, following and one-owner playback: the reported errors, in order.
    QList<std::exception_ptr> reported;
    void report(std::exception_ptr error, const QString& sourceID) override
    {
        reported << error;
        calls << QStringLiteral("report %1 %2").arg(sourceID, Support::errorSentenceOrUnknown(error));
    }
};

} // namespace TavlenTestSupport
