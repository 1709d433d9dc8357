// Log categories and the helpers that keep secrets and user text out of the log.
//
// Declare a category in one .cpp:   TAVLEN_LOGGING_CATEGORY(lcSkin, "SkinLoading")
// and, where other files need it:   Q_DECLARE_LOGGING_CATEGORY(lcSkin)
// The category's full name is "co.quorbel.tavlen.<Category>".
#pragma once

#include <QDebug>
#include <QLoggingCategory>
#include <QString>

#define TAVLEN_LOGGING_CATEGORY(name, category) \
    Q_LOGGING_CATEGORY(name, "co.quorbel.tavlen." category)

namespace Support {

// A secret (token, password) as it may appear in a log line or a description: "redacted".
struct Redacted {
    static QString text() { return QStringLiteral("redacted"); }
};

inline QDebug operator<<(QDebug debug, const Redacted&)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << Redacted::text();
    return debug;
}

// User text (a search query) is logged only by its length: "<12 chars>".
struct ByLength {
    explicit ByLength(const QString& text) : length(text.size()) {}
    qsizetype length;
};

inline QDebug operator<<(QDebug debug, const ByLength& value)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << '<' << value.length << " chars>";
    return debug;
}

} // namespace Support
