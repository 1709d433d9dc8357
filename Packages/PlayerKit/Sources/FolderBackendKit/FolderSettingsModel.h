// The model behind every place where the user picks the music folder (the settings window's
// Library tab, the welcome window): which folder is chosen, how far its index is, and the three
// actions on it (choose, clear, reindex) against the folder backend and the index cache.
//
// Main thread only. Each stored value (folderURL, status, errorMessage) notifies only when it
// really changes. Backend calls run as main-thread tasks that hold the backend strongly and the
// model by QPointer; the model never cancels them, and waitForPending() awaits them in start
// order. The status subscription runs while a view shows the model (appeared/disappeared).
#pragma once

#include "FolderBackendKit/FolderIndexStatus.h"
#include "Support/CancellationSource.h"
#include "Support/SharedCompletion.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <deque>
#include <exception>
#include <memory>
#include <optional>

namespace Support {
class Defaults;
}

namespace FolderBackendKit {

class FolderBackend;

class FolderSettingsModel final : public QObject {
    Q_OBJECT

public:
    // Reads the stored folder; neither subscribes nor connects. `defaults` must outlive the model.
    FolderSettingsModel(std::shared_ptr<FolderBackend> backend, Support::Defaults& defaults,
                        QString cacheDirectory, QObject* parent = nullptr);
    ~FolderSettingsModel() override;

    // The chosen music folder (an absolute path); none when none is chosen.
    const std::optional<QString>& folderURL() const { return folderURL_; }
    // The backend's last status received.
    const FolderIndexStatus& status() const { return status_; }
    // The last connect or reindex failure shown; none when there is nothing to show.
    const std::optional<QString>& errorMessage() const { return errorMessage_; }

    bool hasFolder() const { return folderURL_.has_value(); }
    // "No folder chosen", or the folder's path.
    QString pathText() const;
    // "Not indexed", the failure's message, the summary, "Indexing…" or "Updating… (summary)".
    QString statusText() const;
    bool isIndexing() const { return status_.kind == FolderIndexStatus::Case::indexing; }
    bool isFailed() const { return status_.kind == FolderIndexStatus::Case::failed; }
    // A folder is chosen and has an index that clear() would drop: its cache file is on disk, or
    // the backend serves one (ready, or updating a previous index). Reads the disk.
    bool holdsIndex() const;

    // A view showing the model came on screen: (re)starts the status subscription and connects
    // when a folder is chosen.
    void appeared();
    // The view went: ends the subscription; nothing else changes.
    void disappeared();
    // The user picked `path`: drops the old folder's cache file (when it is another folder),
    // stores the path, clears the error, and reconnects.
    void choose(const QString& path);
    // The user forgot the folder: drops its cache file and the stored path, clears the error,
    // and disconnects.
    void clear();
    // A full rescan; its failure becomes the error message.
    void reindex();
    // Returns when every task started so far, and every task started while it waits, has ended.
    QCoro::Task<void> waitForPending();

    bool isSubscribed() const { return subscription_.has_value(); }

Q_SIGNALS:
    void folderURLChanged();
    void statusChanged();
    void errorMessageChanged();

private:
    void setFolderURL(std::optional<QString> folder);
    void setStatus(const FolderIndexStatus& status);
    void setErrorMessage(std::optional<QString> message);
    void connectBackend(bool disconnectFirst);
    void show(const std::exception_ptr& error);
    Support::SharedCompletion<void> startPending();

    std::shared_ptr<FolderBackend> backend_;
    Support::Defaults& defaults_;
    QString cacheDirectory_;
    std::optional<QString> folderURL_;
    FolderIndexStatus status_;
    std::optional<QString> errorMessage_;
    std::optional<Support::CancellationSource> subscription_;
    std::deque<Support::SharedCompletion<void>> pending_;
};

} // namespace FolderBackendKit
