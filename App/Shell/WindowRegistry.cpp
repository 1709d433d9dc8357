/*
 * Keeps the application's top-level windows in a hash by identifier, held through QPointer so that
 * a deleted window reads as null. open() makes "library" and "skins" from the scene table through
 * make(), and openSettings() makes the settings window. All three paths end in present(). Each new
 * window is built, registered and signalled through windowCreated before present() shows it. The
 * registry deletes the parentless windows it still holds when it is destroyed.
 */
#include "WindowRegistry.h"

#include "System/AppLog.h"
#include "AppMenus.h"
#include "Settings/SettingsTab.h"
#include "Widgets/WindowClosingKeys.h"
#include "Widgets/WindowContentScroll.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>

namespace Tavlen {

namespace {

// A row of the table; the size is an initial resize, not a fixed size.
struct RegistrySceneSpec {
    const char* id;
    const char* title;
    int width;
    int height;
};

// The only identifiers make() can build.
constexpr RegistrySceneSpec registryScenes[] = {
    {"library", "Library", 960, 600},
    {"skins", "Skins", 920, 640},
};

} // namespace

WindowRegistry::WindowRegistry(QObject* parent) : QObject(parent) {}

WindowRegistry::~WindowRegistry()
{
    // The windows have no parent, so nothing else deletes them; an entry already deleted elsewhere
    // reads as null, and deleting null does nothing.
    for (const QPointer<QWidget>& window : std::as_const(windows_))
        delete window.data();
}

QWidget* WindowRegistry::window(const QString& id) const
{
    // An unknown identifier gives a default QPointer, so the answer is null.
    return windows_.value(id).data();
}

QWidget* WindowRegistry::open(const QString& id)
{
    QWidget* existing = window(id);
    // "settings" is excluded here, so open() only presents a settings window that openSettings()
    // already made and never builds one itself.
    if (!existing && id != QStringLiteral("settings"))
        existing = make(id);
    if (!existing) {
        // An unknown identifier, or "settings" before its first opening, is logged, and nothing is
        // shown.
        qCInfo(lcApp).noquote() << QStringLiteral("no window \"%1\"").arg(id);
        return nullptr;
    }
    present(*existing);
    return existing;
}

QWidget* WindowRegistry::openSettings()
{
    QWidget* settings = window(QStringLiteral("settings"));
    if (!settings) {
        // The window; the settings factory gives its view.
        settings = new QWidget;
        settings->setObjectName(QStringLiteral("settings"));
        settings->setWindowTitle(SettingsTabs::windowTitle());
        settings->setAttribute(Qt::WA_DeleteOnClose, false);
        WindowClosingKeys::install(*settings);
        if (menus_)
            menus_->addActionsTo(*settings);
        // Registered before the factory runs, so window("settings") already answers from inside
        // the factory.
        windows_.insert(QStringLiteral("settings"), settings);
        // Settings window: its own view when the application gives one.
        if (makeSettingsView_) {
            auto* layout = new QVBoxLayout(settings);
            layout->setContentsMargins(0, 0, 0, 0);
            // A null view leaves the layout empty.
            if (QWidget* content = makeSettingsView_(settings))
                layout->addWidget(content);
        }
        // Emitted after the view is in place, so the receiver sees the window with its content and
        // real size hints.
        Q_EMIT windowCreated(*settings);
    }
    present(*settings);
    return settings;
}

QWidget* WindowRegistry::make(const QString& id)
{
    for (const RegistrySceneSpec& scene : registryScenes) {
        if (id != QLatin1String(scene.id))
            continue;
        auto* window = new QMainWindow;
        window->setObjectName(id);
        window->setWindowTitle(QString::fromLatin1(scene.title));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // A resize, so the user can still change the size; the placer may shrink it to fit the
        // screen.
        window->resize(scene.width, scene.height);
        WindowClosingKeys::install(*window);
        // Placeholder until the window's own view lands.
        QWidget* content = nullptr;
        // Library window: its own view when the application gives one.
        if (id == QLatin1String("library") && makeLibraryView_)
            content = makeLibraryView_(window);
        // Skins window: its own view when the application gives one.
        if (id == QLatin1String("skins") && makeSkinsView_)
            content = makeSkinsView_(window);
        // Scrolled where the screen is too small for the content's minimum size.
        window->setCentralWidget(new WindowContentScroll(content ? content : new QWidget, window));
        if (menus_) {
            // The menu bar comes with the QMainWindow, and the actions are added to the window so
            // that their shortcuts work in it.
            window->setMenuBar(menus_->makeMenuBar(window));
            menus_->addActionsTo(*window);
        }
        windows_.insert(id, window);
        // The signal fires before present() shows the window, so a placer can install its filter
        // ahead of the first Show event.
        Q_EMIT windowCreated(*window);
        return window;
    }
    return nullptr;
}

void WindowRegistry::present(QWidget& window)
{
    // The window is shown first, so it is visible when it is raised and activated.
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace Tavlen
