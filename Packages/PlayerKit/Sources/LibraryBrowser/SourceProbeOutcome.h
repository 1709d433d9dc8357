// The result of probing one library source: not set up, set up but not answering, or answering.
// The two failure cases carry a sentence the user can read, which travels unchanged from the
// probe to the fallback status.
#pragma once

#include "Support/HashCombine.h"

#include <QString>

namespace LibraryBrowser {

struct SourceProbeOutcome {
    enum class Kind { notConfigured, unreachable, reachable };

    Kind kind = Kind::reachable;
    QString message; // notConfigured and unreachable; empty for reachable

    static SourceProbeOutcome notConfigured(QString message) { return {Kind::notConfigured, std::move(message)}; }
    static SourceProbeOutcome unreachable(QString message) { return {Kind::unreachable, std::move(message)}; }
    static SourceProbeOutcome reachable() { return {Kind::reachable, {}}; }

    friend bool operator==(const SourceProbeOutcome&, const SourceProbeOutcome&) = default;
    friend size_t qHash(const SourceProbeOutcome& o, size_t seed = 0)
    {
        return Support::hashFields(seed, static_cast<int>(o.kind), o.message);
    }
};

} // namespace LibraryBrowser
