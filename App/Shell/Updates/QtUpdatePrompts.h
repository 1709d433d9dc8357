// The update layer's questions and messages as application-modal message boxes.
#pragma once

#include "Updates/UpdatePrompts.h"

namespace Tavlen {

class QtUpdatePrompts final : public UpdatePrompts {
public:
    // UpdatePrompts
    bool offerUpdate(const QString& version, const QString& currentVersion) override;
    void tell(const QString& message, const QString& detail) override;
};

} // namespace Tavlen
