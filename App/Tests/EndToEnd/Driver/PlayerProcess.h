// The built `tavlen` as a child process of the test.
#pragma once

#include "ChildProcess.h"

namespace TavlenEndToEnd {

class PlayerProcess : public ChildProcess {
public:
    static QString binary();

    PlayerProcess(const QProcessEnvironment& environment, const QString& logPath, const QStringList& arguments = {})
        : ChildProcess(binary(), environment, logPath, arguments)
    {
    }
};

} // namespace TavlenEndToEnd
