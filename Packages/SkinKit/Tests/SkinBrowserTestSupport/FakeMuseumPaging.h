// A MuseumPaging for the museum grid's tests, answering from a script.
//
//   cachedPage  the cached page scripted for the query (fresh or stale), else none
//   page        the page or error scripted for the query, else `pages(query)`: by default the
//               skins numbered offset … offset + first - 1 (museumSkinRange), hasMore true,
//               total 10,000 for a browse
//
// Each has a gate that holds its answers while closed; the answer is read from the script when
// the gate lets the call go, so a test may script it after the call. Cancellation does not end
// a held call: the answer comes as scripted, as a reply already on its way would. Every call is
// recorded with its query and its token (whose state a test reads at any time).
//
// Threads: the test's thread.
#pragma once

#include "SkinBrowserTestSupport/FakeGate.h"

#include "SkinMuseum/MuseumPaging.h"

#include <QHash>
#include <QList>

#include <exception>
#include <functional>
#include <optional>
#include <variant>

namespace SkinBrowserTestSupport {

class FakeMuseumPaging final : public SkinMuseum::MuseumPaging {
public:
    enum class Requirement { page, cachedPage };

    struct Call {
        Requirement requirement = Requirement::page;
        SkinMuseum::MuseumQuery query = SkinMuseum::MuseumQuery::browse(0, 0, false);
        Support::CancellationToken token; // page only
    };

    FakeMuseumPaging();

    // The cached page of a query (fresh unless `stale`); none removes it.
    void setCached(const SkinMuseum::MuseumQuery& query, std::optional<SkinMuseum::MuseumPage> page, bool stale = false);
    // The answer of page() for a query: a page, or an error thrown.
    void setPage(const SkinMuseum::MuseumQuery& query, SkinMuseum::MuseumPage page);
    void setError(const SkinMuseum::MuseumQuery& query, std::exception_ptr error);
    // Forgets the scripted answer of the query (pages() answers it again).
    void clearPage(const SkinMuseum::MuseumQuery& query);

    // The answer for unscripted queries.
    std::function<SkinMuseum::MuseumPage(const SkinMuseum::MuseumQuery&)> pages;

    FakeGate& gate(Requirement requirement) { return requirement == Requirement::page ? pageGate_ : cachedGate_; }

    const QList<Call>& calls() const { return calls_; }
    QList<Call> calls(Requirement requirement) const;
    // The queries of page(), in call order.
    QList<SkinMuseum::MuseumQuery> pageQueries() const;
    int pageCount() const { return static_cast<int>(pageQueries().size()); }
    void clearCalls() { calls_.clear(); }

    // MuseumPaging
    QCoro::Task<SkinMuseum::MuseumPage> page(SkinMuseum::MuseumQuery query, Support::CancellationToken token = {}) override;
    QCoro::Task<std::optional<SkinMuseum::MuseumCachedPage>> cachedPage(SkinMuseum::MuseumQuery query) override;

private:
    using Answer = std::variant<SkinMuseum::MuseumPage, std::exception_ptr>;

    QHash<SkinMuseum::MuseumQuery, SkinMuseum::MuseumCachedPage> cached_;
    QHash<SkinMuseum::MuseumQuery, Answer> answers_;
    FakeGate pageGate_;
    FakeGate cachedGate_;
    QList<Call> calls_;
};

} // namespace SkinBrowserTestSupport
