// Runs the calling thread's event loop until a condition holds, bounded: for tests that wait for
// workers to reach a point (a fake's gate) while the code under test needs the loop to get there.
// The fakes post an event at each arrival, so the loop wakes when the condition may have changed.
#pragma once

#include <chrono>
#include <functional>

namespace SkinLibraryTestSupport {

// True once `condition` holds; false when it still does not after `limit`.
bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(30));

} // namespace SkinLibraryTestSupport
