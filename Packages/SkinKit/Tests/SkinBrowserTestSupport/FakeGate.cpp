#include "SkinBrowserTestSupport/FakeGate.h"

namespace SkinBrowserTestSupport {

void FakeGate::open()
{
    closed_ = false;
    releaseAll();
}

void FakeGate::releaseAll()
{
    const QList<Support::Completion<void>> released = std::exchange(waiting_, {});
    for (const Support::Completion<void>& done : released)
        done.resolve();
}

bool FakeGate::releaseOne()
{
    if (waiting_.isEmpty())
        return false;
    waiting_.takeFirst().resolve();
    return true;
}

QCoro::Task<void> FakeGate::pass()
{
    if (!closed_)
        co_return;
    // Only the gate keeps the completion: a gate that goes away ends the wait (abandoned)
    // instead of leaving it hanging.
    auto waiting = [this] {
        Support::Completion<void> done;
        waiting_.append(done);
        return done.wait();
    }();
    co_await std::move(waiting);
}

} // namespace SkinBrowserTestSupport
