// The INI-style reader of a skin's pledit.txt and region.txt: sections of key–value pairs, with
// section names and keys lower-cased and values kept as written (less trimming and one pair of
// quotes). It never fails: a line it cannot read is skipped. Linear in the length of the text.
#pragma once

#include <QHash>
#include <QString>

namespace SkinKit {

// Section name → key → value.
using IniSections = QHash<QString, QHash<QString, QString>>;

class IniParser {
public:
    IniParser() = delete;

    // Inside a section a line is first read as a property, so "[a=b]" there is the key "[a";
    // outside any section it is a header. A repeated header empties its section.
    static IniSections parse(const QString& text);
};

} // namespace SkinKit
