// The result of a typed read from the user-defaults store: the value, or why there is none —
// the key is absent, or it holds a value of another type. Callers that fall back on both say
// so with valueOr(); callers that treat them differently ask status().
#pragma once

#include <optional>
#include <utility>

namespace Support {

enum class DefaultsReadStatus { found, absent, wrongType };

template <typename T>
class DefaultsRead {
public:
    static DefaultsRead found(T value) { return DefaultsRead(DefaultsReadStatus::found, std::move(value)); }
    static DefaultsRead absent() { return DefaultsRead(DefaultsReadStatus::absent, std::nullopt); }
    static DefaultsRead wrongType() { return DefaultsRead(DefaultsReadStatus::wrongType, std::nullopt); }

    DefaultsReadStatus status() const { return status_; }
    bool isFound() const { return status_ == DefaultsReadStatus::found; }
    bool isAbsent() const { return status_ == DefaultsReadStatus::absent; }
    bool isWrongType() const { return status_ == DefaultsReadStatus::wrongType; }

    // Present only when found.
    const std::optional<T>& value() const { return value_; }
    T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }

private:
    DefaultsRead(DefaultsReadStatus status, std::optional<T> value)
        : status_(status), value_(std::move(value))
    {
    }

    DefaultsReadStatus status_;
    std::optional<T> value_;
};

} // namespace Support
