// Captures the log lines written while it lives, for the few tests that pin a log line. Debug
// lines of this system's categories are on while it lives, so per-call lines can be pinned too.
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace TestSupport {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Each line as "<category>: <message>".
    QStringList lines() const;
    bool contains(const QString& fragment) const;

private:
    QtMessageHandler previous_;
};

} // namespace TestSupport
