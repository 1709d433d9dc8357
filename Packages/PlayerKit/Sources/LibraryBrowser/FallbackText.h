// The texts of a fallback status: the settings window's status line, the library window's
// subtitle, and the notice posted when the program switches sources on its own.
#pragma once

#include "LibraryBrowser/FallbackStatus.h"
#include "LibraryBrowser/LibraryFallbackPolicy.h"
#include "Support/HashCombine.h"

#include <QString>

#include <optional>

namespace LibraryBrowser {

struct FallbackNotice {
    QString text;
    std::optional<QString> detail;

    friend bool operator==(const FallbackNotice&, const FallbackNotice&) = default;
    friend size_t qHash(const FallbackNotice& n, size_t seed = 0)
    {
        return Support::hashFields(seed, n.text, n.detail);
    }
};

struct FallbackText {
    // None while the active source is the preferred one.
    static std::optional<QString> summary(const FallbackStatus& status);
    static QString subtitle(const FallbackStatus& status);
    static FallbackNotice notice(LibraryFallbackPolicy::ActivationKind kind, const FallbackStatus& status);
};

} // namespace LibraryBrowser
