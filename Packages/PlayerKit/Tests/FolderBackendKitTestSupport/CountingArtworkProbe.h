// An embedded-artwork probe for the assembly tests: answers from a set of files that "have a
// picture", and counts the calls per path, in call order. Thread-safe.
#pragma once

#include "FolderBackendKit/FolderIndexAssembly.h"

#include <QMutex>
#include <QSet>
#include <QStringList>

#include <memory>

namespace FolderBackendKitTestSupport {

class CountingArtworkProbe {
public:
    CountingArtworkProbe();

    // Files whose path ends with "/" + suffix have a picture.
    void setPicture(const QString& suffix);

    QStringList calls() const; // the paths asked, in order
    int calls(const QString& suffix) const;

    FolderBackendKit::FolderIndexAssembly::ArtworkProbe probe() const;

private:
    struct State {
        mutable QMutex mutex;
        QSet<QString> pictures;
        QStringList calls;
    };
    std::shared_ptr<State> state_;
};

} // namespace FolderBackendKitTestSupport
