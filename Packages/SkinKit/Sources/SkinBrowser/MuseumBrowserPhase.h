// What the museum grid shows as a whole, in declaration order: the first page could not be had
// because the service cannot be reached and nothing was cached (offline, with the message), it
// failed otherwise (failed, with the message), nothing is loaded or loading (idle, the initial
// state), the first page is loading and nothing of it is shown yet (loading), or a page is shown,
// from the result cache or from the service (loaded).
#pragma once

#include <QHashFunctions>
#include <QString>

namespace SkinBrowser {

struct MuseumBrowserPhase {
    enum class Kind { offline, failed, idle, loading, loaded };

    Kind kind = Kind::idle;
    QString message; // offline and failed only; empty otherwise

    static MuseumBrowserPhase offline(QString message) { return {Kind::offline, std::move(message)}; }
    static MuseumBrowserPhase failed(QString message) { return {Kind::failed, std::move(message)}; }
    static MuseumBrowserPhase idle() { return {Kind::idle, {}}; }
    static MuseumBrowserPhase loading() { return {Kind::loading, {}}; }
    static MuseumBrowserPhase loaded() { return {Kind::loaded, {}}; }

    friend bool operator==(const MuseumBrowserPhase&, const MuseumBrowserPhase&) = default;
    friend size_t qHash(const MuseumBrowserPhase& phase, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, static_cast<int>(phase.kind), phase.message);
    }
};

} // namespace SkinBrowser
