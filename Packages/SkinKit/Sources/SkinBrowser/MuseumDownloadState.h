// The state of one museum skin's download, kept by MD5 while it matters: the last download
// failed (failed, with the message the cell shows), or one is running (running). A finished
// download leaves no state; the skin is then among the downloaded ones.
#pragma once

#include <QHashFunctions>
#include <QString>

namespace SkinBrowser {

struct MuseumDownloadState {
    enum class Kind { failed, running };

    Kind kind = Kind::running;
    QString message; // failed only; empty otherwise

    static MuseumDownloadState failed(QString message) { return {Kind::failed, std::move(message)}; }
    static MuseumDownloadState running() { return {Kind::running, {}}; }

    friend bool operator==(const MuseumDownloadState&, const MuseumDownloadState&) = default;
    friend size_t qHash(const MuseumDownloadState& state, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, static_cast<int>(state.kind), state.message);
    }
};

} // namespace SkinBrowser
