// Why a connection test failed, with the sentence the settings show (message()). Equal and hashed
// by kind and payload: the address problem, the text (unreachable, schema, keychain) or the
// found server's name (serverMismatch, needsToken).
#pragma once

#include "MusicAssistantKit/Settings/MusicAssistantAddressInput.h"

#include <QString>

#include <optional>

class QDebug;

namespace MusicAssistantKit {

class MusicAssistantConnectionFailure {
public:
    enum class Kind {
        invalidAddress,
        unreachable,
        serverMismatch,
        needsToken,
        schema,
        keychain,
        blockedByATS,
        httpsOnMusicAssistantPort,
        tokenRejected,
    };

    static MusicAssistantConnectionFailure invalidAddress(MusicAssistantAddressInput::Problem problem);
    static MusicAssistantConnectionFailure unreachable(QString text);
    static MusicAssistantConnectionFailure serverMismatch(std::optional<QString> foundName);
    static MusicAssistantConnectionFailure needsToken(std::optional<QString> foundName);
    static MusicAssistantConnectionFailure schema(QString text);
    static MusicAssistantConnectionFailure keychain(QString text);
    static MusicAssistantConnectionFailure blockedByATS() { return MusicAssistantConnectionFailure(Kind::blockedByATS); }
    static MusicAssistantConnectionFailure httpsOnMusicAssistantPort()
    {
        return MusicAssistantConnectionFailure(Kind::httpsOnMusicAssistantPort);
    }
    static MusicAssistantConnectionFailure tokenRejected() { return MusicAssistantConnectionFailure(Kind::tokenRejected); }

    Kind kind() const { return kind_; }
    // invalidAddress
    std::optional<MusicAssistantAddressInput::Problem> problem() const { return problem_; }
    // unreachable, schema, keychain: the text; serverMismatch, needsToken: the found name.
    const std::optional<QString>& text() const { return text_; }
    const std::optional<QString>& foundName() const { return text_; }

    // The sentence the settings show.
    QString message() const;

    friend bool operator==(const MusicAssistantConnectionFailure&, const MusicAssistantConnectionFailure&) = default;

private:
    explicit MusicAssistantConnectionFailure(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::optional<MusicAssistantAddressInput::Problem> problem_;
    std::optional<QString> text_;
};

size_t qHash(const MusicAssistantConnectionFailure& failure, size_t seed = 0);
// The kind only ("needsToken"): found names and texts stay out of log lines.
QDebug operator<<(QDebug debug, const MusicAssistantConnectionFailure& failure);

} // namespace MusicAssistantKit
