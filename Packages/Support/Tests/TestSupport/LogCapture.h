// Captures the log lines written while it lives, for the few tests that pin a log line.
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
