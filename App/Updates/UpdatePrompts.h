// What the update layer asks and tells the user. Production shows message boxes
// (QtUpdatePrompts); tests answer from a script. Main thread; each call returns once the user
// has answered.
#pragma once

#include <QString>

namespace Tavlen {

class UpdatePrompts {
public:
    virtual ~UpdatePrompts() = default;

    // Offers the release `version` in place of the running `currentVersion`: true for "Install",
    // false for "Later".
    virtual bool offerUpdate(const QString& version, const QString& currentVersion) = 0;
    // One message about a check the user started, or an install the user chose: what happened
    // and, in `detail`, why.
    virtual void tell(const QString& message, const QString& detail) = 0;
};

} // namespace Tavlen
