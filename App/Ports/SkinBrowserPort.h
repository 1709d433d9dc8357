// The skin library grid's model as the player model drives it: stepping through skins, the
// current skin, index changes and moving a skin file to the trash. Main thread.
#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace Tavlen {

class SkinBrowserPort {
public:
    virtual ~SkinBrowserPort() = default;

    // The index holds at least one usable skin.
    virtual bool canNavigate() const = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    virtual void random() = 0;
    // Marks the skin at `path` as the current one.
    virtual void skinDidLoad(const QString& path) = 0;
    virtual void indexDidChange() = 0;
    // Moves the file at `relativePath` (inside the skins folder) to the trash, drops it from the
    // index and calls the trashed handler; its own failures go to the trash error. Answers whether
    // the file was moved.
    virtual QCoro::Task<bool> moveToTrash(QString relativePath, std::optional<QString> name) = 0;
    virtual void setTrashError(const QString& text) = 0;
    // Called after a file was moved to the trash; replaces the previous handler.
    virtual void setOnTrashed(std::function<void()> handler) = 0;
};

} // namespace Tavlen
