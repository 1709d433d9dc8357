/*
 * Builds and uses the docking graph. generate links each window to the window it hangs below and
 * to the one it sits right of. positionDiff turns those links into child lists and walks them from
 * every root, adding each ancestor's size change to the displacement of the windows that follow
 * it.
 */
#include "WindowDocking/WindowGraph.h"

#include <QVarLengthArray>

namespace WindowDocking {

namespace {

using Children = WindowKindMap<QVarLengthArray<WindowKind, 3>>;

// Adds the parent's change and displacement to each child's, then walks on from the child. The
// walks start only at roots, and every window has at most one parent, so a walk never enters a
// cycle, even when a degenerate box links a window to itself.
template <typename Change, typename Displacement>
void walk(WindowKind parent, const Children& children, Change change, Displacement displacement,
          WindowKindMap<Offset>& diffs)
{
    const auto* list = children.find(parent);
    if (list == nullptr)
        return;
    for (const WindowKind child : *list) {
        displacement(*diffs.find(child)) += change(parent) + displacement(*diffs.find(parent));
        walk(child, children, change, displacement, diffs);
    }
}

} // namespace

WindowKindMap<Edges> WindowGraph::generate(std::span<const DockedWindow> windows)
{
    // The edge tests below compare with ==, so they run on rounded boxes; an inline capacity of
    // three holds every window kind without heap allocation.
    QVarLengthArray<DockedWindow, 3> rounded;
    for (const DockedWindow& window : windows)
        rounded.append({window.kind, window.box.rounded()});

    WindowKindMap<Edges> graph;
    for (const DockedWindow& w : rounded) {
        Edges edges;
        for (const DockedWindow& o : rounded) {
            // o's bottom equals w's top, so w hangs below o; ranges that meet only at a corner
            // still count, since both range tests use >=.
            if (!edges.below && o.box.bottom() == w.box.y && o.box.right() >= w.box.x
                && w.box.right() >= o.box.x)
                edges.below = o.kind;
            if (!edges.right && o.box.right() == w.box.x && o.box.bottom() >= w.box.y
                && w.box.bottom() >= o.box.y)
                edges.right = o.kind;
        }
        graph.insert(w.kind, edges);
    }
    return graph;
}

WindowKindMap<Offset> WindowGraph::positionDiff(const WindowKindMap<Edges>& graph,
                                                const WindowKindMap<SizeChange>& sizeDiff)
{
    WindowKindMap<Offset> diffs;
    Children belowChildren;
    Children rightChildren;
    // Every kind of the graph first gets a zero entry, which walk dereferences through find;
    // windows that are never reached keep zero.
    graph.forEach([&](WindowKind kind, const Edges&) { diffs.insert(kind, Offset::zero()); });
    const auto append = [](Children& children, WindowKind parent, WindowKind child) {
        if (!children.contains(parent))
            children.insert(parent, {});
        children.find(parent)->append(child);
    };
    graph.forEach([&](WindowKind kind, const Edges& edges) {
        if (edges.right)
            append(rightChildren, *edges.right, kind);
        if (edges.below)
            append(belowChildren, *edges.below, kind);
    });

    const auto heightChange = [&](WindowKind kind) { return sizeDiff.valueOr(kind, {}).height; };
    const auto widthChange = [&](WindowKind kind) { return sizeDiff.valueOr(kind, {}).width; };
    const auto vertical = [](Offset& offset) -> double& { return offset.y; };
    const auto horizontal = [](Offset& offset) -> double& { return offset.x; };
    graph.forEach([&](WindowKind kind, const Edges& edges) {
        // A window with no below link is a root of a vertical chain. Example: main shrinks from
        // 100 to 20 high, with the equalizer below it and the playlist below that. The equalizer
        // gets −80 + 0 and the playlist gets 0 + −80, so both move up 80.
        if (!edges.below)
            walk(kind, belowChildren, heightChange, vertical, diffs);
        if (!edges.right)
            walk(kind, rightChildren, widthChange, horizontal, diffs);
    });
    return diffs;
}

} // namespace WindowDocking
