/*
 * Turns an operation into a probe: each call runs the operation once on a fresh coroutine and
 * sorts how it ended into a SourceProbeOutcome.
 */
#include "LibraryBrowser/SourceProbes.h"

#include "Support/ErrorSentence.h"
#include "MusicBackendKit/MusicBackendError.h"

#include <memory>

namespace LibraryBrowser {

namespace {

QCoro::Task<SourceProbeOutcome> sourceProbeRun(std::shared_ptr<const SourceProbes::Operation> operation,
                                               Support::CancellationToken token)
{
    // The failure is kept and rethrown below so it can be sorted by type; a normal end is
    // reachable.
    std::exception_ptr failure;
    try {
        auto running = (*operation)(token);
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return SourceProbeOutcome::reachable();
    try {
        std::rethrow_exception(failure);
    } catch (const MusicBackendKit::MusicBackendError& error) {
        if (error.kind() == MusicBackendKit::MusicBackendError::Kind::notConfigured)
            co_return SourceProbeOutcome::notConfigured(error.message());
        co_return SourceProbeOutcome::unreachable(error.description());
    } catch (...) {
    }
    co_return SourceProbeOutcome::unreachable(Support::errorSentenceOrUnknown(failure));
}

} // namespace

SourceProbes::Probe SourceProbes::checking(Operation operation)
{
    // Copies of the probe share this one operation, and each running probe keeps it alive through
    // the pointer it was given.
    auto shared = std::make_shared<const Operation>(std::move(operation));
    return [shared](Support::CancellationToken token) { return sourceProbeRun(shared, std::move(token)); };
}

} // namespace LibraryBrowser
