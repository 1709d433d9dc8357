/*
 * Implements the opener fake around one shared State: every copy of function() holds that State,
 * so the counts, holding flag, failure and latch the test reads are the ones the calls update. A
 * call counts itself, waits at the latch while holding, then either rethrows the stored failure or
 * opens the real store at the path.
 */
#include "TavlenTestSupport/FakeSkinIndexOpener.h"

#include "SkinLibrary/SkinIndexStore.h"

namespace TavlenTestSupport {

FakeSkinIndexOpener::FakeSkinIndexOpener() : state_(std::make_shared<State>()) {}

Tavlen::SkinLibraryModel::StoreOpener FakeSkinIndexOpener::function() const
{
    // The lambda captures the shared State, not this, so the State stays alive as long as any copy
    // of the function does, even after the fake itself is gone.
    return [state = state_](QString path) { return open(state, std::move(path)); };
}

int FakeSkinIndexOpener::calls() const
{
    return state_->calls;
}

qsizetype FakeSkinIndexOpener::held() const
{
    return state_->latch.size();
}

void FakeSkinIndexOpener::hold()
{
    state_->holding = true;
}

void FakeSkinIndexOpener::release()
{
    state_->holding = false;
    // The latch is swapped out before any call is resolved, so a call that is resumed and then
    // held again (after a new hold()) lands in the fresh list, not in the one being walked.
    const QList<Support::Completion<void>> waiting = std::exchange(state_->latch, {});
    for (const Support::Completion<void>& call : waiting)
        call.resolve();
}

void FakeSkinIndexOpener::fail(std::exception_ptr error)
{
    state_->failure = std::move(error);
}

QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>> FakeSkinIndexOpener::open(std::shared_ptr<State> state,
                                                                                    QString path)
{
    ++state->calls;
    // The failure is read before the wait, so a fail() made while this call is held does not
    // change its outcome; only calls started afterwards see it.
    const std::exception_ptr failure = state->failure;
    if (state->holding) {
        Support::Completion<void> passed;
        state->latch.append(passed);
        auto waiting = passed.wait();
        co_await std::move(waiting);
    }
    if (failure)
        std::rethrow_exception(failure);
    auto opening = SkinLibrary::SkinIndexStore::open(std::move(path));
    std::shared_ptr<SkinLibrary::SkinIndexStore> store = co_await std::move(opening);
    co_return store;
}

} // namespace TavlenTestSupport
