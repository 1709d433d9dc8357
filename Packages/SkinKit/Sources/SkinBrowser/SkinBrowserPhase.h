// What the library grid shows as a whole: no skins folder (needsFolder), nothing loaded or
// loading (idle), the first page loading (loading) or shown (loaded), or the last attempt's
// failure with its message (failed).
#pragma once

#include <QHashFunctions>
#include <QString>

namespace SkinBrowser {

struct SkinBrowserPhase {
    enum class Kind { needsFolder, idle, loading, loaded, failed };

    Kind kind = Kind::idle;
    QString message; // failed only; empty otherwise

    static SkinBrowserPhase needsFolder() { return {Kind::needsFolder, {}}; }
    static SkinBrowserPhase idle() { return {Kind::idle, {}}; }
    static SkinBrowserPhase loading() { return {Kind::loading, {}}; }
    static SkinBrowserPhase loaded() { return {Kind::loaded, {}}; }
    static SkinBrowserPhase failed(QString message) { return {Kind::failed, std::move(message)}; }

    friend bool operator==(const SkinBrowserPhase&, const SkinBrowserPhase&) = default;
    friend size_t qHash(const SkinBrowserPhase& phase, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, static_cast<int>(phase.kind), phase.message);
    }
};

} // namespace SkinBrowser
