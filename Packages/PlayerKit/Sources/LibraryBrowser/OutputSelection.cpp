/*
 * Models the chosen outputs as a leader plus members. toggling and selectingOnly answer the next
 * selection together with the backend Steps that reach it from this one. reconciled and canAdd
 * check a selection against the current device list, and label writes it as text.
 */
#include "LibraryBrowser/OutputSelection.h"

#include <algorithm>

namespace LibraryBrowser {

using MusicBackendKit::OutputDevice;

namespace {

// The first entry with the id decides; an id the list lacks is no group.
bool outputSelectionIsGroup(const OutputDevice::ID& id, const QList<OutputDevice>& devices)
{
    const auto it = std::find_if(devices.begin(), devices.end(),
                                 [&id](const OutputDevice& device) { return device.id == id; });
    return it != devices.end() && it->isGroup;
}

} // namespace

// The leader is removed from the members so it never appears twice. Duplicates among the members
// themselves stay.
OutputSelection::OutputSelection(ID leader, QList<ID> members) : leader(std::move(leader))
{
    members.removeAll(this->leader);
    this->members = std::move(members);
}

QList<OutputSelection::ID> OutputSelection::all() const
{
    QList<ID> ids;
    ids.reserve(members.size() + 1);
    ids.append(leader);
    ids.append(members);
    return ids;
}

OutputSelection::Change OutputSelection::toggling(const ID& id, const QList<OutputDevice>& devices) const
{
    // Groups are never combined: toggling a group, or toggling anything while a group leads,
    // becomes a single selection. Toggling the leading group itself changes nothing.
    if (outputSelectionIsGroup(id, devices) || outputSelectionIsGroup(leader, devices)) {
        if (id == leader)
            return {*this, {}};
        return selectingOnly(id);
    }
    // For example, leader A with members [B, C], toggling A: the steps remove B and C from A, move
    // to B, then add C to B, giving B with [C].
    if (id == leader) {
        if (members.isEmpty())
            return {*this, {}};
        const ID first = members.first();
        const QList<ID> rest = members.mid(1);
        QList<Step> steps{Step::setMembers(leader, {}, members), Step::move(first)};
        if (!rest.isEmpty())
            steps.append(Step::setMembers(first, rest, {}));
        return {OutputSelection(first, rest), steps};
    }
    // Toggling a member removes it from the leader's group with one step.
    if (members.contains(id)) {
        QList<ID> remaining = members;
        remaining.removeAll(id);
        return {OutputSelection(leader, remaining), {Step::setMembers(leader, {}, {id})}};
    }
    // Anything else is added as a member. canAdd is not consulted here.
    QList<ID> grown = members;
    grown.append(id);
    return {OutputSelection(leader, grown), {Step::setMembers(leader, {id}, {})}};
}

OutputSelection::Change OutputSelection::selectingOnly(const ID& id) const
{
    QList<Step> steps;
    // For example, leader A with [B], selectingOnly(C): the steps remove B from A, then move to C.
    // selectingOnly(A) only ungroups.
    if (!members.isEmpty())
        steps.append(Step::setMembers(leader, {}, members));
    if (id != leader)
        steps.append(Step::move(id));
    return {OutputSelection(id, {}), steps};
}

OutputSelection OutputSelection::reconciled(const QList<OutputDevice>& devices) const
{
    QList<ID> kept;
    for (const ID& id : all()) {
        // This Mac is always kept. Other ids must be listed and available. The first kept id
        // becomes the leader, so [A, B, C] with A gone becomes B with [C].
        const bool playable = id == OutputDevice::thisMacID()
            || std::any_of(devices.begin(), devices.end(),
                           [&id](const OutputDevice& device) { return device.id == id && device.isAvailable; });
        if (playable)
            kept.append(id);
    }
    if (kept.isEmpty())
        return thisMac();
    const ID first = kept.takeFirst();
    return OutputSelection(first, kept);
}

bool OutputSelection::canAdd(const OutputDevice& device, const OutputSelection& selection)
{
    if (!device.isAvailable || device.isGroup)
        return false;
    // A device with no groupableWith list can join any selection.
    if (!device.groupableWith)
        return true;
    const QList<ID> ids = selection.all();
    // Every selected id must be the device itself or named in its groupableWith list.
    return std::all_of(ids.begin(), ids.end(), [&device](const ID& id) {
        return id == device.id || device.groupableWith->contains(id);
    });
}

QString OutputSelection::label(const std::function<QString(const ID&)>& names) const
{
    QString text = names(leader);
    // For example, a leader named "Kitchen" with two members reads "Kitchen + 2".
    if (!members.isEmpty())
        text += QStringLiteral(" + ") + QString::number(members.size());
    return text;
}

} // namespace LibraryBrowser
