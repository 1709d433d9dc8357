// Readable GoogleTest output for the Qt and Sendspin types these tests compare.
#pragma once

#include "SendspinKit/SendspinError.h"

#include <QString>
#include <QUrl>

#include <ostream>

// GoogleTest uses a PrintTo overload found for the argument's type when it reports a failed
// comparison.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QUrl& url, std::ostream* out)
{
    *out << url.toString(QUrl::FullyEncoded).toStdString();
}

namespace SendspinKit {

// Declared inside SendspinKit so that lookup on the argument's namespace finds it.
inline void PrintTo(const SendspinError& error, std::ostream* out)
{
    *out << error.caseText().toStdString();
}

} // namespace SendspinKit

#include "SendspinKit/Transport/SendspinFrame.h"

namespace SendspinKit {

// A text frame prints its text unquoted and a binary frame only its size. A closed frame prints
// its code and its quoted reason, with "none" for either one that is absent, for example
// closed(1000, none).
inline void PrintTo(const SendspinFrame& frame, std::ostream* out)
{
    switch (frame.kind) {
    case SendspinFrame::Kind::text:
        *out << "text(" << frame.text.toStdString() << ")";
        return;
    case SendspinFrame::Kind::binary:
        *out << "binary(" << frame.bytes.size() << " bytes)";
        return;
    case SendspinFrame::Kind::closed:
        *out << "closed(" << (frame.code ? std::to_string(*frame.code) : std::string("none")) << ", "
             << (frame.reason ? "\"" + frame.reason->toStdString() + "\"" : std::string("none")) << ")";
        return;
    }
}

} // namespace SendspinKit
