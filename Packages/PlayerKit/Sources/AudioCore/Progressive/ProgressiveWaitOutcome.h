// The result of waiting for a progressive source's bytes. The reader treats `available` and
// `timedOut` alike: it looks at the available prefix again.
#pragma once

#include <exception>

namespace AudioCore {

struct ProgressiveWaitOutcome {
    enum class Kind { available, timedOut, cancelled, failed };

    Kind kind = Kind::available;
    std::exception_ptr error; // the transfer's failure, for `failed` only

    static ProgressiveWaitOutcome available() { return {Kind::available, nullptr}; }
    static ProgressiveWaitOutcome timedOut() { return {Kind::timedOut, nullptr}; }
    static ProgressiveWaitOutcome cancelled() { return {Kind::cancelled, nullptr}; }
    static ProgressiveWaitOutcome failed(std::exception_ptr error) { return {Kind::failed, error}; }
};

} // namespace AudioCore
