// The library's output picker model as the player model's OutputPickerPort. The model must
// outlive the adapter's refreshes; it is shared with the library window.
#pragma once

#include "Ports/OutputPickerPort.h"

#include <memory>

namespace LibraryBrowser {
class OutputPickerModel;
}

namespace Tavlen {

class OutputPickerPortAdapter final : public OutputPickerPort {
public:
    explicit OutputPickerPortAdapter(std::shared_ptr<LibraryBrowser::OutputPickerModel> picker);

    // OutputPickerPort
    QCoro::Task<void> refresh() override;
    QList<MusicBackendKit::OutputDevice> devices() const override;
    std::optional<QString> hint() const override;

private:
    std::shared_ptr<LibraryBrowser::OutputPickerModel> picker_;
};

} // namespace Tavlen
