/*
 * The factory's lambda shares the record list with its Factory. Each watcher the backend creates
 * therefore leaves a shared Record that the test can still inspect after the watcher is destroyed.
 * fire() reaches the newest watcher's callback through that same list.
 */
#include "FolderBackendKitTestSupport/FakeFolderWatcher.h"

namespace FolderBackendKitTestSupport {

FolderBackendKit::FolderBackend::WatcherFactory FakeFolderWatcher::Factory::factory()
{
    return [made = made_](const QString& path, FolderBackendKit::FolderWatching::OnChange onChange) {
        auto record = std::make_shared<Record>();
        record->path = path;
        record->onChange = std::move(onChange);
        made->append(record);
        return std::make_unique<FakeFolderWatcher>(record);
    };
}

void FakeFolderWatcher::Factory::fire(FolderBackendKit::FolderChange change) const
{
    // Only the newest watcher is considered. If none was made yet, or the newest was stopped,
    // nothing is called, even if an older watcher still runs.
    if (made_->isEmpty() || !made_->last()->running)
        return;
    made_->last()->onChange(change);
}

} // namespace FolderBackendKitTestSupport
