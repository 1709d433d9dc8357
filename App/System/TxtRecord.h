// A DNS-SD TXT record, as Avahi hands it over, read as a dictionary of text keys to text values.
// Any device on the network writes these, so odd entries are skipped, never trusted: an entry
// without "=" or with an empty key, and a key or value that is not valid UTF-8. The value is
// everything after the first "="; the first occurrence of a key wins (as DNS-SD requires);
// keys compare exactly.
#pragma once

#include <QHash>
#include <QString>

typedef struct AvahiStringList AvahiStringList;

namespace Tavlen::TxtRecord {

QHash<QString, QString> dictionary(const AvahiStringList* txt);

} // namespace Tavlen::TxtRecord
