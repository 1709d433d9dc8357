// Writes a wire record as one compact JSON object, keys in the order the record declares them
// (records are not MAJSON objects, so nothing is sorted). Strings and numbers follow the MAJSON
// writer; an absent optional leaves its key out, never writing null.
//
//     MAObjectWriter writer(out);
//     writer.field(u"item_id", itemID);
//     writer.optionalField(u"year", year);
//     writer.finish();
//
// A nested record takes part through its own `void write(QString& out) const`.
#pragma once

#include "MusicAssistantKit/MAJSON.h"

#include <QList>
#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAObjectWriter {
public:
    explicit MAObjectWriter(QString& out);

    template <typename T>
    void field(QStringView key, const T& value)
    {
        writeKey(key);
        writeValue(value);
    }

    template <typename T>
    void optionalField(QStringView key, const std::optional<T>& value)
    {
        if (value)
            field(key, *value);
    }

    void finish();

private:
    void writeKey(QStringView key);

    void writeValue(const QString& text) { MAJSON::writeString(text, out_); }
    void writeValue(qint64 integer) { MAJSON::writeInteger(integer, out_); }
    void writeValue(double number) { MAJSON::writeNumber(number, out_); }
    void writeValue(bool flag);
    void writeValue(const MAJSON& json) { json.write(out_); }

    template <typename T>
    void writeValue(const QList<T>& elements)
    {
        out_.append(u'[');
        for (qsizetype i = 0; i < elements.size(); ++i) {
            if (i > 0)
                out_.append(u',');
            writeValue(elements.at(i));
        }
        out_.append(u']');
    }

    template <typename Record>
        requires requires(const Record& r, QString& s) { r.write(s); }
    void writeValue(const Record& record)
    {
        record.write(out_);
    }

    QString& out_;
    bool first_ = true;
};

} // namespace MusicAssistantKit
