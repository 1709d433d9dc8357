// What the folder backend holds, as its status stream publishes it: no index, a scan running
// (with the summary of the index served meanwhile), an index served, or the last failure.
#pragma once

#include "FolderBackendKit/FolderIndexSummary.h"
#include "Support/HashCombine.h"

#include <QString>

#include <optional>

namespace FolderBackendKit {

struct FolderIndexStatus {
    enum class Case { notConnected, indexing, ready, failed };

    Case kind = Case::notConnected;
    std::optional<FolderIndexSummary> summary; // indexing: the served index's; ready: always
    QString message; // failed: the message shown to the user

    static FolderIndexStatus notConnected() { return {}; }
    static FolderIndexStatus indexing(std::optional<FolderIndexSummary> previous)
    {
        return {Case::indexing, std::move(previous), {}};
    }
    static FolderIndexStatus ready(FolderIndexSummary summary) { return {Case::ready, summary, {}}; }
    static FolderIndexStatus failed(QString message) { return {Case::failed, std::nullopt, std::move(message)}; }

    friend bool operator==(const FolderIndexStatus&, const FolderIndexStatus&) = default;
    friend size_t qHash(const FolderIndexStatus& s, size_t seed = 0)
    {
        return Support::hashFields(seed, int(s.kind), s.summary, s.message);
    }
};

} // namespace FolderBackendKit
