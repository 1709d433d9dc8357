/*
 * Shows the sidebar as a list view over LibrarySidebarModel, rebuilt from the active library model
 * and its discover section whenever either signals a change. rebuild computes the entries and the
 * control, pushes them into the row model, places a control widget on the control row, and then
 * applySelection derives the highlighted row from the library model again. Clicks arrive through
 * selectionEdited, which forwards them to the library model and then re-applies the derived
 * selection. The applying_ flag keeps the view's own selection changes from being taken as clicks.
 */
#include "LibrarySidebarView.h"

#include "DiscoverSidebarSection.h"
#include "LibrarySidebarModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <QPointer>

namespace Tavlen {

using LibrarySidebarRules::Entry;
using LibrarySidebarRules::Item;

LibrarySidebarView::LibrarySidebarView(QWidget* parent) : QListView(parent), rows_(new LibrarySidebarModel(this))
{
    setObjectName(QStringLiteral("library.sections"));
    setMinimumWidth(minimumColumnWidth);
    setMaximumWidth(maximumColumnWidth);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setModel(rows_);
    // selectionChanged fires for clicks and for applySelection's own calls alike, and
    // selectionEdited tells them apart by applying_.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &LibrarySidebarView::selectionEdited);
    // Forgetting the kind makes the next rebuild install a new widget even when the kind is
    // unchanged.
    connect(rows_, &QAbstractItemModel::modelReset, this, [this] {
        // A reset drops the index widgets: the control is made again.
        controlKind_ = LibrarySidebarRules::DiscoverControl::none;
    });
}

LibrarySidebarView::~LibrarySidebarView() = default;

QSize LibrarySidebarView::sizeHint() const
{
    // The width is the ideal column width, and the height is the list view's own hint.
    return QSize(idealColumnWidth, QListView::sizeHint().height());
}

void LibrarySidebarView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    // Qt's styles mark the focused row with a hairline at most, over the selection's fill.
    if (!hasFocus() || !currentIndex().isValid())
        return;
    // A row that is not laid out has an empty rect, so nothing is drawn for it.
    const QRect row = visualRect(currentIndex());
    if (row.isEmpty())
        return;
    const bool selected = selectionModel()->isSelected(currentIndex());
    QPainter painter(viewport());
    // The pen contrasts with the row's fill. The rect is inset 2 px so the 2 px pen stays inside
    // the row.
    painter.setPen(QPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(row).adjusted(2, 2, -2, -2));
}

void LibrarySidebarView::setLibrary(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library)
{
    // The old model's signals are cut before it is released, so none can trigger a rebuild
    // afterwards.
    for (const auto& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    // The discover section belongs to the previous library. A new one is made only when the new
    // library has a discover model.
    delete discover_;
    discover_ = nullptr;
    library_ = std::move(library);
    if (library_) {
        using LibraryBrowser::LibraryBrowserModel;
        connections_ << connect(library_.get(), &LibraryBrowserModel::sectionChanged, this, &LibrarySidebarView::rebuild);
        // The discover control shows progress only while the library connects.
        connections_ << connect(library_.get(), &LibraryBrowserModel::connectionChanged, this,
                                &LibrarySidebarView::rebuild);
        if (library_->discover()) {
            discover_ = new DiscoverSidebarSection(library_->discover(), &LibrarySidebarRules::recommendationEntry, this);
            // This connection is not kept in connections_, and deleting discover_ ends it.
            connect(discover_, &DiscoverSidebarSection::changed, this, &LibrarySidebarView::rebuild);
        }
    }
    rebuild();
}

Item LibrarySidebarView::highlighted() const
{
    if (!library_)
        return Item::ofSection(LibraryBrowser::LibrarySection::artists);
    const auto& discover = library_->discover();
    return LibrarySidebarRules::selection(library_->section(), discover != nullptr,
                                          discover ? discover->selectedRowID() : std::nullopt);
}

void LibrarySidebarView::rebuild()
{
    QList<Entry> entries;
    auto control = LibrarySidebarRules::DiscoverControl::none;
    if (library_) {
        const bool connecting =
            library_->connection().kind == LibraryBrowser::LibraryBrowserModel::Connection::Kind::connecting;
        // With no discover section, the control stays none.
        control = discover_ ? discover_->control(connecting) : control;
        entries = LibrarySidebarRules::entries(library_->sections(), discover_ != nullptr,
                                               discover_ ? discover_->entries() : QList<Entry>(), control);
    }
    // setEntries may reset the model and clear the selection. applying_ keeps that from reaching
    // selectionEdited as a click.
    applying_ = true;
    rows_->setEntries(entries);
    applying_ = false;
    const auto row = rows_->controlRow();
    // A widget is set when the kind changed or the row has none, for example after a reset. A
    // control row exists only with a discover model, so discover_ is set here.
    if (row && (control != controlKind_ || !indexWidget(rows_->index(*row, 0)))) {
        controlKind_ = control;
        setIndexWidget(rows_->index(*row, 0), discover_->makeControl(control, nullptr));
    }
    if (!row)
        controlKind_ = LibrarySidebarRules::DiscoverControl::none;
    applySelection();
}

void LibrarySidebarView::applySelection()
{
    applying_ = true;
    // With no library, or no row for the highlighted item, the selection is cleared.
    const auto row = library_ ? rows_->rowOf(highlighted()) : std::nullopt;
    if (row)
        selectionModel()->setCurrentIndex(rows_->index(*row, 0), QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clearSelection();
    applying_ = false;
}

void LibrarySidebarView::selectionEdited()
{
    if (applying_ || !library_)
        return;
    const QModelIndexList selected = selectionModel()->selectedRows();
    // The local copy keeps the model alive until these calls return, whatever their signals do to
    // library_.
    const std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library = library_;
    if (!selected.isEmpty()) {
        // Header and control rows carry no item and change nothing here.
        const Entry& entry = rows_->entries().at(selected.first().row());
        if (entry.item && entry.item->kind == Item::Kind::discoverRow)
            library->selectDiscoverRow(entry.item->key);
        else if (entry.item)
            library->setSection(entry.item->section);
    }
    // The model's selection is what shows; a deselection leaves it.
    applySelection();
}

} // namespace Tavlen
