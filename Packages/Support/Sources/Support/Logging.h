// Log categories, the default filter, and the helpers that keep secrets and user text out of
// the log.
//
// Declare a category in one .cpp:   TAVLEN_LOGGING_CATEGORY(lcSkin, "SkinLoading")
// and, where other files need it:   Q_DECLARE_LOGGING_CATEGORY(lcSkin)
// The category's full name is "co.quorbel.tavlen.<Category>".
//
// Levels: info for what happens once per user action or state change (a connection, a load, an
// import); debug for what happens per call, per chunk or per frame. Every main applies the
// default filter, which shows info and above; debug lines are switched on per category at run
// time, e.g. QT_LOGGING_RULES="co.quorbel.tavlen.MusicAssistant.debug=true" (the environment's
// rules, and a QT_LOGGING_CONF file, take precedence over the default).
//
// Every record is one line of the program's own: the message handler every main installs first
// cleans each message with Support::replacingControlCharacters, so a name with a line break or a
// direction control that some call site logs as it came forges no line and reorders none.
#pragma once

#include <QDebug>
#include <QLoggingCategory>
#include <QString>

#define TAVLEN_LOGGING_CATEGORY(name, category) \
    Q_LOGGING_CATEGORY(name, "co.quorbel.tavlen." category)

namespace Support {

// Info and above for every category. Called by each main before anything logs.
void applyDefaultLogRules();
// The default with debug lines of this system's categories on (tests that pin a debug line).
void applyDebugLogRules();

// Puts a handler before the one installed so far (Qt's own: the message pattern, then standard
// error or the journal) that hands it each message with its control characters, line and
// paragraph separators and direction controls replaced by "?". Called first by each main;
// calling it again changes nothing.
void installOneLineLogHandler();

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
