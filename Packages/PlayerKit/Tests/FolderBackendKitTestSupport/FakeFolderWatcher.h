// A watcher for the backend tests: the factory records each watcher it makes (with its path),
// fire() calls the callback as the watcher's thread would, and stop() is counted (destroying a
// stopped fake does not count again). Main thread.
#pragma once

#include "FolderBackendKit/FolderBackend.h"
#include "FolderBackendKit/FolderWatching.h"

#include <QList>
#include <QString>

#include <memory>

namespace FolderBackendKitTestSupport {

class FakeFolderWatcher : public FolderBackendKit::FolderWatching {
public:
    struct Record {
        QString path;
        FolderBackendKit::FolderWatching::OnChange onChange;
        int stops = 0;
        bool running = true;
    };

    explicit FakeFolderWatcher(std::shared_ptr<Record> record) : record_(std::move(record)) {}
    ~FakeFolderWatcher() override
    {
        if (record_->running)
            stop();
    }

    bool isRunning() const override { return record_->running; }
    void stop() override
    {
        ++record_->stops;
        record_->running = false;
    }

    // Makes fakes and remembers each one's record, in order.
    class Factory {
    public:
        FolderBackendKit::FolderBackend::WatcherFactory factory();
        // The records of every watcher made, oldest first.
        QList<std::shared_ptr<Record>> made() const { return *made_; }
        std::shared_ptr<Record> last() const { return made_->isEmpty() ? nullptr : made_->last(); }
        // Calls the newest watcher's callback, unless it was stopped.
        void fire(FolderBackendKit::FolderChange change = FolderBackendKit::FolderChange::changed) const;

    private:
        std::shared_ptr<QList<std::shared_ptr<Record>>> made_ = std::make_shared<QList<std::shared_ptr<Record>>>();
    };

private:
    std::shared_ptr<Record> record_;
};

} // namespace FolderBackendKitTestSupport
