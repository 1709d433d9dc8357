// Waiting, bounded, for a condition that another thread makes true without posting anything to
// the test's thread (an Avahi poll thread, a teardown worker, a log line written there). A
// repeating timer wakes the test's event loop so that the condition is checked again; it is a
// check, not a wait on time: the wait ends as soon as the condition holds.
//
// Main thread.
#pragma once

#include "TavlenTestSupport/PlayerModelFixture.h"

#include <QTimer>

#include <chrono>
#include <functional>

namespace TavlenTestSupport {

inline bool waitUntilAcrossThreads(const std::function<bool()>& condition,
                                   std::chrono::milliseconds bound = std::chrono::seconds(10))
{
    QTimer recheck;
    recheck.start(std::chrono::milliseconds(5));
    return PlayerModelFixture::waitUntil(condition, bound);
}

} // namespace TavlenTestSupport
