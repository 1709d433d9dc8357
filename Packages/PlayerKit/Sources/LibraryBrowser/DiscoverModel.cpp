#include "LibraryBrowser/DiscoverModel.h"

namespace LibraryBrowser {

DiscoverModel::DiscoverModel(std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                             Support::Defaults& defaults, Support::Sleeper& sleeper)
    : backend_(std::move(backend)), defaults_(defaults), sleeper_(sleeper)
{
}

void DiscoverModel::reloadRows() {}

void DiscoverModel::refresh(const MusicBackendKit::RecommendationRow&) {}

LoadState<QList<MusicBackendKit::RecommendationItem>> DiscoverModel::state(const QString&) const
{
    return {};
}

std::optional<MusicBackendKit::RecommendationRow> DiscoverModel::row(const QString&) const
{
    return std::nullopt;
}

void DiscoverModel::setSelectedRowID(std::optional<QString> key)
{
    if (selectedRowID_ == key)
        return;
    selectedRowID_ = std::move(key);
    Q_EMIT selectedRowIDChanged();
}

void DiscoverModel::scheduleRefresh() {}

void DiscoverModel::cancel() {}

} // namespace LibraryBrowser
