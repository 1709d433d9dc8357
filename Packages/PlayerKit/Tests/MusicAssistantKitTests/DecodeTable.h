// Table-driven reading of wire records: each row names the record type, a JSON fixture and the
// outcome, either the record as it writes itself back or the read failure's detail text
// ("error: missing key item_id at "), which carries the error's kind, key and path.
#pragma once

#include "MusicAssistantKit/MAJSON.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <string>

namespace MusicAssistantKit::Testing {

// A fixture's UTF-8 text as read from the wire.
inline MAJSON json(const char* text)
{
    return MAJSON::parse(QString::fromUtf8(text));
}

template <typename Record>
void writeRecord(const Record& record, QString& out)
{
    record.write(out);
}

template <typename Record>
void writeRecord(const QList<Record>& records, QString& out)
{
    out.append(u'[');
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i > 0)
            out.append(u',');
        writeRecord(records.at(i), out);
    }
    out.append(u']');
}

// Reads the value as T and writes the result; reading what was written must give an equal record.
template <typename T>
QString decodeAndWrite(const MAJSON& json)
{
    const T record = json.decode<T>();
    QString written;
    writeRecord(record, written);
    EXPECT_TRUE(MAJSON::parse(written).decode<T>() == record) << written.toStdString();
    return written;
}

using Decoder = QString (*)(const MAJSON&);

struct DecodeCase {
    const char* id;
    Decoder decode;
    const char* json;
    const char* expected;
};

inline QString outcome(const DecodeCase& row)
{
    const MAJSON value = json(row.json);
    try {
        return row.decode(value);
    } catch (const MADecodeError& error) {
        return QStringLiteral("error: ") + error.description();
    }
}

inline std::string caseName(const testing::TestParamInfo<DecodeCase>& info)
{
    return info.param.id;
}

// Decodes two fixtures as T: whether the records are equal, and whether their hashes agree.
template <typename T>
std::pair<bool, bool> compareDecoded(const char* a, const char* b)
{
    const T first = json(a).decode<T>();
    const T second = json(b).decode<T>();
    return {first == second, qHash(first, 11) == qHash(second, 11)};
}

} // namespace MusicAssistantKit::Testing
