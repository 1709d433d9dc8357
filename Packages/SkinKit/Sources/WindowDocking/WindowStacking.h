// Keeps a docked cluster together in the window order when one of its windows is clicked: for the
// other windows of the group it lists which window each must be ordered directly behind, so that
// the group comes to the front as one block with the clicked window on top. Generic over any
// hashable window identifier; the docking coordinator uses WindowKind.
#pragma once

#include <QList>
#include <QSet>

#include <functional>
#include <optional>

namespace WindowDocking {

class WindowStacking {
public:
    // Order `window` directly behind `below`.
    template <typename W>
    struct Placement {
        W window;
        W below;

        friend bool operator==(const Placement&, const Placement&) = default;
    };

    // The group members of frontToBack other than the key, in that order, each placed behind the
    // one before it (the first behind the key). Empty when the key is not in the group or not in
    // frontToBack.
    template <typename W>
    static QList<Placement<W>> raise(const QSet<W>& group, const W& key, const QList<W>& frontToBack)
    {
        QList<Placement<W>> placements;
        if (!group.contains(key) || !frontToBack.contains(key))
            return placements;
        QSet<W> placed{key};
        W previous = key;
        for (const W& window : frontToBack) {
            if (!group.contains(window) || placed.contains(window))
                continue;
            placed.insert(window);
            placements.append({window, previous});
            previous = window;
        }
        return placements;
    }

    // As above, without the placements that the parent relation already implies: a window is
    // kept in front of its parent by the platform, so placing it behind its parent would
    // contradict that. Windows without a parent keep their placements.
    template <typename W>
    static QList<Placement<W>> raise(const QSet<W>& group, const W& key, const QList<W>& frontToBack,
                                     const std::function<std::optional<W>(W)>& parent)
    {
        QList<Placement<W>> placements = raise(group, key, frontToBack);
        placements.removeIf([&](const Placement<W>& placement) {
            const std::optional<W> parentWindow = parent(placement.window);
            return parentWindow && *parentWindow == placement.below;
        });
        return placements;
    }
};

} // namespace WindowDocking
