// The one dynamic JSON value of the Music Assistant wire: request arguments are built from it,
// every reply and event arrives as one, and records keep unread server JSON in it.
//
// Shaped by two needs. Request frames must come out byte for byte the same for equal values, so
// objects are kept in writer order (keys sorted by the Unicode scalars of their NFC forms) and the
// compact writer never depends on insertion order. Replies carry 64-bit ids and counts, so a number
// is either an exact qint64 (integer literals, integer constructors) or a double, and equality and
// hashing go by mathematical value across the two.
//
// Immutable and implicitly shared: copies are cheap and safe to hand to any thread.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <variant>

class QByteArray;

namespace MusicAssistantKit {

class MAJSON {
public:
    struct Member;
    using Array = QList<MAJSON>;
    // Members in writer order, keys unique up to canonical equivalence.
    using Object = QList<Member>;

    enum class Kind { null, boolean, number, string, array, object };

    MAJSON() = default;
    MAJSON(std::nullptr_t) {}
    MAJSON(bool value) : value_(value) {}
    MAJSON(double value) : value_(value) {}
    MAJSON(float value) : value_(static_cast<double>(value)) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    MAJSON(T value)
    {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(qint64)) {
            if (value > static_cast<T>(std::numeric_limits<qint64>::max())) {
                value_ = static_cast<double>(value);
                return;
            }
        }
        value_ = static_cast<qint64>(value);
    }
    MAJSON(QString value) : value_(std::move(value)) {}
    MAJSON(QStringView value) : value_(value.toString()) {}
    MAJSON(QLatin1StringView value) : value_(QString(value)) {}
    // A C string would silently become a bool; say which encoding you mean instead.
    MAJSON(const char*) = delete;
    explicit MAJSON(Array elements);
    // A key given twice (or two canonically equivalent keys) keeps the value given last.
    explicit MAJSON(Object members);

    static MAJSON array(std::initializer_list<MAJSON> elements);
    static MAJSON object(std::initializer_list<Member> members);

    // The most values (scalars, arrays and objects) one parsed text may hold. The largest real
    // reply, a part of a library listing, holds about a hundred thousand; the budget keeps a
    // hostile text of tiny values from costing many times its size in memory and time.
    static constexpr qsizetype maxValues = 1'000'000;

    // One JSON text; a bare scalar at top level is accepted. Throws MAJSONParseError; a text
    // that could hold more than maxValues values is refused with DocumentTooLarge before any
    // value is built.
    static MAJSON parse(const QString& text);
    static MAJSON parse(const QByteArray& utf8);

    Kind kind() const;
    bool isNull() const { return kind() == Kind::null; }
    // True for a number held as an exact integer rather than a double.
    bool isExactInteger() const { return std::holds_alternative<qint64>(value_); }

    std::optional<bool> boolValue() const;
    std::optional<double> doubleValue() const;
    // The integer equal to the number, when it is integral and within qint64.
    std::optional<qint64> intValue() const;
    std::optional<QString> stringValue() const;
    std::optional<Array> arrayValue() const;
    std::optional<Object> objectValue() const;
    std::optional<MAJSON> operator[](QStringView key) const;
    std::optional<MAJSON> operator[](qsizetype index) const;

    // Borrowing forms for readers that walk a tree without copying; null when the case differs.
    const QString* stringData() const;
    const Array* arrayData() const;
    const Object* objectData() const;
    const MAJSON* find(QStringView key) const;

    // Compact JSON text: no white space, object keys in writer order.
    QString encodedString() const;
    void write(QString& out) const;
    static void writeString(QStringView text, QString& out);
    static void writeNumber(double value, QString& out);
    static void writeInteger(qint64 value, QString& out);

    // Reads the value as T: a record with a static fromJSON, a QList of one, or a scalar
    // (QString, qint64, double, bool, MAJSON). Throws MADecodeError. Defined in MAValueReader.h.
    template <typename T>
    T decode() const;

    // Keys in writer order: Unicode scalar order of their NFC forms. Negative, zero or positive.
    static int compareKeys(QStringView a, QStringView b);

private:
    // Containers are held as QLists themselves (implicitly shared, one allocation each): a
    // large reply holds tens of thousands of them.
    std::variant<std::monostate, bool, qint64, double, QString, Array, Object> value_;
};

struct MAJSON::Member {
    QString key;
    MAJSON value;
};

// Structural: numbers by value (1 == 1.0, 0 == -0, NaN equals nothing), strings by canonical
// equivalence, objects whatever the order their members were given in.
bool operator==(const MAJSON& a, const MAJSON& b);
size_t qHash(const MAJSON& value, size_t seed = 0);

} // namespace MusicAssistantKit

#include "MusicAssistantKit/MAValueReader.h"
