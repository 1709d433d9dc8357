// Stand-in for the one-time clean-up of a former product's data until the app shell's
// LegacyDataCleanup lands (it replaces this file; the wiring then calls LegacyDataCleanup::run
// with the same arguments). Does nothing.
#pragma once

#include <QString>

namespace Support {
class Defaults;
}

namespace Tavlen {

struct LegacyDataCleanupStub {
    static void run(Support::Defaults&, const QString& /*bundleIdentifier*/) {}
};

} // namespace Tavlen
