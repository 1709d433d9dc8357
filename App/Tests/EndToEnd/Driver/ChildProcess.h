// A program the test starts as its child, with a bounded life: the destructor ends one still
// running (terminate, then kill). Its output goes to a log file the test can show.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace TavlenEndToEnd {

class ChildProcess {
public:
    // Runs in the environment's HOME.
    ChildProcess(const QString& program, const QProcessEnvironment& environment, const QString& logPath,
                 const QStringList& arguments = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const;
    qint64 pid() const;
    bool running() const;
    // Waits for the end, at most `milliseconds`; the exit status when it ended normally.
    std::optional<int> waitForExit(int milliseconds);
    bool crashed() const;
    QString log() const;

private:
    std::unique_ptr<QProcess> process_;
    QString logPath_;
    qint64 pid_ = 0;
};

} // namespace TavlenEndToEnd
