// One call log that several fakes append to, so a test can assert the order of calls across
// them (the stops sent to one source before the play sent to another). Each entry carries the
// source id of the fake that logged it.
//
//   auto log = std::make_shared<SharedCallLog>();
//   folder->setSharedLog(log);
//   musicAssistant->setSharedLog(log);
//   ...
//   log->lines();   // {"folder transport this-mac stop", "musicAssistant play kitchen"}
//
// Threads: the main thread, like the fakes.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace MusicBackendKitTestSupport {

class SharedCallLog {
public:
    struct Entry {
        QString source;     // the logging fake's source id
        QString operation;  // "transport", "play", "connectionStates", ...
        QStringList arguments;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    void append(QString source, QString operation, QStringList arguments)
    {
        entries_.append({std::move(source), std::move(operation), std::move(arguments)});
    }
    const QList<Entry>& entries() const { return entries_; }
    // Each entry as "<source> <operation> <arguments joined by spaces>", trimmed.
    QStringList lines() const
    {
        QStringList result;
        for (const Entry& entry : entries_)
            result << (QStringList{entry.source, entry.operation} + entry.arguments).join(QLatin1Char(' ')).trimmed();
        return result;
    }
    void clear() { entries_.clear(); }

private:
    QList<Entry> entries_;
};

} // namespace MusicBackendKitTestSupport
