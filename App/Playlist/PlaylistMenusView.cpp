/*
 * Builds the playlist window's bottom-bar menus from a PlaylistLayout computed for the playlist's
 * current steps, and keeps them in step with the playlist model. The constructor makes all widgets
 * once: the catcher, and for each menu a bar image, entry buttons and a closed-state button. Entry
 * buttons are also indexed by plain sprite name in entries_. The model's openMenu decides what is
 * visible: buttons and the catcher only write it, and follow() turns it into visibility.
 * followSteps() moves the same widgets when the steps change. Hover is caught through this
 * object's event filter on the entry buttons and read back by each entry's style when it paints,
 * so setHovered repaints the entries it changes.
 */
#include "Playlist/PlaylistMenusView.h"

#include "Playlist/PlaylistContextMenus.h"
#include "PlayerModel/PlaylistModel.h"
#include "SkinWidgets/SkinWidget.h"
#include "SkinWidgets/SpriteButton.h"
#include "SkinWidgets/SpriteImage.h"

#include "LibraryBrowser/LibraryBrowserModel.h"
#include "Support/AllCases.h"

#include <QEvent>
#include <QMouseEvent>

#include <utility>

namespace Tavlen {

using SkinKit::PlaylistLayout;

namespace {

// The look of a menu entry: its sprite, or its "_SELECTED" sprite while the menus' hovered names it.
class PlaylistMenuEntryStyle : public SpriteButton::Style {
public:
    // Holds the view by reference and reads its hovered() on every call, so the style keeps no
    // hover state of its own; the view must outlive the style.
    PlaylistMenuEntryStyle(QString sprite, const PlaylistMenusView& menus) : sprite_(std::move(sprite)), menus_(menus)
    {
    }

    std::optional<QString> spriteName(bool, bool) const override
    {
        // Both flags are ignored: the sprite depends only on whether the view's hovered name
        // equals this entry's plain sprite name.
        return menus_.hovered() == sprite_ ? sprite_ + QStringLiteral("_SELECTED") : sprite_;
    }

private:
    QString sprite_;
    const PlaylistMenusView& menus_;
};

// The window-wide click catcher of an open menu: a press here only closes the menu.
class PlaylistMenuCatcher : public SkinWidget {
public:
    PlaylistMenuCatcher(const SkinKit::Skin& skin, QRectF rect, double scale, std::function<void()> close,
                        QWidget* parent)
        : SkinWidget(skin, rect, scale, parent), close_(std::move(close))
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Accepted, the press does not propagate to the window view beneath, so the click's only
        // effect is the close callback.
        event->accept();
        close_();
    }

private:
    std::function<void()> close_;
};

// Anchored at the origin with the layout's full size, so followSteps must recompute it whenever
// the steps change the window size.
QRectF playlistMenusWindowRect(const PlaylistLayout& layout)
{
    return QRectF(QPointF(0, 0), layout.size());
}

} // namespace

PlaylistMenusView::PlaylistMenusView(const SkinKit::Skin& skin, SkinViewEnvironment environment, double scale,
                                     QWidget* parent)
    : QObject(parent), environment_(std::move(environment)), model_(environment_.model)
{
    PlaylistModel& playlist = model_.playlist();
    const PlaylistLayout layout(playlist.steps());
    catcher_ = new PlaylistMenuCatcher(
        skin, playlistMenusWindowRect(layout), scale, [&playlist] { playlist.setOpenMenu(std::nullopt); }, parent);
    // menus_ is indexed by the Menu value cast to size_t, so the cases must map onto indices 0–4
    // of the five-element array.
    for (const PlaylistLayout::Menu menu : Support::allCases<PlaylistLayout::Menu>) {
        MenuWidgets& widgets = menus_[std::size_t(menu)];
        const PlaylistLayout::Piece bar = layout.menuBar(menu);
        // The bar's size comes from its sprite; only its top-left is taken from the layout, as in
        // followSteps.
        widgets.bar = new SpriteImage(skin, bar.sprite, bar.rect.topLeft(), scale, parent);
        for (const PlaylistLayout::MenuEntry& entry : layout.menuEntries(menu)) {
            auto* button = new SpriteButton(skin, entry.rect, scale,
                                            std::make_unique<PlaylistMenuEntryStyle>(entry.sprite, *this), parent);
            // Enter and Leave on each entry reach eventFilter, and the property tells it which
            // entry sent them.
            button->installEventFilter(this);
            button->setProperty("playlistMenuEntry", entry.sprite);
            // The action is captured by value for each entry; run() also closes the menu
            // afterwards.
            connect(button, &QAbstractButton::clicked, this, [this, action = entry.action] { run(action); });
            widgets.entries.append(button);
            // Keyed by plain sprite name; if two entries shared a sprite, the later button would
            // replace the earlier one here while both stay in their menus' lists.
            entries_.insert(entry.sprite, button);
        }
        // With no style, the button only takes clicks; widgets made later sit above the catcher,
        // so a closed menu's button stays clickable while another menu is open.
        widgets.button = new SpriteButton(skin, layout.menuButton(menu), scale, nullptr, parent);
        connect(widgets.button, &QAbstractButton::clicked, this,
                [&playlist, menu] { playlist.setOpenMenu(menu); });
    }
    connect(&playlist, &PlaylistModel::openMenuChanged, this, &PlaylistMenusView::follow);
    connect(&playlist, &PlaylistModel::stepsChanged, this, &PlaylistMenusView::followSteps);
    // The signal only fires on change, so the initial visibility is set here from the current
    // openMenu.
    follow();
}

SpriteButton* PlaylistMenusView::menuButton(PlaylistLayout::Menu menu) const
{
    return menus_[std::size_t(menu)].button;
}

SpriteImage* PlaylistMenusView::menuBar(PlaylistLayout::Menu menu) const
{
    return menus_[std::size_t(menu)].bar;
}

void PlaylistMenusView::follow()
{
    const std::optional<PlaylistLayout::Menu> open = model_.playlist().openMenu();
    catcher_->setVisible(open.has_value());
    for (const PlaylistLayout::Menu menu : Support::allCases<PlaylistLayout::Menu>) {
        const MenuWidgets& widgets = menus_[std::size_t(menu)];
        // An empty optional compares unequal to every menu, so when nothing is open every menu
        // shows only its closed button.
        const bool isOpen = open == menu;
        widgets.bar->setVisible(isOpen);
        for (SpriteButton* entry : widgets.entries)
            entry->setVisible(isOpen);
        widgets.button->setVisible(!isOpen);
    }
}

void PlaylistMenusView::followSteps()
{
    const PlaylistLayout layout(model_.playlist().steps());
    // The cast holds because the constructor always creates catcher_ as a PlaylistMenuCatcher.
    static_cast<PlaylistMenuCatcher*>(catcher_)->setSkinRect(playlistMenusWindowRect(layout));
    for (const PlaylistLayout::Menu menu : Support::allCases<PlaylistLayout::Menu>) {
        const MenuWidgets& widgets = menus_[std::size_t(menu)];
        widgets.bar->setSkinRect(QRectF(layout.menuBar(menu).rect.topLeft(), widgets.bar->skinRect().size()));
        const QList<PlaylistLayout::MenuEntry> entries = layout.menuEntries(menu);
        // Entries are matched to the layout by position and bounded by both counts; if the counts
        // differ, the surplus entries keep their old rectangles.
        for (qsizetype i = 0; i < entries.size() && i < widgets.entries.size(); ++i)
            widgets.entries[i]->setSkinRect(entries[i].rect);
        widgets.button->setSkinRect(layout.menuButton(menu));
    }
}

bool PlaylistMenusView::eventFilter(QObject* watched, QEvent* event)
{
    // Other event types pass through, and the filter never consumes an event, because it returns
    // the base result.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const QString sprite = watched->property("playlistMenuEntry").toString();
        if (event->type() == QEvent::Enter)
            setHovered(sprite);
        else if (hovered_ == sprite)
            setHovered(std::nullopt);
    }
    return QObject::eventFilter(watched, event);
}

void PlaylistMenusView::setHovered(std::optional<QString> hovered)
{
    // An unchanged value returns early, so no repaint happens.
    if (hovered == hovered_)
        return;
    // The style reads hovered at paint time, so both the old and new entries repaint. For example,
    // moving from entry A to entry B redraws A plain and B with "_SELECTED".
    const std::optional<QString> before = std::exchange(hovered_, std::move(hovered));
    if (before)
        if (SpriteButton* button = entries_.value(*before))
            button->update();
    if (hovered_)
        if (SpriteButton* button = entries_.value(*hovered_))
            button->update();
}

void PlaylistMenusView::run(SkinKit::PlaylistLayout::MenuAction action)
{
    using Action = SkinKit::PlaylistLayout::MenuAction;
    PlaylistModel& playlist = model_.playlist();
    switch (action) {
    case Action::addFile: model_.openFiles(false); break;
    case Action::addDirectory: model_.openFolder(); break;
    case Action::addURL: addURL(); break;
    case Action::removeSelected: playlist.removeSelected(); break;
    case Action::crop: playlist.crop(); break;
    case Action::removeAll:
    // Two actions share one branch, so both empty the playlist.
    case Action::newList: playlist.removeAll(); break;
    case Action::removeMisc: break;
    case Action::saveList: model_.saveQueue(); break;
    case Action::loadList: model_.loadList(); break;
    case Action::invertSelection: playlist.invertSelection(); break;
    case Action::selectNone: playlist.selectNone(); break;
    case Action::selectAll: playlist.selectAll(); break;
    case Action::sortList: PlaylistContextMenus::sort(playlist); break;
    case Action::fileInfo:
        // When fileInfoTrack() gives none, nothing is shown, but the menu still closes below.
        if (const std::optional<AudioCore::Track> track = playlist.fileInfoTrack())
            model_.showFileInfo(*track);
        break;
    case Action::miscOptions: {
        // The callback captures the model pointer, not the view.
        PlayerModel* model = &model_;
        PlaylistContextMenus::miscOptions([model] { model->generateHTMLPlaylist(); });
        break;
    }
    }
    // This runs after every action, removeMisc included. Clearing the hover means a reopened menu
    // starts with no entry highlighted.
    setHovered(std::nullopt);
    playlist.setOpenMenu(std::nullopt);
}

void PlaylistMenusView::addURL()
{
    const std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library = model_.library();
    // Without a library, or with no radio section, nothing happens, and run() still closes the
    // menu.
    if (!library || !library->sections().contains(LibraryBrowser::LibrarySection::radio))
        return;
    library->setSection(LibraryBrowser::LibrarySection::radio);
    library->setAddingRadio(true);
    // openWindow is optional; when it is empty, the library's section and adding flag are still
    // set, but no window is opened.
    if (environment_.openWindow)
        environment_.openWindow(QStringLiteral("library"));
}

} // namespace Tavlen
