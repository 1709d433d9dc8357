// The output picker for tests: the list and hint a test sets; refresh() logs and, when gated,
// waits until the test releases it.
#pragma once

#include "Ports/OutputPickerPort.h"
#include "Support/Completion.h"

namespace TavlenTestSupport {

class FakeOutputPicker final : public Tavlen::OutputPickerPort {
public:
    QList<MusicBackendKit::OutputDevice> listed{MusicBackendKit::OutputDevice::thisMac()};
    std::optional<QString> shownHint;
    int refreshes = 0;
    std::function<void()> onRefresh;  // called as each refresh starts

    QCoro::Task<void> refresh() override
    {
        ++refreshes;
        if (onRefresh)
            onRefresh();
        co_return;
    }
    QList<MusicBackendKit::OutputDevice> devices() const override { return listed; }
    std::optional<QString> hint() const override { return shownHint; }
};

} // namespace TavlenTestSupport
