// The JSON value of the corpus tooling's files, with a reader and a writer of its own.
//
// Why not QJsonDocument: it sorts object keys (the summary keeps its field order), and it reads
// every number as a double, so an unsigned 64-bit seed such as 18446744073709551615 would be
// rounded. Here objects keep the order in which keys were added, and a number keeps its text
// until it is read as qint64, quint64 or double. An integer read takes only a number whose value
// is an exact whole number in range: 3 and 3.0 are 3, 3.5 and 1e30 are refused.
//
// The reader is strict RFC 8259 (one value, optional white space around it, UTF-8 text) with a
// nesting limit; the writer escapes strings as RFC 8259 asks (a surrogate without its other half,
// which the reader takes from a \u escape, as that escape) and leaves "/" alone unless told
// otherwise. A double that is not finite cannot be written: write() then gives nothing.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace SkinKit {

class CorpusJson {
public:
    enum class Kind { null, boolean, number, string, array, object };

    struct WriteOptions {
        bool escapeSlash = false; // write "/" as "\/"
        bool indent = false;      // two spaces per level, one member or element per line
    };

    CorpusJson() = default; // null

    static CorpusJson boolean(bool value);
    static CorpusJson integer(qint64 value);
    static CorpusJson unsignedInteger(quint64 value);
    static CorpusJson number(double value);
    static CorpusJson string(const QString& value);
    static CorpusJson stringArray(const QStringList& values);
    static CorpusJson array();
    static CorpusJson object();

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::null; }

    // Building: append to an array, or add a key to an object (after the keys already added).
    CorpusJson& append(CorpusJson value);
    CorpusJson& insert(const QString& key, CorpusJson value);

    // Reading: nothing when the value has another kind (or, for integers, no exact value in range).
    std::optional<bool> toBool() const;
    std::optional<qint64> toInt64() const;
    std::optional<quint64> toUInt64() const;
    std::optional<double> toDouble() const;
    std::optional<QString> toString() const;
    std::optional<QStringList> toStringList() const;

    // Elements of an array; empty for other kinds.
    const std::vector<CorpusJson>& elements() const { return elements_; }
    // Keys of an object in their order; empty for other kinds. values() are in the same order.
    const QStringList& keys() const { return keys_; }
    const std::vector<CorpusJson>& values() const { return elements_; }
    // The value of a key of an object (the last one when a key repeats); null when absent.
    const CorpusJson* find(const QString& key) const;

    std::optional<QByteArray> write() const;
    std::optional<QByteArray> write(const WriteOptions& options) const;
    static std::optional<CorpusJson> parse(const QByteArray& text);

private:
    friend class CorpusJsonReader;
    void writeTo(QByteArray& out, const WriteOptions& options, int depth, bool& ok) const;

    Kind kind_ = Kind::null;
    bool bool_ = false;
    QString text_;                    // a string, or a number's text (empty: not writable)
    QStringList keys_;                // object keys
    std::vector<CorpusJson> elements_; // array elements, or object values
};

} // namespace SkinKit
