// The command of a "server/command" for the player role, written and read as one string. Any
// string reads: the three known ones as their cases, every other one kept whole as `other`.
#pragma once

#include <QString>
#include <QStringView>

namespace SendspinKit {

class SendspinCommandKind {
public:
    enum class Kind { volume, mute, setStaticDelay, other };

    SendspinCommandKind() = default;

    static SendspinCommandKind volume() { return SendspinCommandKind(Kind::volume, {}); }
    static SendspinCommandKind mute() { return SendspinCommandKind(Kind::mute, {}); }
    static SendspinCommandKind setStaticDelay() { return SendspinCommandKind(Kind::setStaticDelay, {}); }
    static SendspinCommandKind other(QString text) { return SendspinCommandKind(Kind::other, std::move(text)); }

    // "volume", "mute" and "set_static_delay" (case-sensitive) give their cases; anything else
    // gives other holding the text.
    static SendspinCommandKind fromRawValue(QStringView text);

    Kind kind() const { return kind_; }
    // other: the text held; empty for the known cases.
    const QString& otherText() const { return text_; }
    // The wire string: the case's own, or other's text.
    QString rawValue() const;

    bool operator==(const SendspinCommandKind&) const = default;

private:
    SendspinCommandKind(Kind kind, QString text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_ = Kind::volume;
    QString text_;
};

} // namespace SendspinKit
