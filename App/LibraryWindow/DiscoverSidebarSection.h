// The Discover section at the end of the library sidebar: one entry per visible recommendation
// row, built by the sidebar's label builder, then by the rows' state the "Show all rows"
// checkbox (when rows are hidden by default), the "Retry" button (failed; no message) or a small
// progress indicator (loading, or idle while the library connects). The sidebar places the entries in its list and the
// control as the widget of the control row.
//
// Main thread.
#pragma once

#include "LibrarySidebarRules.h"
#include "LibraryBrowser/DiscoverModel.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace Tavlen {

class DiscoverSidebarSection final : public QObject {
    Q_OBJECT

public:
    using Label = std::function<LibrarySidebarRules::Entry(const MusicBackendKit::RecommendationRow&)>;

    DiscoverSidebarSection(std::shared_ptr<LibraryBrowser::DiscoverModel> discover, Label label,
                           QObject* parent = nullptr);

    // The entries of the visible rows, in order.
    QList<LibrarySidebarRules::Entry> entries() const;
    // `libraryConnecting`: the library these rows belong to is connecting.
    LibrarySidebarRules::DiscoverControl control(bool libraryConnecting) const;
    // A new widget for the control, or null when none shows.
    QWidget* makeControl(LibrarySidebarRules::DiscoverControl control, QWidget* parent);

Q_SIGNALS:
    // The rows, the show-all flag or the selected row changed.
    void changed();

private:
    std::shared_ptr<LibraryBrowser::DiscoverModel> discover_;
    Label label_;
};

} // namespace Tavlen
