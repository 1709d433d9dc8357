// The application's one contact with the update layer: a main-thread observable wrapper around
// SoftwareUpdater. It decides once, at creation, whether this build carries both update entries
// (a feed address and a public signing key, from the CMake cache variables
// TAVLEN_UPDATE_FEED_URL and TAVLEN_UPDATE_PUBLIC_KEY) and starts the layer only then; mirrors
// four of its values for views and menu items; and offers the three user actions.
//
// Each change report of the layer schedules one queued refresh (never inside the reporting call)
// that copies all four values; a mirror notifies only when its value changed. The two setting
// actions refresh at once. Unconfigured, the mirrors stay false, false, false and no date and
// every action does nothing. Main thread only.
#pragma once

#include "Updates/SoftwareUpdater.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace Support {
class Defaults;
} // namespace Support

namespace Tavlen {

class Updater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates NOTIFY
                   automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(bool automaticallyDownloadsUpdates READ automaticallyDownloadsUpdates NOTIFY
                   automaticallyDownloadsUpdatesChanged)

public:
    // The build's two entries, as text; no trimming, no other validation.
    struct BuildEntries {
        QString feedURL;
        QString publicKey; // base64 of the 32-byte Ed25519 key

        static BuildEntries ofThisBuild();
    };

    // Production: this build's entries and the real layer over `defaults`, asking through `prompts`.
    Updater(Support::Defaults& defaults, std::shared_ptr<UpdatePrompts> prompts, QObject* parent = nullptr);
    Updater(BuildEntries entries, SoftwareUpdater::Environment environment, QObject* parent = nullptr);
    ~Updater() override;

    bool isConfigured() const { return isConfigured_; }
    bool canCheckForUpdates() const { return canCheckForUpdates_; }
    bool automaticallyChecksForUpdates() const { return automaticallyChecksForUpdates_; }
    bool automaticallyDownloadsUpdates() const { return automaticallyDownloadsUpdates_; }
    const std::optional<QDateTime>& lastUpdateCheckDate() const { return lastUpdateCheckDate_; }

    // A user-initiated check when configured; otherwise nothing.
    void checkNow();
    // Switch the layer's setting and refresh at once when configured; otherwise nothing.
    void setAutomaticChecks(bool on);
    void setAutomaticDownloads(bool on);

    // The layer, created in every case and started only when configured.
    SoftwareUpdater& controller() { return *controller_; }

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void automaticallyDownloadsUpdatesChanged();
    void lastUpdateCheckDateChanged();

private:
    void scheduleRefresh();
    void refresh();

    bool isConfigured_ = false;
    bool canCheckForUpdates_ = false;
    bool automaticallyChecksForUpdates_ = false;
    bool automaticallyDownloadsUpdates_ = false;
    std::optional<QDateTime> lastUpdateCheckDate_;
    std::unique_ptr<SoftwareUpdater> controller_;
    QList<QMetaObject::Connection> observations_;
};

} // namespace Tavlen
