/*
 * Maps a paged list's phase and row count to the view state, and its paging values to the footer,
 * as pure functions that keep no state.
 */
#include "PagedListRules.h"

namespace Tavlen::PagedListRules {

State state(const LibraryBrowser::ListPhase& phase, qsizetype rowCount)
{
    using Kind = LibraryBrowser::ListPhase::Kind;
    switch (phase.kind) {
    case Kind::idle:
    case Kind::loading:
        return State::progress;
    case Kind::failed:
        return State::failed;
    case Kind::loaded:
        return rowCount == 0 ? State::empty : State::list;
    }
    return State::progress;
}

Footer footer(bool isLoadingMore, const std::optional<QString>& loadMoreError,
              const std::optional<QString>& countLabel)
{
    // The order decides ties: a page loading with an old error set shows progress, and an error
    // hides the count label.
    if (isLoadingMore)
        return Footer{Footer::Kind::progress, {}};
    if (loadMoreError)
        return Footer{Footer::Kind::error, *loadMoreError};
    if (countLabel)
        return Footer{Footer::Kind::count, *countLabel};
    return Footer{};
}

} // namespace Tavlen::PagedListRules
