// The index schema's statements as the tests know them, kept apart from the store's own copy so
// that a change to either shows: the ten statements of version 1 and the two of version 2.
#pragma once

#include <QStringList>

namespace SkinLibraryTestSupport {

struct SchemaTexts {
    static QStringList versionOne();
    static QStringList versionTwo();
    static QStringList all() { return versionOne() + versionTwo(); }
};

} // namespace SkinLibraryTestSupport
