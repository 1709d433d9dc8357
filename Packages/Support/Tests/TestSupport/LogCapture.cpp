/*
 * Sends every Qt log message to one list shared by the whole process while a LogCapture lives,
 * each line prefixed with its category. A mutex guards the list, since messages may come from any
 * thread. The constructor empties the list before it installs the handler; the destructor restores
 * the log rules and the previous handler but leaves the lines in place.
 */
#include "TestSupport/LogCapture.h"

#include "Support/Logging.h"

#include <QMutex>

namespace TestSupport {

namespace {

QMutex& mutex()
{
    static QMutex m;
    return m;
}

QStringList& captured()
{
    static QStringList lines;
    return lines;
}

void handler(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    QMutexLocker lock(&mutex());
    // A message without a category is filed under "default".
    captured().append(QString::fromUtf8(context.category ? context.category : "default")
                      + QStringLiteral(": ") + message);
}

} // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&mutex());
    captured().clear();
    previous_ = qInstallMessageHandler(handler);
    Support::applyDebugLogRules();
}

LogCapture::~LogCapture()
{
    Support::applyDefaultLogRules();
    qInstallMessageHandler(previous_);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&mutex());
    return captured();
}

bool LogCapture::contains(const QString& fragment) const
{
    // Scans a copy, so the mutex is not held while matching.
    const QStringList all = lines();
    for (const QString& line : all)
        if (line.contains(fragment))
            return true;
    return false;
}

} // namespace TestSupport
