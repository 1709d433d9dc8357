// Readable GoogleTest output for the Qt and wire types these tests compare.
#pragma once

#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/MAJSON.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(u", ").toStdString() << ']';
}

// In the form the URL holds its parts (decoded where it keeps them decoded), so two URLs that
// differ only there, with the same encoded text, still print apart.
inline void PrintTo(const QUrl& url, std::ostream* out)
{
    *out << url.toString().toStdString();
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
