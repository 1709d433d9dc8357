// The one refusal a queue edit can meet: the player has already buffered the entry.
#pragma once

#include "Support/UserFacingError.h"

#include <QHashFunctions>

namespace MusicBackendKit {

class QueueEditError : public Support::UserFacingError {
public:
    enum class Kind { buffered };

    static QueueEditError buffered() { return QueueEditError(Kind::buffered); }

    Kind kind() const { return kind_; }
    // "Track already buffered".
    QString description() const override;

    friend bool operator==(const QueueEditError& a, const QueueEditError& b)
    {
        return a.kind_ == b.kind_;
    }
    friend size_t qHash(const QueueEditError& e, size_t seed = 0) noexcept
    {
        return qHash(static_cast<int>(e.kind_), seed);
    }

private:
    explicit QueueEditError(Kind kind) : kind_(kind) {}

    Kind kind_;
};

} // namespace MusicBackendKit
