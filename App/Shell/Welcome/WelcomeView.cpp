/*
 * Lays out the welcome sections once in the constructor, then keeps them current only through
 * refresh, which re-reads every shown value from the models and from the cached verified-server
 * flag. The constructor connects the change signals of each model that is present to refresh. It
 * also listens for defaults changes to the server list. Showing the view re-reads the server flag,
 * tells the folder settings the view appeared and, once per view when asked, opens the Skins
 * window on the museum. The music folder choice runs as a coroutine that checks for the view's
 * deletion.
 */
#include "WelcomeView.h"

#include "PlayerModel/PlayerModel.h"
#include "Controllers/SkinLibraryModel.h"
#include "Shell/WindowRegistry.h"
#include "Widgets/PlainMarkup.h"

#include "FolderBackendKit/FolderSettingsModel.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "Support/Defaults.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace Tavlen {

namespace {

// A path on one line, elided in the middle, selectable; the whole path is its tool tip.
class WelcomePathLabel final : public QLabel {
public:
    // The Ignored horizontal policy and minimum width of 1 let the layout shrink the label below
    // its text, so a long path elides instead of widening the fixed-width window.
    explicit WelcomePathLabel(QWidget* parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    void setPath(const QString& path)
    {
        path_ = path;
        // The tool tip goes through PlainMarkup because tool tips are read as rich text when they
        // look like it; the label text itself is plain.
        setToolTip(PlainMarkup::from(path));
        elide();
    }
    const QString& path() const { return path_; }

protected:
    // Re-elides on every resize because the shown text depends on the current width.
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // The width is clamped to at least 1 pixel, so a label not yet laid out still passes a
    // positive width.
    void elide() { setText(fontMetrics().elidedText(path_, Qt::ElideMiddle, std::max(width(), 1))); }

    QString path_;
};

// secondary draws the text in the placeholder colour. caption also scales the font to 85%, so a 10
// pt font becomes 8.5 pt. Word wrap is always on.
QLabel* welcomePlainLabel(const QString& text, QWidget* parent, bool secondary, bool caption = false)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        label->setPalette(palette);
    }
    if (caption) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        label->setFont(font);
    }
    return label;
}

void welcomeSetColour(QLabel& label, bool red)
{
    // Starts from the parent's palette, so a label recoloured before takes the parent's colours
    // again. When red is false, the text gets the placeholder colour, not the normal text colour.
    QPalette palette = label.parentWidget() ? label.parentWidget()->palette() : label.palette();
    palette.setColor(QPalette::WindowText, red ? QColor(Qt::red) : palette.color(QPalette::PlaceholderText));
    label.setPalette(palette);
}

// The only defaults key the view reacts to; changes to any other key are ignored.
const QString welcomeServersKey = QStringLiteral("MusicAssistantServers");

} // namespace

WelcomeView::WelcomeView(bool openMuseumOnAppear, std::function<void()> onContinue, PlayerModel& player,
                         WelcomeModels models, WindowRegistry& registry, Support::Defaults& defaults,
                         QWidget* parent)
    : QWidget(parent), openMuseumOnAppear_(openMuseumOnAppear), onContinue_(std::move(onContinue)),
      player_(player), models_(std::move(models)), registry_(registry), defaults_(defaults)
{
    setObjectName(QStringLiteral("welcome.view"));
    // The window width is fixed, so the path labels are what give way when a path is long.
    setFixedWidth(width);
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(0);

    // Skins
    auto* skins = new QGroupBox(QStringLiteral("Skins"), this);
    auto* skinsForm = new QFormLayout(skins);
    skinsFolder_ = new WelcomePathLabel(skins);
    skinsFolder_->setObjectName(QStringLiteral("welcome.skins.folder"));
    skinsForm->addRow(QStringLiteral("Folder"), skinsFolder_);
    // Starts empty; the refresh at the end of the constructor fills it.
    skinsCounts_ = welcomePlainLabel({}, skins, true);
    skinsCounts_->setObjectName(QStringLiteral("welcome.skins.counts"));
    skinsForm->addRow(skinsCounts_);
    skinsError_ = welcomePlainLabel({}, skins, false);
    skinsError_->setObjectName(QStringLiteral("welcome.skins.error"));
    welcomeSetColour(*skinsError_, true);
    skinsForm->addRow(skinsError_);
    auto* skinsButtons = new QHBoxLayout;
    QPushButton* museum = button(QStringLiteral("Browse the Skin Museum…"), QStringLiteral("welcome.skins.museum"));
    QPushButton* chooseSkins = button(QStringLiteral("Choose Folder…"), QStringLiteral("welcome.skins.choose"));
    QPushButton* openSkin = button(QStringLiteral("Open Skin…"), QStringLiteral("welcome.skins.open"));
    skinsButtons->addWidget(museum);
    skinsButtons->addWidget(chooseSkins);
    skinsButtons->addWidget(openSkin);
    skinsButtons->addStretch();
    skinsForm->addRow(skinsButtons);
    skinsForm->addRow(welcomePlainLabel(
        QStringLiteral("Download skins from the Winamp Skin Museum into this folder, or open a .wsz you already have."),
        skins, true, true));
    connect(museum, &QPushButton::clicked, this, &WelcomeView::browseMuseum);
    // Without a skin library the button stays enabled but does nothing.
    connect(chooseSkins, &QPushButton::clicked, this, [this] {
        if (models_.skinLibrary)
            models_.skinLibrary->chooseFolder();
    });
    connect(openSkin, &QPushButton::clicked, this, [this] { player_.openSkin(); });
    stack->addWidget(skins);

    // Music Folder
    auto* music = new QGroupBox(QStringLiteral("Music Folder"), this);
    auto* musicForm = new QFormLayout(music);
    musicFolder_ = new WelcomePathLabel(music);
    musicFolder_->setObjectName(QStringLiteral("welcome.music.folder"));
    musicForm->addRow(QStringLiteral("Folder"), musicFolder_);
    musicStatus_ = welcomePlainLabel({}, music, true);
    musicStatus_->setObjectName(QStringLiteral("welcome.music.status"));
    musicForm->addRow(musicStatus_);
    auto* musicButtons = new QHBoxLayout;
    QPushButton* chooseMusicButton =
        button(QStringLiteral("Choose Music Folder…"), QStringLiteral("welcome.music.choose"));
    openLibrary_ = button(QStringLiteral("Open Library"), QStringLiteral("welcome.music.openLibrary"));
    musicButtons->addWidget(chooseMusicButton);
    musicButtons->addWidget(openLibrary_);
    musicButtons->addStretch();
    musicForm->addRow(musicButtons);
    connect(chooseMusicButton, &QPushButton::clicked, this, &WelcomeView::chooseMusic);
    // Enabled only while the folder settings report a folder (see refresh).
    connect(openLibrary_, &QPushButton::clicked, this, [this] { registry_.open(QStringLiteral("library")); });
    stack->addWidget(music);

    // Music Assistant
    auto* musicAssistant = new QGroupBox(QStringLiteral("Music Assistant (optional)"), this);
    auto* musicAssistantForm = new QFormLayout(musicAssistant);
    musicAssistantStatus_ = welcomePlainLabel({}, musicAssistant, true);
    musicAssistantStatus_->setObjectName(QStringLiteral("welcome.ma.status"));
    musicAssistantForm->addRow(musicAssistantStatus_);
    QPushButton* setUp = button(QStringLiteral("Set Up Music Assistant…"), QStringLiteral("welcome.ma.setup"));
    auto* setUpRow = new QHBoxLayout;
    setUpRow->addWidget(setUp);
    setUpRow->addStretch();
    musicAssistantForm->addRow(setUpRow);
    connect(setUp, &QPushButton::clicked, this, &WelcomeView::setUpMusicAssistant);
    stack->addWidget(musicAssistant);

    auto* note = welcomePlainLabel(
        QStringLiteral("You can change all of this later in Settings. Help › Welcome to Tavlen… brings this window back."),
        this, true, true);
    note->setContentsMargins(12, 8, 12, 0);
    stack->addWidget(note);

    auto* continueRow = new QHBoxLayout;
    continueRow->setContentsMargins(12, 12, 12, 12);
    continueRow->addStretch();
    // The only default button: button() turns autoDefault off for every other button, so Return
    // presses Continue.
    continue_ = button(QStringLiteral("Continue"), QStringLiteral("welcome.continue"));
    continue_->setDefault(true);
    continue_->setAutoDefault(true);
    connect(continue_, &QPushButton::clicked, this, [this] {
        if (onContinue_)
            onContinue_();
    });
    continueRow->addWidget(continue_);
    stack->addLayout(continueRow);

    // Connected unconditionally, since defaults_ is a reference and always present.
    connect(&defaults_, &Support::Defaults::changed, this, [this](const QString& key) {
        if (key == welcomeServersKey)
            readVerifiedServer();
    });
    // A model's signals are connected only if that model is present; an absent model is shown only
    // by refresh's fallback texts.
    if (SkinLibraryModel* library = models_.skinLibrary) {
        for (auto signal : {&SkinLibraryModel::folderPathChanged, &SkinLibraryModel::countsChanged,
                            &SkinLibraryModel::errorMessageChanged})
            connect(library, signal, this, &WelcomeView::refresh);
    }
    if (FolderBackendKit::FolderSettingsModel* folder = models_.folderSettings) {
        for (auto signal : {&FolderBackendKit::FolderSettingsModel::folderURLChanged,
                            &FolderBackendKit::FolderSettingsModel::statusChanged})
            connect(folder, signal, this, &WelcomeView::refresh);
    }
    if (MusicAssistantKit::MusicAssistantSelectionController* selection = models_.selection)
        connect(selection, &MusicAssistantKit::MusicAssistantSelectionController::statusTextChanged, this,
                &WelcomeView::refresh);
    // First fill, before the view is shown. The verified-server flag is still false here, so the
    // server line reads "Not set up" until showEvent reads the flag.
    refresh();
}

WelcomeView::~WelcomeView() = default;

// The id becomes both the object name and the accessible name. autoDefault is off so that Return
// does not go to whichever button has focus.
QPushButton* WelcomeView::button(const QString& title, const QString& id)
{
    auto* button = new QPushButton(title, this);
    button->setObjectName(id);
    button->setAccessibleName(id);
    button->setAutoDefault(false);
    return button;
}

void WelcomeView::refresh()
{
    const SkinLibraryModel* library = models_.skinLibrary;
    const std::optional<QString> skinsPath = library ? library->folderPath() : std::nullopt;
    // The cast holds because the constructor always creates both folder labels as
    // WelcomePathLabel.
    static_cast<WelcomePathLabel*>(skinsFolder_)->setPath(skinsPath.value_or(QStringLiteral("No folder chosen")));
    // Without a library, the counts text comes from the same formatter given no counts.
    skinsCounts_->setText(library ? library->countsText() : SkinLibraryModel::countsText(std::nullopt, false));
    const std::optional<QString> skinsError = library ? library->errorMessage() : std::nullopt;
    skinsError_->setText(skinsError.value_or(QString()));
    // Hidden whenever the library has no error message.
    skinsError_->setVisible(skinsError.has_value());

    const FolderBackendKit::FolderSettingsModel* folder = models_.folderSettings;
    static_cast<WelcomePathLabel*>(musicFolder_)
        ->setPath(folder ? folder->pathText() : QStringLiteral("No folder chosen"));
    musicStatus_->setText(folder ? folder->statusText() : QStringLiteral("Not indexed"));
    // Red only when the folder model reports failure; otherwise the placeholder colour used by the
    // other secondary lines.
    welcomeSetColour(*musicStatus_, folder && folder->isFailed());
    openLibrary_->setEnabled(folder && folder->hasFolder());

    // Until a verified server is stored, the selection's status is not shown. Once one is, a
    // missing status text falls back to a generic connected line.
    if (!hasVerifiedServer_) {
        musicAssistantStatus_->setText(QStringLiteral("Not set up — Tavlen works with a music folder alone."));
    } else {
        const std::optional<QString> status = models_.selection ? models_.selection->statusText() : std::nullopt;
        musicAssistantStatus_->setText(status.value_or(QStringLiteral("Connected to a Music Assistant server.")));
    }
}

void WelcomeView::readVerifiedServer()
{
    // Read from the defaults each time and cached for refresh, which never reads the store itself.
    hasVerifiedServer_ = MusicAssistantKit::MusicAssistantServerStore::hasVerifiedServer(defaults_);
    refresh();
}

void WelcomeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Paired with disappeared in hideEvent.
    if (models_.folderSettings)
        models_.folderSettings->appeared();
    readVerifiedServer();
    // museumOpened_ limits this to the first showing, however often the view is hidden and shown
    // again.
    if (openMuseumOnAppear_ && !museumOpened_) {
        museumOpened_ = true;
        browseMuseum();
    }
}

void WelcomeView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (models_.folderSettings)
        models_.folderSettings->disappeared();
}

void WelcomeView::browseMuseum()
{
    // The source is set before the open call, so it is already pending when the registry opens the
    // "skins" window.
    player_.setPendingSkinsSource(SkinsSource::museum);
    registry_.open(QStringLiteral("skins"));
}

void WelcomeView::chooseMusic()
{
    // The task is started and dropped. QCoro tasks run eagerly up to their first suspension, so
    // the panel opens now and the rest runs when the panel closes.
    [[maybe_unused]] QCoro::Task<void> task = chooseMusicTask();
}

QCoro::Task<void> WelcomeView::chooseMusicTask()
{
    if (!models_.chooseMusicFolder || !models_.folderSettings)
        co_return;
    // Taken before the await, since the view may be deleted while the panel is open.
    const QPointer<WelcomeView> self(this);
    auto choosing = models_.chooseMusicFolder(models_.folderSettings->folderURL());
    const std::optional<QString> chosen = co_await std::move(choosing);
    // The panel stays open while the window goes on: the view or the model may have gone meanwhile.
    if (!self || !chosen || !models_.folderSettings)
        co_return;
    models_.folderSettings->choose(*chosen);
    // Without a verified server, choosing a folder also makes the folder the user's library
    // source; with one, the fallback's choice is left alone.
    if (!MusicAssistantKit::MusicAssistantServerStore::hasVerifiedServer(defaults_) && models_.fallback)
        models_.fallback->userSelected(QStringLiteral("folder"));
}

void WelcomeView::setUpMusicAssistant()
{
    // Written before opening, so the tab choice is already stored when Settings opens.
    defaults_.set(QStringLiteral("settingsSelectedTab"), QStringLiteral("musicAssistant"));
    registry_.openSettings();
}

} // namespace Tavlen
