// Reads well-formed JSON text straight into MAJSON values, without Qt's document in between:
// a large reply read through QJsonDocument was built twice, once as Qt's tree and once as ours.
//
// It gives exactly the value MAJSON::parse gives through Qt's reader, or nothing: it reads only
// the plain, common forms and declines everything else (any error, escapes it does not know,
// non-ASCII object keys, numbers that need Qt's own rules, noncharacters, deep nesting). The
// caller then reads the text with Qt's reader, which also names the error.
#pragma once

#include "MusicAssistantKit/MAJSON.h"

#include <QByteArrayView>
#include <QStringView>

#include <optional>

namespace MusicAssistantKit {

class MAJSONDirectReader {
public:
    static std::optional<MAJSON> read(QStringView text);
    static std::optional<MAJSON> read(QByteArrayView utf8);
};

} // namespace MusicAssistantKit
