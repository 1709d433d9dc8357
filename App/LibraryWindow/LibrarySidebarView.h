// The sidebar column of the library window: the active library's sections, then (when it serves
// recommendations) the Discover section. It keeps no selection of its own: the highlighted row
// is derived from the model after every change (the section, or the discover model's selected
// row while in Discover), a click on a section sets the model's section, a click on a
// recommendation row selects that row through the model, and a deselection changes nothing.
// While the sidebar has the focus, its current row carries a 2 px frame (in the highlighted text
// colour on a selected row, else in the highlight colour), so a person sees where the keys act.
//
// Main thread.
#pragma once

#include "LibrarySidebarRules.h"

#include <QListView>
#include <QPointer>

#include <memory>

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class DiscoverSidebarSection;
class LibrarySidebarModel;

class LibrarySidebarView final : public QListView {
    Q_OBJECT

public:
    static constexpr int minimumColumnWidth = 140;
    static constexpr int idealColumnWidth = 160;
    static constexpr int maximumColumnWidth = 220;

    explicit LibrarySidebarView(QWidget* parent = nullptr);
    ~LibrarySidebarView() override;

    // Shows this library's sections (null shows none); drops every tie to the previous one.
    void setLibrary(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library);
    LibrarySidebarModel& rows() const { return *rows_; }
    // The highlighted item as the model gives it.
    LibrarySidebarRules::Item highlighted() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void applySelection();
    void selectionEdited();

    LibrarySidebarModel* rows_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    DiscoverSidebarSection* discover_ = nullptr;
    QList<QMetaObject::Connection> connections_;
    QPointer<QWidget> control_;
    LibrarySidebarRules::DiscoverControl controlKind_ = LibrarySidebarRules::DiscoverControl::none;
    bool applying_ = false;
};

} // namespace Tavlen
