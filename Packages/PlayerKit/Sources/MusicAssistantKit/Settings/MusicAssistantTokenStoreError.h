// The refusal of a token-store call, with the store's status code and message:
// "The Keychain refused the request (<message or "unknown error">, status <N>)."
// Equal by status. The message is the store's own, its control characters replaced by "?" (it
// goes to the log and the settings' notice); it never carries the token.
#pragma once

#include "Support/UserFacingError.h"

#include <QString>

class QDebug;

namespace MusicAssistantKit {

class MusicAssistantTokenStoreError : public Support::UserFacingError {
public:
    enum class Kind { keychain };

    // `message` empty: the store gave none. Its control characters become "?".
    static MusicAssistantTokenStoreError keychain(qint32 status, QString message = {});

    Kind kind() const { return Kind::keychain; }
    qint32 status() const { return status_; }
    const QString& message() const { return message_; }

    QString description() const override;

    friend bool operator==(const MusicAssistantTokenStoreError& a, const MusicAssistantTokenStoreError& b)
    {
        return a.status_ == b.status_;
    }
    friend size_t qHash(const MusicAssistantTokenStoreError& error, size_t seed = 0)
    {
        return ::qHash(error.status_, seed);
    }

private:
    MusicAssistantTokenStoreError(qint32 status, QString message) : status_(status), message_(std::move(message)) {}

    qint32 status_;
    QString message_;
};

QDebug operator<<(QDebug debug, const MusicAssistantTokenStoreError& error);

} // namespace MusicAssistantKit
