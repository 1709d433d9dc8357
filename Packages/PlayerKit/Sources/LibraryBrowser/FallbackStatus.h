// Which library source is preferred, which one is in use, and why they differ: what the
// settings window, the library window's subtitle and the fallback notices are made from.
#pragma once

#include "LibraryBrowser/FallbackReason.h"
#include "Support/HashCombine.h"

#include <QString>

#include <optional>

namespace LibraryBrowser {

struct FallbackStatus {
    QString preferredID;
    QString preferredName;
    QString activeID;
    QString activeName;
    std::optional<FallbackReason> reason;

    friend bool operator==(const FallbackStatus&, const FallbackStatus&) = default;
    friend size_t qHash(const FallbackStatus& s, size_t seed = 0)
    {
        return Support::hashFields(seed, s.preferredID, s.preferredName, s.activeID, s.activeName, s.reason);
    }
};

} // namespace LibraryBrowser
