// The outputs playback addresses: a leader, which receives play and transport commands, and the
// outputs grouped with it, in the order they were added. With the rules that turn one click in
// the output picker into a new selection and the steps that make the server follow.
#pragma once

#include "MusicBackendKit/OutputDevice.h"
#include "Support/HashCombine.h"

#include <QList>
#include <QString>

#include <functional>

namespace LibraryBrowser {

struct OutputSelection {
    using ID = MusicBackendKit::OutputDevice::ID;

    // One step that makes the server follow a new selection.
    struct Step {
        enum class Kind { setMembers, move };

        Kind kind = Kind::move;
        ID leader;        // setMembers: the group's leader
        QList<ID> add;    // setMembers
        QList<ID> remove; // setMembers
        ID to;            // move: where playback goes

        static Step setMembers(ID leader, QList<ID> add, QList<ID> remove)
        {
            return {Kind::setMembers, std::move(leader), std::move(add), std::move(remove), {}};
        }
        static Step move(ID to) { return {Kind::move, {}, {}, {}, std::move(to)}; }

        friend bool operator==(const Step&, const Step&) = default;
        friend size_t qHash(const Step& s, size_t seed = 0)
        {
            return Support::hashFields(seed, static_cast<int>(s.kind), s.leader, s.add, s.remove, s.to);
        }
    };

    // A new selection and the steps that get there.
    struct Change;

    ID leader;
    QList<ID> members; // never the leader; repeats are kept

    // This Mac alone.
    OutputSelection() : leader(MusicBackendKit::OutputDevice::thisMacID()) {}
    // Drops every member equal to the leader; the others keep their order.
    OutputSelection(ID leader, QList<ID> members);

    static OutputSelection thisMac() { return OutputSelection(); }

    // The leader, then the members.
    QList<ID> all() const;

    // The selection after a click on `id` in the picker, over the current device list.
    Change toggling(const ID& id, const QList<MusicBackendKit::OutputDevice>& devices) const;
    // `id` alone: dissolves the group, then moves when `id` is not the leader.
    Change selectingOnly(const ID& id) const;
    // Cut down to This Mac and the outputs `devices` lists as available; This Mac when none.
    OutputSelection reconciled(const QList<MusicBackendKit::OutputDevice>& devices) const;
    // Whether `device` may join `selection`.
    static bool canAdd(const MusicBackendKit::OutputDevice& device, const OutputSelection& selection);
    // The picker button's text: the leader's name, with " + <count>" when there are members.
    QString label(const std::function<QString(const ID&)>& names) const;

    friend bool operator==(const OutputSelection&, const OutputSelection&) = default;
    friend size_t qHash(const OutputSelection& s, size_t seed = 0)
    {
        return Support::hashFields(seed, s.leader, s.members);
    }
};

struct OutputSelection::Change {
    OutputSelection selection;
    QList<Step> steps;

    friend bool operator==(const Change&, const Change&) = default;
};

} // namespace LibraryBrowser
