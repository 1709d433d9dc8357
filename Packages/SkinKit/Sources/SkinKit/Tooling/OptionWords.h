// Reading the words of skintool's command lines: integers as decimal digits with an optional
// leading "+" or "-" that fit their type, and the value that follows an option.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdint>
#include <optional>

namespace SkinKit {

class OptionWords {
public:
    explicit OptionWords(const QStringList& words) : words_(words) {}

    bool atEnd() const { return index_ >= words_.size(); }
    // The next word, moving past it.
    QString next() { return words_.at(index_++); }

    // The word after an option, moving past it; nothing when there is none or it is refused:
    // a word starting with "--" (or, with `refuseSingleDash`, with "-").
    std::optional<QString> value(bool refuseSingleDash);

    // The value after an option read as a signed integer of at least `minimum`, or as an
    // unsigned integer; nothing when it is missing, refused or out of range.
    std::optional<qint64> integerValue(bool refuseSingleDash, qint64 minimum);
    std::optional<std::uint64_t> unsignedValue(bool refuseSingleDash);

private:
    static std::optional<qint64> signedInteger(const QString& word);
    static std::optional<std::uint64_t> unsignedInteger(const QString& word);

    const QStringList& words_;
    qsizetype index_ = 0;
};

} // namespace SkinKit
