/*
 * Builds the grid model's index provider. The returned function holds the fake weakly and hands
 * each answer to a static coroutine that takes a strong pointer, so the fake is kept alive through
 * the wait but not by the model.
 */
#include "SkinBrowserTestSupport/FakeIndexProvider.h"

namespace SkinBrowserTestSupport {

SkinBrowser::SkinBrowserModel::IndexProvider FakeIndexProvider::function()
{
    // A weak capture keeps the model's copy of the function from holding the fake alive.
    return [weak = weak_from_this()]() -> QCoro::Task<std::shared_ptr<SkinBrowser::SkinIndexReading>> {
        return answer(weak.lock());
    };
}

QCoro::Task<std::shared_ptr<SkinBrowser::SkinIndexReading>> FakeIndexProvider::answer(std::shared_ptr<FakeIndexProvider> self)
{
    // A fake already gone answers a null reader and counts no call.
    if (!self)
        co_return std::shared_ptr<SkinBrowser::SkinIndexReading>();
    // Counted before the gate, so a call held at a closed gate already shows in calls().
    self->calls_ += 1;
    auto passing = self->gate.pass();
    co_await std::move(passing);
    if (self->error)
        std::rethrow_exception(self->error);
    co_return std::shared_ptr<SkinBrowser::SkinIndexReading>(self->reader); // a copy: co_return moves lvalues
}

} // namespace SkinBrowserTestSupport
