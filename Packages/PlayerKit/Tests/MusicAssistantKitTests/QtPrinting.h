// Readable GoogleTest output for the Qt and wire types these tests compare.
#pragma once

#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/MAJSON.h"

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(u", ").toStdString() << ']';
}

namespace MusicAssistantKit {

inline void PrintTo(const MusicAssistantError& error, std::ostream* out)
{
    *out << error.debugText().toStdString();
}

inline void PrintTo(const MAJSON& value, std::ostream* out)
{
    *out << value.encodedString().toStdString();
}

} // namespace MusicAssistantKit
