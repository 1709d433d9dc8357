// The prompt for the name of a new Music Assistant playlist made from the queue. It is
// window-modal on the active window when there is one, else application-modal (DialogOwner), and
// answers when it is finished: the typed name trimmed for "Save", nothing for a blank name or any other answer.
//
// Main thread only.
#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace Tavlen {

struct SaveQueueSheet {
    // The dialog's object name, for tests.
    static QString objectName() { return QStringLiteral("SaveQueueSheet"); }

    static QCoro::Task<std::optional<QString>> askName(QString defaultName);
};

} // namespace Tavlen
