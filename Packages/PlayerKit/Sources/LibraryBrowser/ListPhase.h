// The state of a paged list's first page: idle (nothing loaded or loading), loading, loaded (also
// when the page was empty; later pages leave it) or failed with the user-facing message.
#pragma once

#include <QHashFunctions>
#include <QString>

namespace LibraryBrowser {

struct ListPhase {
    enum class Kind { idle, loading, loaded, failed };

    Kind kind = Kind::idle;
    QString message;  // failed only; empty otherwise

    static ListPhase idle() { return {Kind::idle, {}}; }
    static ListPhase loading() { return {Kind::loading, {}}; }
    static ListPhase loaded() { return {Kind::loaded, {}}; }
    static ListPhase failed(QString message) { return {Kind::failed, std::move(message)}; }

    bool isIdle() const { return kind == Kind::idle; }

    friend bool operator==(const ListPhase&, const ListPhase&) = default;
    friend size_t qHash(const ListPhase& phase, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, static_cast<int>(phase.kind), phase.message);
    }
};

} // namespace LibraryBrowser
