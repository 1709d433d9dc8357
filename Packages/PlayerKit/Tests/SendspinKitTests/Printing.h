// Readable GoogleTest output for the Qt and Sendspin types these tests compare.
#pragma once

#include "SendspinKit/SendspinError.h"

#include <QString>
#include <QUrl>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QUrl& url, std::ostream* out)
{
    *out << url.toString(QUrl::FullyEncoded).toStdString();
}

namespace SendspinKit {

inline void PrintTo(const SendspinError& error, std::ostream* out)
{
    *out << error.caseText().toStdString();
}

} // namespace SendspinKit
