// What a paged list view shows, as plain functions of the paged list's values: the view's state
// (progress, failure, empty, list; tested in that order) and the footer (progress while a page
// loads, the next page's error with Retry, the count label, or nothing).
#pragma once

#include "LibraryBrowser/ListPhase.h"

#include <QString>

#include <optional>

namespace Tavlen::PagedListRules {

enum class State { progress, failed, empty, list };

// Idle looks like loading; a loaded list with no rows (not items) is empty.
State state(const LibraryBrowser::ListPhase& phase, qsizetype rowCount);

struct Footer {
    enum class Kind { progress, error, count, nothing };
    Kind kind = Kind::nothing;
    QString text; // error: the message; count: the label

    friend bool operator==(const Footer&, const Footer&) = default;
};

Footer footer(bool isLoadingMore, const std::optional<QString>& loadMoreError,
              const std::optional<QString>& countLabel);

} // namespace Tavlen::PagedListRules
