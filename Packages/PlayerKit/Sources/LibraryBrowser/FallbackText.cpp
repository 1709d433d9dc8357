/*
 * Builds the user-visible strings of a fallback status. Each function first compares the active
 * and preferred IDs, and only when they differ does the reason choose the wording.
 */
#include "LibraryBrowser/FallbackText.h"

namespace LibraryBrowser {

std::optional<QString> FallbackText::summary(const FallbackStatus& status)
{
    // Equal IDs mean there is no fallback, so the settings window shows no status line.
    if (status.activeID == status.preferredID)
        return std::nullopt;
    // A difference with no recorded reason names only the active source.
    if (!status.reason)
        return QStringLiteral("Using ") + status.activeName + QStringLiteral(".");
    if (status.reason->kind == FallbackReason::Kind::unreachable)
        return QStringLiteral("Using ") + status.activeName + QStringLiteral(": ") + status.preferredName
            + QStringLiteral(" can't be reached. Tavlen switches back when it is.");
    return QStringLiteral("Using ") + status.activeName + QStringLiteral(": ") + status.preferredName
        + QStringLiteral(" isn't set up.");
}

QString FallbackText::subtitle(const FallbackStatus& status)
{
    if (status.activeID == status.preferredID)
        return status.activeName;
    return status.activeName + QStringLiteral(" (") + status.preferredName + QStringLiteral(" unavailable)");
}

FallbackNotice FallbackText::notice(LibraryFallbackPolicy::ActivationKind kind, const FallbackStatus& status)
{
    // A restore carries no detail; any other activation kind gets one only when a reason is
    // present, worded by its kind.
    if (kind == LibraryFallbackPolicy::ActivationKind::restore)
        return {QStringLiteral("Back on ") + status.activeName, std::nullopt};
    FallbackNotice notice{QStringLiteral("Using ") + status.activeName, std::nullopt};
    if (status.reason && status.reason->kind == FallbackReason::Kind::notConfigured)
        notice.detail = status.preferredName + QStringLiteral(" isn't set up");
    else if (status.reason)
        notice.detail = status.preferredName + QStringLiteral(" can't be reached");
    return notice;
}

} // namespace LibraryBrowser
