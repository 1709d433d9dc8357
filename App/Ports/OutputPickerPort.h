// The output picker's list as the player model reconciles its selection with it: This Mac first,
// then the server's speakers and groups, or This Mac alone with a hint while the list cannot be
// had. Main thread.
#pragma once

#include "MusicBackendKit/OutputDevice.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace Tavlen {

class OutputPickerPort {
public:
    virtual ~OutputPickerPort() = default;

    // Lists the outputs again; never throws (a failure shows as the hint).
    virtual QCoro::Task<void> refresh() = 0;
    virtual QList<MusicBackendKit::OutputDevice> devices() const = 0;
    // Present while the list cannot be used (not connected, listing failed).
    virtual std::optional<QString> hint() const = 0;
};

} // namespace Tavlen
