// Why the preferred library source is not the one in use: its last probe failed (with the
// probe's sentence), or it is not set up.
#pragma once

#include "Support/HashCombine.h"

#include <QString>

namespace LibraryBrowser {

struct FallbackReason {
    enum class Kind { unreachable, notConfigured };

    Kind kind = Kind::notConfigured;
    QString message; // unreachable only

    static FallbackReason unreachable(QString message) { return {Kind::unreachable, std::move(message)}; }
    static FallbackReason notConfigured() { return {Kind::notConfigured, {}}; }

    friend bool operator==(const FallbackReason&, const FallbackReason&) = default;
    friend size_t qHash(const FallbackReason& r, size_t seed = 0)
    {
        return Support::hashFields(seed, static_cast<int>(r.kind), r.message);
    }
};

} // namespace LibraryBrowser
