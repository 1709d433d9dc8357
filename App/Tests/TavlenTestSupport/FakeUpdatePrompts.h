// The update layer's questions answered from a script, with a shared record of what happened in
// which order ("offer 1.3.0", "tell <message>", and the fake opener's "open <path>").
#pragma once

#include "Updates/UpdatePrompts.h"

#include <QStringList>

namespace TavlenTestSupport {

class FakeUpdatePrompts final : public Tavlen::UpdatePrompts {
public:
    bool answersInstall = true;
    QStringList events;
    QStringList details; // the detail of each tell, in order

    // UpdatePrompts
    bool offerUpdate(const QString& version, const QString&) override
    {
        events.append(QStringLiteral("offer ") + version);
        return answersInstall;
    }
    void tell(const QString& message, const QString& detail) override
    {
        events.append(QStringLiteral("tell ") + message);
        details.append(detail);
    }
};

} // namespace TavlenTestSupport
