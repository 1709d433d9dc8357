// One line of a library window menu as a plain value: an action with its title, symbol, enabled
// state and tooltip, a submenu of further entries, or a separator. Every context menu of the
// library window is a function that returns entries, built when the menu opens from the values of
// that moment; MenuBuilder turns them into a QMenu. Tests read the entries and call their actions
// without a QMenu.
//
// Main thread (actions run where the menu runs).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Tavlen {

struct MenuEntry {
    enum class Kind { action, submenu, separator };

    Kind kind = Kind::action;
    QString title;
    QString symbol;  // a SymbolIcon name; empty for none
    bool enabled = true;
    QString tooltip;
    std::function<void()> action;  // action only; may be empty
    QList<MenuEntry> submenu;      // submenu only
    QString identifier;            // the action's accessibility identifier (object name); may be empty

    static MenuEntry item(QString title, std::function<void()> action, bool enabled = true)
    {
        MenuEntry entry;
        entry.title = std::move(title);
        entry.action = std::move(action);
        entry.enabled = enabled;
        return entry;
    }
    static MenuEntry menu(QString title, QList<MenuEntry> entries, bool enabled = true)
    {
        MenuEntry entry;
        entry.kind = Kind::submenu;
        entry.title = std::move(title);
        entry.submenu = std::move(entries);
        entry.enabled = enabled;
        return entry;
    }
    static MenuEntry separator()
    {
        MenuEntry entry;
        entry.kind = Kind::separator;
        return entry;
    }

    // The entry with its accessibility identifier set.
    MenuEntry identified(QString name) const
    {
        MenuEntry entry = *this;
        entry.identifier = std::move(name);
        return entry;
    }

    // Runs the action of an enabled action entry; does nothing otherwise.
    void trigger() const
    {
        if (kind == Kind::action && enabled && action)
            action();
    }

    // The entry titled `title` in `entries`, depth first through submenus; none when absent.
    static std::optional<MenuEntry> find(const QList<MenuEntry>& entries, const QString& title)
    {
        for (const MenuEntry& entry : entries) {
            if (entry.kind != Kind::separator && entry.title == title)
                return entry;
            if (entry.kind == Kind::submenu) {
                if (auto found = find(entry.submenu, title))
                    return found;
            }
        }
        return std::nullopt;
    }
    // The titles of `entries`, a separator as "-".
    static QStringList titles(const QList<MenuEntry>& entries)
    {
        QStringList titles;
        for (const MenuEntry& entry : entries)
            titles << (entry.kind == Kind::separator ? QStringLiteral("-") : entry.title);
        return titles;
    }
};

} // namespace Tavlen
