/*
 * Exposes a shared OutputPickerModel as the output picker port; devices and hint read its current
 * state, and refresh awaits the model's own refresh.
 */
#include "Adapters/OutputPickerPortAdapter.h"

#include "LibraryBrowser/OutputPickerModel.h"

namespace Tavlen {

OutputPickerPortAdapter::OutputPickerPortAdapter(std::shared_ptr<LibraryBrowser::OutputPickerModel> picker)
    : picker_(std::move(picker))
{
}

QCoro::Task<void> OutputPickerPortAdapter::refresh()
{
    // Held in the frame so the model lives through the await.
    const std::shared_ptr<LibraryBrowser::OutputPickerModel> picker = picker_;
    auto refreshing = picker->refresh();
    co_await std::move(refreshing);
}

QList<MusicBackendKit::OutputDevice> OutputPickerPortAdapter::devices() const
{
    return picker_->devices();
}

std::optional<QString> OutputPickerPortAdapter::hint() const
{
    return picker_->hint();
}

} // namespace Tavlen
