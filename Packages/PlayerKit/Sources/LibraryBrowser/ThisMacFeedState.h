// The observable feed of This Mac: `local` until a Music Assistant server starts a Sendspin stream
// on it. Read and written on the main thread; feedChanged only when the value changes.
#pragma once

#include "LibraryBrowser/ThisMacFeed.h"

#include <QObject>

namespace LibraryBrowser {

class ThisMacFeedState final : public QObject {
    Q_OBJECT

public:
    explicit ThisMacFeedState(QObject* parent = nullptr) : QObject(parent) {}

    ThisMacFeed feed() const { return feed_; }
    void setFeed(ThisMacFeed feed);

Q_SIGNALS:
    void feedChanged();

private:
    ThisMacFeed feed_ = ThisMacFeed::local;
};

} // namespace LibraryBrowser
