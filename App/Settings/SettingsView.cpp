#include "Settings/SettingsView.h"

#include "Widgets/SymbolIcon.h"
#include "Settings/LibrarySettingsView.h"
#include "Settings/MusicAssistantSettingsView.h"
#include "Settings/SkinsSettingsView.h"
#include "UpdatesSettingsView.h"

#include "Support/Defaults.h"
#include "Widgets/ReadingFocusOrder.h"
#include "Widgets/WindowFit.h"
#include "Widgets/WindowFraming.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Tavlen {

namespace {

// A page's scroller. Every scroller asks for the height of the tallest page, up to the room the
// view gives a page (the window, frame included, no taller than its screen's area), so the window
// keeps one size on every tab; a page taller than that scrolls, a shorter one stands at the top.
class SettingsPageScroll final : public QScrollArea {
public:
    SettingsPageScroll(const QList<QScrollArea*>& all, const int& room, QWidget* parent = nullptr)
        : QScrollArea(parent), all_(all), room_(room)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The page's own fields take the focus; the frameless scroll area would be a Tab stop
        // that shows nothing.
        setFocusPolicy(Qt::NoFocus);
    }

    QSize sizeHint() const override
    {
        int tallest = 0;
        for (const QScrollArea* scroll : all_)
            tallest = std::max(tallest, pageHeight(*scroll));
        QSize wanted(SettingsView::contentWidth, tallest);
        if (wanted.height() > room_) {
            wanted.setHeight(room_);
            wanted.rwidth() += verticalScrollBar()->sizeHint().width();
        }
        return wanted + QSize(2 * frameWidth(), 2 * frameWidth());
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    static int pageHeight(const QScrollArea& scroll)
    {
        const QWidget* content = scroll.widget();
        return content ? content->sizeHint().expandedTo(content->minimumSizeHint()).height() : 0;
    }

    const QList<QScrollArea*>& all_;
    const int& room_;
};

} // namespace

SettingsView::SettingsView(const SettingsEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment)
{
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("settingsTabs"));
    tabs_->setDocumentMode(false);
    layout->addWidget(tabs_);
    for (SettingsTab tab : SettingsTabs::all()) {
        auto* holder = new SettingsPageScroll(holders_, pageRoom_);
        holder->setObjectName(QStringLiteral("settingsHolder.") + SettingsTabs::rawValue(tab));
        holders_.append(holder);
        pages_.append(nullptr);
        const int index = tabs_->addTab(holder, SymbolIcon::icon(SettingsTabs::symbol(tab)), SettingsTabs::label(tab));
        tabs_->tabBar()->setTabData(index, SettingsTabs::rawValue(tab));
    }
    // Every page is built now: the window's height is the tallest page's.
    for (SettingsTab tab : SettingsTabs::all())
        build(tab);
    readStoredTab();
    connect(tabs_, &QTabWidget::currentChanged, this, &SettingsView::currentChanged);
    if (environment_.defaults) {
        connect(environment_.defaults, &Support::Defaults::changed, this, [this](const QString& key) {
            if (key == SettingsTabs::defaultsKey())
                readStoredTab();
        });
    }
    fitHost();
}

SettingsView::~SettingsView() = default;

SettingsTab SettingsView::currentTab() const
{
    const QList<SettingsTab> all = SettingsTabs::all();
    const int index = tabs_->currentIndex();
    return index >= 0 && index < all.size() ? all.at(index) : SettingsTab::library;
}

QWidget* SettingsView::page(SettingsTab tab) const
{
    return pages_.value(int(SettingsTabs::all().indexOf(tab)));
}

void SettingsView::readStoredTab()
{
    std::optional<SettingsTab> stored;
    if (environment_.defaults) {
        const auto text = environment_.defaults->stringValue(SettingsTabs::defaultsKey());
        if (text.value())
            stored = SettingsTabs::fromRawValue(*text.value());
    }
    showTab(stored.value_or(SettingsTab::library));
}

void SettingsView::showTab(SettingsTab tab)
{
    const int index = int(SettingsTabs::all().indexOf(tab));
    if (tabs_->currentIndex() == index)
        return;
    programmatic_ = true;
    tabs_->setCurrentIndex(index);
    programmatic_ = false;
}

void SettingsView::currentChanged(int index)
{
    const QList<SettingsTab> all = SettingsTabs::all();
    if (index < 0 || index >= all.size())
        return;
    const SettingsTab tab = all.at(index);
    if (!programmatic_ && environment_.defaults)
        environment_.defaults->set(SettingsTabs::defaultsKey(), SettingsTabs::rawValue(tab));
    fitHost();
}

void SettingsView::build(SettingsTab tab)
{
    const int index = int(SettingsTabs::all().indexOf(tab));
    if (pages_.at(index))
        return;
    QWidget* made = make(tab);
    made->setObjectName(QStringLiteral("settingsPage.") + SettingsTabs::rawValue(tab));
    made->setFixedWidth(contentWidth);
    made->installEventFilter(this);
    pages_[index] = made;
    // The page at its own height at the top; the room a taller page needs stays empty below.
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(made);
    columnLayout->addStretch(1);
    holders_.at(index)->setWidget(column);
}

QWidget* SettingsView::make(SettingsTab tab)
{
    const SettingsEnvironment& e = environment_;
    switch (tab) {
    case SettingsTab::library:
        if (e.folderSettings && e.sources && e.fallback && e.panels && e.defaults)
            return new LibrarySettingsView(*e.folderSettings, *e.sources, *e.fallback, e.musicAssistantSelection,
                                           *e.panels, *e.defaults);
        break;
    case SettingsTab::musicAssistant:
        if (e.musicAssistantSettings && e.sendspinController && e.defaults)
            return new MusicAssistantSettingsView(*e.musicAssistantSettings, e.musicAssistantSelection,
                                                  e.musicAssistantDiscovery, *e.sendspinController, *e.defaults);
        break;
    case SettingsTab::skins:
        if (e.skinLibrary && e.defaults)
            return new SkinsSettingsView(*e.skinLibrary, *e.defaults);
        break;
    case SettingsTab::updates:
        if (e.updater)
            return new UpdatesSettingsView(*e.updater);
        break;
    }
    // A tab whose objects are missing cannot be drawn.
    return new QWidget;
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Fitted again each time the window manager has framed the window, with the frame it then has.
    if (QWidget* host = window(); host != this)
        connect(&WindowFraming::of(*host), &WindowFraming::framed, this, &SettingsView::fitHost, Qt::UniqueConnection);
    fitHost();
}

bool SettingsView::focusNextPrevChild(bool next)
{
    return ReadingFocusOrder::move({this}, next) || QWidget::focusNextPrevChild(next);
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && pages_.contains(qobject_cast<QWidget*>(watched)))
        scheduleFit();
    return QWidget::eventFilter(watched, event);
}

void SettingsView::scheduleFit()
{
    if (fitPending_)
        return;
    fitPending_ = true;
    // Queued after the layout request that asked for it, so every page change of this turn counts.
    QMetaObject::invokeMethod(
        this,
        [this] {
            fitPending_ = false;
            fitHost();
        },
        Qt::QueuedConnection);
}

void SettingsView::fitHost()
{
    QWidget* host = window();
    host->setWindowTitle(SettingsTabs::windowTitle(currentTab()));
    measure();
    // The room a page has: what the window may be, frame included, on its screen's area, less what
    // the window shows besides a page (its tab bar and margins).
    if (const QScreen* on = host->screen()) {
        const int besides = host->sizeHint().height() - holders_.first()->sizeHint().height();
        const QMargins frame = WindowFit::frame(*host);
        const int room = WindowFit::area(*on).height() - frame.top() - frame.bottom() - besides;
        if (std::max(minimumPageRoom, room) != pageRoom_) {
            pageRoom_ = std::max(minimumPageRoom, room);
            measure();
        }
    }
    const QSize size = host->sizeHint();
    host->setFixedSize(size);
    // Grown on screen: its bottom stays on the area, the window moving up as far as it has room.
    if (const QScreen* on = host->screen(); on && host != this && host->isVisible())
        WindowFit::keepOn(*host, size, *on);
}

void SettingsView::measure()
{
    QWidget* host = window();
    for (int index = 0; index < pages_.size(); ++index) {
        if (QWidget* page = pages_.at(index); page && page->layout())
            page->layout()->activate();
        holders_.at(index)->updateGeometry();
    }
    tabs_->updateGeometry();
    if (layout())
        layout()->activate();
    if (host == this)
        return;
    updateGeometry();
    if (host->layout()) {
        host->layout()->invalidate();
        host->layout()->activate();
    }
}

} // namespace Tavlen
