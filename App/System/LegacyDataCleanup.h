// The one-time clean-up of what a former release left behind for its Plex source and track
// cache: three preference values, a library-source choice of "plex", the Plex keychain items and
// the folder <caches>/<bundle id>/Tracks. It runs once per defaults store, during the player
// model's start, and marks itself done under "legacyCleanupVersion" whatever its steps report.
//
// The defaults work, the folder test and the gate happen in run(), on the calling thread. The
// keychain lookup and delete, the summary line and then the folder removal run afterwards on one
// worker thread: a Secret Service call can block for D-Bus's 25 s timeout, and launch never
// waits for it. A timer on the environment's sleeper cancels the keychain calls after 5 s.
//
// The folder is refused (noted "skipped") when the identifier is empty or not one plain path
// component, or when <id> or Tracks is a symbolic link, so a recursive removal can never reach a
// folder of another program. Inside Tracks, links are removed as links, never followed.
#pragma once

#include "Support/Completion.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace Support {
class Defaults;
class Sleeper;
} // namespace Support

namespace Tavlen {

class LegacyKeychain;

struct LegacyCleanupEnvironment {
    // The folder that holds the application's cache folder: the parent of AppPaths::cacheFolder().
    QString cachesRoot;
    std::shared_ptr<LegacyKeychain> keychain;
    // Runs the 5 s bound of the keychain step; its wake-ups reach the thread that called run().
    std::shared_ptr<Support::Sleeper> sleeper;

    // The user's caches, the Secret Service and the real sleeper.
    static LegacyCleanupEnvironment production();
};

namespace LegacyDataCleanup {

inline constexpr auto keychainBound = std::chrono::seconds(5);

QString gateKey();             // "legacyCleanupVersion"
QString keychainService();     // "com.dravenquil.Pendrix.plex"

// Cleans `defaults` once (see above). The completion settles when the background part (keychain,
// summary line, folder removal) has ended, or at once when the gate was already set; it has one
// waiter at most. Production ignores it. Throws nothing.
Support::Completion<void> run(Support::Defaults& defaults, std::optional<QString> bundleIdentifier,
                              const LegacyCleanupEnvironment& environment = LegacyCleanupEnvironment::production());

} // namespace LegacyDataCleanup

} // namespace Tavlen
