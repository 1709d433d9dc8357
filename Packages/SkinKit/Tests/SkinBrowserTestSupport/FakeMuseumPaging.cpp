/*
 * Serves page() and cachedPage() from per-query scripts, each behind its own gate, and records
 * every call of both kinds in one list in call order. The script is read only after the gate lets
 * a call go, and queries with no scripted page fall back to the replaceable `pages` function.
 */
#include "SkinBrowserTestSupport/FakeMuseumPaging.h"

#include "SkinBrowserTestSupport/MuseumSkinBuilder.h"

namespace SkinBrowserTestSupport {

using SkinMuseum::MuseumCachedPage;
using SkinMuseum::MuseumPage;
using SkinMuseum::MuseumQuery;

FakeMuseumPaging::FakeMuseumPaging()
    : pages([](const MuseumQuery& query) {
          // Only a browse query reports a total; e.g. offset 40 and first 20 give skins 40 … 59.
          const std::optional<qint64> total =
              query.kind() == MuseumQuery::Kind::browse ? std::optional<qint64>(10000) : std::nullopt;
          return museumPage(museumSkinRange(query.offset(), query.first()), true, total);
      })
{
}

void FakeMuseumPaging::setCached(const MuseumQuery& query, std::optional<MuseumPage> page, bool stale)
{
    // The stale flag is stored with the page; passing none removes the query's cached entry.
    if (page)
        cached_.insert(query, MuseumCachedPage{std::move(*page), stale});
    else
        cached_.remove(query);
}

void FakeMuseumPaging::setPage(const MuseumQuery& query, MuseumPage page)
{
    // Pages and errors share one hash, so setPage and setError on the same query replace each
    // other.
    answers_.insert(query, Answer(std::move(page)));
}

void FakeMuseumPaging::setError(const MuseumQuery& query, std::exception_ptr error)
{
    answers_.insert(query, Answer(std::move(error)));
}

void FakeMuseumPaging::clearPage(const MuseumQuery& query)
{
    answers_.remove(query);
}

// Keeps call order among the calls of the given kind.
QList<FakeMuseumPaging::Call> FakeMuseumPaging::calls(Requirement requirement) const
{
    QList<Call> found;
    for (const Call& call : calls_) {
        if (call.requirement == requirement)
            found.append(call);
    }
    return found;
}

QList<MuseumQuery> FakeMuseumPaging::pageQueries() const
{
    QList<MuseumQuery> queries;
    for (const Call& call : calls_) {
        if (call.requirement == Requirement::page)
            queries.append(call.query);
    }
    return queries;
}

QCoro::Task<MuseumPage> FakeMuseumPaging::page(MuseumQuery query, Support::CancellationToken token)
{
    // Recorded with its token before the gate, so a test can read the token's state while the call
    // is held.
    calls_.append(Call{Requirement::page, query, token});
    auto passing = pageGate_.pass();
    co_await std::move(passing);
    // Looked up only after the gate, so a page scripted while the call was held is the one
    // answered.
    const auto scripted = answers_.constFind(query);
    if (scripted == answers_.cend())
        co_return pages(query);
    if (const auto* error = std::get_if<std::exception_ptr>(&*scripted))
        std::rethrow_exception(*error);
    co_return MuseumPage(std::get<MuseumPage>(*scripted)); // a copy: co_return moves lvalues
}

QCoro::Task<std::optional<MuseumCachedPage>> FakeMuseumPaging::cachedPage(MuseumQuery query)
{
    // cachedPage takes no token, so a default one is recorded.
    calls_.append(Call{Requirement::cachedPage, query, {}});
    auto passing = cachedGate_.pass();
    co_await std::move(passing);
    const auto found = cached_.constFind(query);
    if (found == cached_.cend())
        co_return std::nullopt;
    // Wraps a copy of the stored entry, so a later setCached does not change a page already
    // answered.
    co_return std::optional<MuseumCachedPage>(*found);
}

} // namespace SkinBrowserTestSupport
