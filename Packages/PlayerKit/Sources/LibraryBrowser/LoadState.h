// The state of one load that is not paged (a track list, recommendation rows and their items):
// idle, loading, loaded with its value, or failed with the user-facing message.
#pragma once

#include <QString>

#include <optional>

namespace LibraryBrowser {

template <typename T>
struct LoadState {
    enum class Kind { idle, loading, loaded, failed };

    Kind kind = Kind::idle;
    std::optional<T> value;  // loaded only
    QString message;         // failed only

    static LoadState idle() { return {}; }
    static LoadState loading() { return {Kind::loading, std::nullopt, {}}; }
    static LoadState loaded(T value) { return {Kind::loaded, std::move(value), {}}; }
    static LoadState failed(QString message) { return {Kind::failed, std::nullopt, std::move(message)}; }

    bool isIdle() const { return kind == Kind::idle; }

    friend bool operator==(const LoadState&, const LoadState&) = default;
};

} // namespace LibraryBrowser
