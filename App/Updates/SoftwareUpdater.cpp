/*
 * Checks a signed feed for a newer version, downloads and verifies the offered package, and opens
 * it with the system installer. Construction reads the built-in feed address and base64 public
 * key; if either is empty, nothing else runs. Otherwise start schedules a cancellable loop of
 * automatic checks, and checkForUpdates runs a user check. Both paths go through check, which sets
 * the busy flag around runCheck. runCheck fetches the feed and verifies its signature, records the
 * check date, compares versions, asks the prompts, and then calls download and install. The
 * lifetime_ source, cancelled first in the destructor, ends every coroutine that is still waiting.
 */
#include "Updates/SoftwareUpdater.h"

#include "Updates/UpdateError.h"
#include "Updates/UpdateFeed.h"
#include "Updates/UpdateFetch.h"
#include "Updates/UpdatePrompts.h"
#include "Updates/UpdateSignature.h"
#include "Updates/UpdateBuildEntries.h" // generated from the CMake cache
#include "Updates/UpdatesLog.h"

#include "Support/AppPaths.h"
#include "Support/CancelledError.h"
#include "Support/Defaults.h"
#include "Support/Sleeper.h"
#include "Support/SystemClock.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QVersionNumber>

namespace Tavlen {

namespace {

// Removes the staging file when the download ends without having been kept.
class SoftwareUpdaterStagingFile {
public:
    explicit SoftwareUpdaterStagingFile(QString path) : path_(std::move(path)) {}
    // Unless keep was called, the file is removed here, so a throw or cancellation anywhere
    // between creation and rename leaves no partial download behind.
    ~SoftwareUpdaterStagingFile()
    {
        if (!kept_)
            QFile::remove(path_);
    }
    // Copying is deleted so that two destructors can never remove the same path.
    SoftwareUpdaterStagingFile(const SoftwareUpdaterStagingFile&) = delete;
    SoftwareUpdaterStagingFile& operator=(const SoftwareUpdaterStagingFile&) = delete;

    const QString& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    QString path_;
    bool kept_ = false;
};

// The name the verified file is kept under, made here from the signed version (numbers and dots
// only); the feed's address has no say in it. Number 2 and up when the plain name is taken.
QString softwareUpdaterFileName(const UpdateFeed& feed, int number = 1)
{
    const QString version = feed.version.toString();
    // For version 1.2.3, number 1 gives Tavlen-1.2.3.deb and number 2 gives Tavlen-1.2.3-2.deb.
    return number == 1 ? QStringLiteral("Tavlen-%1.deb").arg(version)
                       : QStringLiteral("Tavlen-%1-%2.deb").arg(version).arg(number);
}

// Whether the file at `path` holds exactly the bytes the feed's signed statement names.
bool softwareUpdaterVerified(const QString& path, const UpdateFeed& feed)
{
    const QFileInfo info(path);
    // Symlinks, non-regular files and files of the wrong size are rejected before any bytes are
    // read.
    if (info.isSymLink() || !info.isFile() || info.size() != feed.lengthBytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData fails on a read error, and atEnd confirms the whole file was hashed, so a partial
    // read can never match the signed digest.
    return hash.addData(&file) && file.atEnd() && hash.result() == feed.sha256;
}

} // namespace

SoftwareUpdater::BuildEntries SoftwareUpdater::BuildEntries::ofThisBuild()
{
    // Both values are compiled in; an empty value leaves the updater unconfigured.
    return BuildEntries{QStringLiteral(TAVLEN_UPDATE_FEED_URL_VALUE), QStringLiteral(TAVLEN_UPDATE_PUBLIC_KEY_VALUE)};
}

SoftwareUpdater::Environment SoftwareUpdater::Environment::production(Support::Defaults& defaults,
                                                                      std::shared_ptr<UpdatePrompts> prompts)
{
    Environment environment;
    environment.defaults = &defaults;
    environment.sleeper = &Support::SystemClock::shared();
    environment.prompts = std::move(prompts);
    environment.openInstaller = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    environment.downloadsFolder = QDir(Support::AppPaths::cacheFolder()).filePath(QStringLiteral("Updates"));
    environment.currentVersion = QCoreApplication::applicationVersion();
    return environment;
}

SoftwareUpdater::SoftwareUpdater(Support::Defaults& defaults, std::shared_ptr<UpdatePrompts> prompts, QObject* parent)
    : SoftwareUpdater(BuildEntries::ofThisBuild(), Environment::production(defaults, std::move(prompts)), parent)
{
}

SoftwareUpdater::SoftwareUpdater(BuildEntries entries, Environment environment, QObject* parent)
    : QObject(parent),
      configured_(!entries.feedURL.isEmpty() && !entries.publicKey.isEmpty()),
      feedURL_(entries.feedURL),
      environment_(std::move(environment)),
      manager_(std::make_unique<QNetworkAccessManager>())
{
    // A malformed key decodes to an empty array rather than a partial one. start then warns,
    // because its size is not publicKeyBytes and isSignedBy has a wrong-length key to check
    // against.
    const auto key = QByteArray::fromBase64Encoding(entries.publicKey.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    publicKey_ = key ? key.decoded : QByteArray();
    UpdateFetch::configure(*manager_);
    if (!configured_) {
        qCInfo(lcUpdates) << "updates are not configured in this build";
        return;
    }
    // Preference changes are only followed when the updater is configured, since an unconfigured
    // updater runs nothing else.
    connect(environment_.defaults, &Support::Defaults::changed, this, &SoftwareUpdater::defaultsChanged);
    start();
}

SoftwareUpdater::~SoftwareUpdater()
{
    // First, so the coroutines still waiting end with CancelledError and touch nothing of ours.
    lifetime_.cancel();
}

bool SoftwareUpdater::automaticallyChecksForUpdates() const
{
    // With nothing stored, automatic checks default to on and automatic downloads to off; an
    // unconfigured build reports both as off.
    return configured_ && environment_.defaults->boolValue(automaticChecksKey()).valueOr(true);
}

void SoftwareUpdater::setAutomaticallyChecksForUpdates(bool on)
{
    if (!configured_)
        return;
    environment_.defaults->set(automaticChecksKey(), on);
}

bool SoftwareUpdater::automaticallyDownloadsUpdates() const
{
    return configured_ && environment_.defaults->boolValue(automaticDownloadsKey()).valueOr(false);
}

void SoftwareUpdater::setAutomaticallyDownloadsUpdates(bool on)
{
    if (!configured_)
        return;
    environment_.defaults->set(automaticDownloadsKey(), on);
}

std::optional<QDateTime> SoftwareUpdater::lastUpdateCheckDate() const
{
    if (!configured_)
        return std::nullopt;
    // The date is stored as ISO text. A missing or unparsable value reads as no check yet.
    const auto stored = environment_.defaults->stringValue(lastCheckDateKey()).value();
    if (!stored)
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(*stored, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

void SoftwareUpdater::defaultsChanged(const QString& key)
{
    if (key == automaticChecksKey()) {
        // Restarting before emitting means the schedule already matches the new setting when
        // listeners react.
        restartAutomaticChecks();
        Q_EMIT automaticallyChecksForUpdatesChanged();
    } else if (key == automaticDownloadsKey()) {
        Q_EMIT automaticallyDownloadsUpdatesChanged();
    } else if (key == lastCheckDateKey()) {
        Q_EMIT lastUpdateCheckDateChanged();
    }
}

void SoftwareUpdater::start()
{
    // This guard stops a second call from logging again or starting a second schedule.
    if (started_)
        return;
    started_ = true;
    qCInfo(lcUpdates).noquote() << "updates from" << feedURL_.toDisplayString();
    if (publicKey_.size() != UpdateSignature::publicKeyBytes)
        qCWarning(lcUpdates) << "the built-in update key is not 32 bytes; no update will verify";
    restartAutomaticChecks();
    Q_EMIT canCheckForUpdatesChanged();
}

void SoftwareUpdater::checkForUpdates()
{
    if (!canCheckForUpdates())
        return;
    check(true);
}

void SoftwareUpdater::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    Q_EMIT canCheckForUpdatesChanged();
}

void SoftwareUpdater::restartAutomaticChecks()
{
    // The old schedule is cancelled before a new one is made, so at most one automatic loop runs;
    // turning checks off ends here with none.
    if (schedule_)
        schedule_->cancel();
    schedule_.reset();
    if (!started_ || !automaticallyChecksForUpdates())
        return;
    // The new source is made from lifetime_'s token, so destroying the updater also stops the
    // loop.
    schedule_ = std::make_unique<Support::CancellationSource>(lifetime_.token());
    // The loop is started and not awaited; it keeps running until its token is cancelled.
    automaticChecks(schedule_->token());
}

QCoro::Task<void> SoftwareUpdater::automaticChecks(Support::CancellationToken token)
{
    // The first wait is firstCheckDelay; every wait after that is checkInterval.
    std::chrono::nanoseconds delay = firstCheckDelay;
    try {
        for (;;) {
            auto sleeping = environment_.sleeper->sleep(delay, token);
            co_await std::move(sleeping);
            // If a check is already running, for example one the user started, this round is
            // skipped instead of overlapping it.
            if (!busy_) {
                auto checking = check(false);
                co_await std::move(checking);
            }
            // check swallows cancellation and returns normally, so the token must be tested here
            // to leave the loop.
            if (token.isCancelled())
                co_return;
            delay = checkInterval;
        }
    } catch (const Support::CancelledError&) {
        // Turned off, restarted or gone.
    }
}

QCoro::Task<void> SoftwareUpdater::check(bool userInitiated)
{
    // check uses the lifetime token, not the schedule's, so turning automatic checks off does not
    // cut short a check already under way.
    const Support::CancellationToken token = lifetime_.token();
    setBusy(true);
    auto running = runCheck(userInitiated, token);
    co_await std::move(running);
    // After cancellation the updater may already be destroyed, so the busy flag is left alone.
    if (token.isCancelled())
        co_return;
    setBusy(false);
}

QCoro::Task<void> SoftwareUpdater::runCheck(bool userInitiated, Support::CancellationToken token)
{
    bool userChoseInstall = false;
    try {
        QBuffer feedBytes;
        // The feed is gathered in memory, and the fetch caps it at maxFeedBytes.
        feedBytes.open(QIODevice::WriteOnly);
        auto fetching = UpdateFetch::get(*manager_, *environment_.sleeper, feedURL_, feedBound,
                                         UpdateFeed::maxFeedBytes, feedBytes, token);
        co_await std::move(fetching);
        const UpdateFeed feed = UpdateFeed::parse(feedBytes.data());
        // Nothing of the feed counts before its signature does: not even its version.
        if (!feed.isSignedBy(publicKey_))
            throw UpdateError(UpdateError::Kind::unsignedFeed);
        // The check date is recorded only after the signature holds; a failed fetch or an unsigned
        // feed leaves the old date in place.
        environment_.defaults->set(lastCheckDateKey(), environment_.now().toUTC().toString(Qt::ISODate));

        const QVersionNumber current = QVersionNumber::fromString(environment_.currentVersion);
        // Only a strictly greater version counts; for example, feed 1.2 against current 1.2.0 is
        // treated as up to date.
        if (feed.version <= current) {
            qCInfo(lcUpdates).noquote() << "no newer version than" << environment_.currentVersion;
            if (userInitiated)
                environment_.prompts->tell(QStringLiteral("You’re up to date."),
                                           QStringLiteral("Tavlen %1 is the newest version available.")
                                               .arg(environment_.currentVersion));
            co_return;
        }
        const QString offered = feed.version.toString();
        qCInfo(lcUpdates).noquote() << "version" << offered << "is available";

        // With automatic downloads, the package is fetched before asking, so the installer opens
        // at once if the user agrees. A declined offer leaves the verified file for a later check
        // to reuse.
        if (automaticallyDownloadsUpdates()) {
            auto downloading = download(feed, token);
            const QString path = co_await std::move(downloading);
            if (environment_.prompts->offerUpdate(offered, environment_.currentVersion))
                install(path);
            co_return;
        }
        if (!environment_.prompts->offerUpdate(offered, environment_.currentVersion))
            co_return;
        // From here on, a failure is reported as an install failure and is always shown, because
        // the user chose to install.
        userChoseInstall = true;
        auto downloading = download(feed, token);
        const QString path = co_await std::move(downloading);
        install(path);
    } catch (const Support::CancelledError&) {
        co_return;
    } catch (const UpdateError& error) {
        // An error that arrives after cancellation is dropped, because the updater may be gone.
        if (token.isCancelled())
            co_return;
        tellOrLog(userInitiated || userChoseInstall,
                  userChoseInstall ? QStringLiteral("The update could not be installed.")
                                   : QStringLiteral("The update check failed."),
                  error.description());
    }
}

QCoro::Task<QString> SoftwareUpdater::download(UpdateFeed feed, Support::CancellationToken token)
{
    const QString folder = environment_.downloadsFolder;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw UpdateError(UpdateError::Kind::cannotSave, folder);

    // A file already kept under the final name is used when it is this very release.
    QString finalPath = QDir(folder).filePath(softwareUpdaterFileName(feed));
    // A file with this name that fails verification is not touched here; the new download then
    // goes to a numbered name.
    if (softwareUpdaterVerified(finalPath, feed)) {
        qCInfo(lcUpdates).noquote() << "using the verified download" << finalPath;
        co_return finalPath;
    }

    // The name is a random 64-bit number written as 16 hex digits with a leading dot, for example
    // .staging-00000000000000ff.
    SoftwareUpdaterStagingFile staging(QDir(folder).filePath(
        QStringLiteral(".staging-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))));
    QFile file(staging.path());
    file.setObjectName(staging.path());
    // NewOnly refuses an existing file, so a name clash fails instead of writing into someone
    // else's file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw UpdateError(UpdateError::Kind::cannotSave, folder);
    auto fetching =
        UpdateFetch::get(*manager_, *environment_.sleeper, feed.url, downloadBound, feed.lengthBytes, file, token);
    const qint64 written = co_await std::move(fetching);
    file.close();
    // The fetch stops at lengthBytes, so a short download is caught here before any hashing is
    // done.
    if (written != feed.lengthBytes)
        throw UpdateError(UpdateError::Kind::lengthMismatch);
    // The staged file is hashed again from disk, so the kept file is exactly what was verified.
    if (!softwareUpdaterVerified(staging.path(), feed))
        throw UpdateError(UpdateError::Kind::badSignature);

    // QFile::rename never replaces an existing file; a taken name gets a number.
    for (int number = 2; !QFile::rename(staging.path(), finalPath); ++number) {
        if (number > 99)
            throw UpdateError(UpdateError::Kind::cannotSave, folder);
        finalPath = QDir(folder).filePath(softwareUpdaterFileName(feed, number));
    }
    // The file now lives under its final name, so the guard must not delete anything.
    staging.keep();
    qCInfo(lcUpdates).noquote() << "verified" << finalPath;
    co_return finalPath;
}

void SoftwareUpdater::install(const QString& path)
{
    // Installing means asking the desktop to open the package; a false return is the only failure
    // seen here.
    if (!environment_.openInstaller(QUrl::fromLocalFile(path)))
        tellOrLog(true, QStringLiteral("The update could not be installed."),
                  QStringLiteral("The package installer could not open “%1”.").arg(path));
}

void SoftwareUpdater::tellOrLog(bool tellUser, const QString& message, const QString& detail)
{
    qCWarning(lcUpdates).noquote() << message << detail;
    // Every failure is logged, but the user sees it only when tellUser is set.
    if (tellUser)
        environment_.prompts->tell(message, detail);
}

} // namespace Tavlen
