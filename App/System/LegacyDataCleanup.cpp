/*
 * Runs a one-time clean-up of a former release's data, gated by an integer default. run
 * synchronously removes the listed defaults and a legacy source selection, and decides whether a
 * cached Tracks folder may be removed. It sets the gate before any background step starts.
 * legacyCleanupFinish then runs the keychain removal, a summary log line and the folder removal on
 * a worker. A timer bounds the keychain step through a cancellation token, and done is resolved
 * when that work ends or throws.
 */
#include "LegacyDataCleanup.h"

#include "LegacyCleanupLog.h"
#include "LegacyKeychain.h"
#include "SecretServiceLegacyKeychain.h"

#include "LibraryBrowser/LibrarySourceController.h"
#include "Support/AppPaths.h"
#include "Support/CancellationSource.h"
#include "Support/ClockTimer.h"
#include "Support/Defaults.h"
#include "Support/SystemClock.h"
#include "Support/ThreadHop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Tavlen {

LegacyCleanupEnvironment LegacyCleanupEnvironment::production()
{
    LegacyCleanupEnvironment environment;
    // The parent of the app's cache folder; the identifier is joined onto it later.
    environment.cachesRoot = QFileInfo(Support::AppPaths::cacheFolder()).absolutePath();
    environment.keychain = std::make_shared<SecretServiceLegacyKeychain>();
    // The process-wide sleeper lives as long as the process; the pointer does not own it.
    environment.sleeper = std::shared_ptr<Support::Sleeper>(&Support::SystemClock::shared(), [](Support::Sleeper*) {});
    return environment;
}

namespace LegacyDataCleanup {

QString gateKey()
{
    return QStringLiteral("legacyCleanupVersion");
}

QString keychainService()
{
    return QStringLiteral("com.dravenquil.Pendrix.plex");
}

namespace {

const QStringList& legacyCleanupDefaultsKeys()
{
    static const QStringList keys{QStringLiteral("PlexServerSelection"), QStringLiteral("PlexClientIdentifier"),
                                  QStringLiteral("TrackCacheLimitBytes")};
    return keys;
}

// One plain folder name: not empty, no separator, not "." or "..".
bool legacyCleanupIsPlainComponent(const QString& name)
{
    // Rejecting these keeps the joined path exactly one level under the caches root: "..", "." and
    // "a/b" are all refused.
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..";
}

// The keychain step's text for the summary: "absent", "removed", "lookup failed <n>" or
// "delete failed <n>".
QString legacyCleanupRemoveKeychainItems(LegacyKeychain& keychain, const Support::CancellationToken& token)
{
    // Only a found item is deleted; a not-found answer ends the step as "absent" with no second
    // call.
    const LegacyKeychainAnswer lookup = keychain.search(keychainService(), token);
    switch (lookup.kind) {
    case LegacyKeychainAnswer::Kind::notFound:
        return QStringLiteral("absent");
    case LegacyKeychainAnswer::Kind::failed:
        qCCritical(lcLegacyCleanup).noquote() << QStringLiteral("keychain lookup failed: %1").arg(lookup.code);
        return QStringLiteral("lookup failed %1").arg(lookup.code);
    case LegacyKeychainAnswer::Kind::found:
        break;
    }
    // Any remove answer other than failed counts as removed.
    const LegacyKeychainAnswer deletion = keychain.remove(keychainService(), token);
    if (deletion.kind == LegacyKeychainAnswer::Kind::failed) {
        qCCritical(lcLegacyCleanup).noquote() << QStringLiteral("keychain delete failed: %1").arg(deletion.code);
        return QStringLiteral("delete failed %1").arg(deletion.code);
    }
    return QStringLiteral("removed");
}

// Removes `path` and everything below it without following links: a link (to a folder or
// dangling) is removed as a link. Answers the first item that could not be removed, or nothing.
std::optional<QString> legacyCleanupRemoveTree(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir()) {
        if (QFile::remove(path))
            return std::nullopt;
        return path;
    }
    const QDir folder(path);
    // Hidden and system entries are listed too, so the folder can be emptied for rmdir.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::optional<QString> failure;
    for (const QFileInfo& entry : entries) {
        const std::optional<QString> failed = legacyCleanupRemoveTree(entry.filePath());
        // Removal goes on after a failure; only the first failing path is kept.
        if (failed && !failure)
            failure = failed;
    }
    // rmdir fails when anything below could not be removed, but the deeper, earlier failure is the
    // one reported.
    if (!QDir().rmdir(path) && !failure)
        failure = path;
    return failure;
}

void legacyCleanupRemoveCacheFolder(const QString& path)
{
    if (const std::optional<QString> failed = legacyCleanupRemoveTree(path))
        qCCritical(lcLegacyCleanup).noquote()
            << QStringLiteral("could not remove the cache directory: “%1” could not be removed.").arg(*failed);
    else
        qCInfo(lcLegacyCleanup) << "cache directory removed";
}

// The background part: keychain, summary, folder. Runs on the thread that called run(), where
// the bound's timer wakes; the blocking work runs on one worker.
QCoro::Task<void> legacyCleanupFinish(std::shared_ptr<LegacyKeychain> keychain,
                                      std::shared_ptr<Support::Sleeper> sleeper, int removedCount,
                                      QString folderNote, QString folderToRemove, Support::Completion<void> done)
{
    Support::CancellationSource cancel;
    Support::ClockTimer bound;
    // When the bound passes, the token given to the keychain step is cancelled. The lambda
    // captures cancel by reference, which holds because bound is cancelled below, before cancel
    // leaves scope.
    bound.start(*sleeper, keychainBound, [&cancel] { cancel.cancel(); });
    // Everything is captured by value, so the worker touches this coroutine frame only through the
    // token.
    auto work = Support::runOnWorker([keychain, token = cancel.token(), removedCount, folderNote, folderToRemove] {
        const QString keychainText = legacyCleanupRemoveKeychainItems(*keychain, token);
        qCInfo(lcLegacyCleanup).noquote() << QStringLiteral("legacy cleanup: removed %1 default(s); keychain %2; cache dir %3")
                                                 .arg(removedCount)
                                                 .arg(keychainText, folderNote);
        if (!folderToRemove.isEmpty())
            legacyCleanupRemoveCacheFolder(folderToRemove);
    });
    // An exception from the worker is logged, not rethrown, so done is resolved in every case.
    try {
        co_await std::move(work);
    } catch (const std::exception& error) {
        qCCritical(lcLegacyCleanup) << "legacy cleanup ended early:" << error.what();
    }
    bound.cancel();
    done.resolve();
}

} // namespace

Support::Completion<void> run(Support::Defaults& defaults, std::optional<QString> bundleIdentifier,
                              const LegacyCleanupEnvironment& environment)
{
    Support::Completion<void> done;
    // A gate of 1 or more means the clean-up already ran; a missing gate reads as 0.
    if (defaults.integerValue(gateKey()).valueOr(0) >= 1) {
        done.resolve();
        return done;
    }

    int removedCount = 0;
    for (const QString& key : legacyCleanupDefaultsKeys()) {
        if (defaults.contains(key)) {
            defaults.remove(key);
            ++removedCount;
        }
    }
    const QString sourceKey = LibraryBrowser::LibrarySourceController::defaultsKey();
    // The library source key is removed only when it holds the legacy value, so any other choice
    // is left in place.
    if (defaults.stringValue(sourceKey).valueOr(QString()) == u"plex") {
        defaults.remove(sourceKey);
        ++removedCount;
    }

    const QString identifier = bundleIdentifier.value_or(Support::AppPaths::identifier());
    QString folderNote = QStringLiteral("absent");
    QString folderToRemove;
    // An identifier that is not one plain component, or either folder being a link, marks the
    // folder step "skipped". A Tracks folder that does not exist leaves it "absent".
    if (!legacyCleanupIsPlainComponent(identifier)) {
        folderNote = QStringLiteral("skipped");
    } else {
        const QString appFolder = QDir(environment.cachesRoot).filePath(identifier);
        const QString tracks = QDir(appFolder).filePath(QStringLiteral("Tracks"));
        if (QFileInfo(appFolder).isSymLink() || QFileInfo(tracks).isSymLink()) {
            folderNote = QStringLiteral("skipped");
        } else if (QFileInfo::exists(tracks)) {
            folderNote = QStringLiteral("removing");
            folderToRemove = tracks;
        }
    }

    // Set before the background work starts, so a crash or failure in that work does not rerun the
    // clean-up at the next launch.
    defaults.set(gateKey(), qint64(1));

    // The returned task is dropped; completion reaches the caller only through done.
    legacyCleanupFinish(environment.keychain, environment.sleeper, removedCount, folderNote, folderToRemove, done);
    return done;
}

} // namespace LegacyDataCleanup

} // namespace Tavlen
