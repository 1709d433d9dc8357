// The application's own software-update layer: it reads a signed feed, offers a newer release
// and hands a verified file to the desktop's package installer. It never runs a file itself.
//
// It is configured when the build carries both update entries (a feed address and a public
// signing key, from the CMake cache variables TAVLEN_UPDATE_FEED_URL and
// TAVLEN_UPDATE_PUBLIC_KEY); it decides that once, at creation, and starts only then. Unconfigured,
// the four observable values read false, false, false and no date, never report a change, and
// every action does nothing. Views and menu items read the values here and follow their signals.
//
// Settings live in the defaults store: "updates.automaticChecks" (default true),
// "updates.automaticDownloads" (default false) and "updates.lastCheckDate" (ISO 8601 in UTC;
// an unreadable value reads as none). The four observable values follow the store's change
// signal, so a change made elsewhere reports too.
//
//   created ──configured──▶ started ──check──▶ checking ──▶ started
//
// - Starting, at creation when configured: automatic checks (when on) run 60 s later and then
//   every 24 h on the sleeper.
// - checkForUpdates(): a check the user started; nothing while one runs or when unconfigured.
// - A check fetches the feed (10 s, 64 KiB, no redirects), checks its Ed25519 signature over
//   (version, length, SHA-256) against the built-in key, sets the last-check date, and offers the
//   signed version only when it is newer than the running one. With automatic downloads on, the
//   file is fetched and verified before the offer, otherwise after "Install". The download goes
//   to a staging file in the downloads folder (cap = the signed length, 5 min), is checked for
//   that length and SHA-256, and only then renamed to "Tavlen-<version>.deb" (made here from the
//   signed version, never from the feed's address), never over another file. Any failure
//   deletes the staging file; a check the user started says why in one message, an automatic
//   one logs it.
//
// canCheckForUpdates is true once started while no check or download runs. Main thread only.
#pragma once

#include "Support/CancellationSource.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace Support {
class Defaults;
class Sleeper;
} // namespace Support

namespace Tavlen {

struct UpdateFeed;
class UpdatePrompts;

class SoftwareUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(bool automaticallyDownloadsUpdates READ automaticallyDownloadsUpdates WRITE
                   setAutomaticallyDownloadsUpdates NOTIFY automaticallyDownloadsUpdatesChanged)

public:
    static constexpr std::chrono::seconds firstCheckDelay{60};
    static constexpr std::chrono::hours checkInterval{24};
    static constexpr std::chrono::seconds feedBound{10};
    static constexpr std::chrono::minutes downloadBound{5};

    // The build's two entries, as text; no trimming, no other validation.
    struct BuildEntries {
        QString feedURL;
        QString publicKey; // base64 of the 32-byte Ed25519 key

        static BuildEntries ofThisBuild();
    };

    struct Environment {
        Support::Defaults* defaults = nullptr;
        Support::Sleeper* sleeper = nullptr;
        std::shared_ptr<UpdatePrompts> prompts;
        // Hands a verified file to the desktop's package installer; false when that failed.
        std::function<bool(const QUrl&)> openInstaller;
        // The wall clock, for the last-check date.
        std::function<QDateTime()> now;
        // Where downloads are staged and kept: <cache>/Updates.
        QString downloadsFolder;
        // The running version, compared with the feed's.
        QString currentVersion;

        // QDesktopServices, the system clock and the application's version, with the prompts the
        // shell shows (message boxes).
        static Environment production(Support::Defaults& defaults, std::shared_ptr<UpdatePrompts> prompts);
    };

    // Production: this build's entries and the production environment over `defaults`, asking
    // through `prompts`.
    SoftwareUpdater(Support::Defaults& defaults, std::shared_ptr<UpdatePrompts> prompts, QObject* parent = nullptr);
    // Configured when both entries are given; a key that is not base64 of 32 bytes verifies nothing.
    SoftwareUpdater(BuildEntries entries, Environment environment, QObject* parent = nullptr);
    ~SoftwareUpdater() override;

    bool isConfigured() const { return configured_; }
    bool canCheckForUpdates() const { return started_ && !busy_; }
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool on);
    std::optional<QDateTime> lastUpdateCheckDate() const;

    bool isStarted() const { return started_; }
    // A check the user started; nothing unless canCheckForUpdates.
    void checkForUpdates();

    static QString automaticChecksKey() { return QStringLiteral("updates.automaticChecks"); }
    static QString automaticDownloadsKey() { return QStringLiteral("updates.automaticDownloads"); }
    static QString lastCheckDateKey() { return QStringLiteral("updates.lastCheckDate"); }

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void automaticallyDownloadsUpdatesChanged();
    void lastUpdateCheckDateChanged();

private:
    void start();
    void defaultsChanged(const QString& key);
    void setBusy(bool busy);
    void restartAutomaticChecks();
    QCoro::Task<void> automaticChecks(Support::CancellationToken token);
    QCoro::Task<void> check(bool userInitiated);
    QCoro::Task<void> runCheck(bool userInitiated, Support::CancellationToken token);
    // The verified file's path.
    QCoro::Task<QString> download(UpdateFeed feed, Support::CancellationToken token);
    void install(const QString& path);
    void tellOrLog(bool tellUser, const QString& message, const QString& detail);

    bool configured_ = false;
    QUrl feedURL_;
    QByteArray publicKey_;
    Environment environment_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    bool started_ = false;
    bool busy_ = false;
    // Cancelled when the object goes: every running coroutine ends without touching it.
    Support::CancellationSource lifetime_;
    std::unique_ptr<Support::CancellationSource> schedule_;
};

} // namespace Tavlen
