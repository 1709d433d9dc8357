#include "System/TxtRecord.h"

#include <avahi-common/strlst.h>

#include <QByteArray>
#include <QSet>
#include <QStringDecoder>

#include <optional>

namespace Tavlen::TxtRecord {

namespace {

std::optional<QString> txtRecordText(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QHash<QString, QString> dictionary(const AvahiStringList* txt)
{
    QHash<QString, QString> result;
    QSet<QByteArray> seen;
    // The list's functions take a non-const pointer but do not change it.
    for (AvahiStringList* entry = const_cast<AvahiStringList*>(txt); entry;
         entry = avahi_string_list_get_next(entry)) {
        const QByteArrayView bytes(reinterpret_cast<const char*>(avahi_string_list_get_text(entry)),
                                   qsizetype(avahi_string_list_get_size(entry)));
        const qsizetype equals = bytes.indexOf('=');
        if (equals <= 0)
            continue;
        // The first occurrence wins even when it is unreadable: a later one never replaces it.
        const QByteArray rawKey = bytes.first(equals).toByteArray();
        if (seen.contains(rawKey))
            continue;
        seen.insert(rawKey);
        const std::optional<QString> key = txtRecordText(rawKey);
        const std::optional<QString> value = txtRecordText(bytes.sliced(equals + 1));
        if (!key || !value)
            continue;
        result.insert(*key, *value);
    }
    return result;
}

} // namespace Tavlen::TxtRecord
