// What the library window reads of the Music Assistant server selection: whether a server has
// been chosen, and the chosen server's library name for the window's subtitle, each with its
// change signal. The application sets it from the selection controller once that is wired; until
// then nothing is chosen. Tests set it directly.
//
// Main thread.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace Tavlen {

class MusicAssistantSelectionState final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool hasCurrent() const { return hasCurrent_; }
    void setHasCurrent(bool hasCurrent)
    {
        if (hasCurrent == hasCurrent_)
            return;
        hasCurrent_ = hasCurrent;
        Q_EMIT currentChanged();
    }

    const std::optional<QString>& libraryName() const { return libraryName_; }
    void setLibraryName(std::optional<QString> name)
    {
        if (name == libraryName_)
            return;
        libraryName_ = std::move(name);
        Q_EMIT libraryNameChanged();
    }

Q_SIGNALS:
    void currentChanged();
    void libraryNameChanged();

private:
    bool hasCurrent_ = false;
    std::optional<QString> libraryName_;
};

} // namespace Tavlen
