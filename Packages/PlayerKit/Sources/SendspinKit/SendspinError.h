// Every failure of the Sendspin player client, one case each, with the sentence a user reads in
// the settings. The message reader and the frame parser fail with `malformed`; the transport and
// the session make the other cases. Equality is by case and payload; the reason of
// `unauthorized` serves comparison only and never reaches the sentence.
#pragma once

#include "Support/UserFacingError.h"

#include <QString>

#include <optional>

namespace SendspinKit {

class SendspinError : public Support::UserFacingError {
public:
    enum class Kind { unauthorized, handshake, malformed, timeout, transport, roleRejected };

    static SendspinError unauthorized(std::optional<QString> reason = std::nullopt);
    static SendspinError handshake(QString detail);
    static SendspinError malformed(QString type);
    static SendspinError timeout(QString detail);
    static SendspinError transport(QString detail);
    static SendspinError roleRejected();

    Kind kind() const { return kind_; }
    // unauthorized: the reason, when one was given; absent for the other cases.
    std::optional<QString> reason() const;
    // handshake, timeout, transport: the detail; malformed: the message type; else empty.
    QString detail() const { return text_.value_or(QString()); }

    // "The Sendspin connection failed (disconnected)."
    QString description() const override;
    // The case and its payload, for logs and for nesting into another error's detail:
    // transport("disconnected"), malformed(type: "audio"), unauthorized, roleRejected.
    QString caseText() const;

    friend bool operator==(const SendspinError& a, const SendspinError& b)
    {
        return a.kind_ == b.kind_ && a.text_ == b.text_;
    }

private:
    SendspinError(Kind kind, std::optional<QString> text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    std::optional<QString> text_;
};

} // namespace SendspinKit
