// Where a record reader stands in the value it reads: a chain of keys and array positions from
// the root, kept on the stack as the reader descends, so reading that succeeds allocates nothing
// for it. Turned into text components only when a failure is reported.
//
// A node refers to its parent and to its key's characters; both must outlive it, which holds
// when nodes are made for the duration of one nested read (keys are literals or keys of the
// value being read).
#pragma once

#include <QStringList>
#include <QStringView>

namespace MusicAssistantKit {

class MADecodePath {
public:
    // The root of the value being read.
    MADecodePath() = default;
    MADecodePath(const MADecodePath& parent, QStringView key) : parent_(&parent), key_(key) {}
    MADecodePath(const MADecodePath& parent, qsizetype index) : parent_(&parent), index_(index) {}

    // From the root down: keys as they are, array positions as decimal text.
    QStringList components() const;

private:
    const MADecodePath* parent_ = nullptr;
    QStringView key_;
    qsizetype index_ = -1;
};

} // namespace MusicAssistantKit
