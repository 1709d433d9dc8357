/*
 * Builds the Music Assistant tab from four build steps run in layout order, then keeps every
 * widget in step with the settings model, the selection controller, the Sendspin controller and
 * the defaults. The model signals reach four refresh paths: redraw rewrites texts, visibility and
 * enabling from current values; redrawSelection moves the list highlight to the model's selected
 * ID; rebuildProposals and rebuildNetworks recreate row widgets. The flag selectingRow_ stops a
 * highlight set by redrawSelection from being written back as a user choice. The flags shown_ and
 * appeared_ pair appeared() with disappeared() across show, hide and destruction.
 */
#include "Settings/MusicAssistantSettingsView.h"

#include "Widgets/LibraryStyle.h"
#include "Widgets/ProgressView.h"
#include "Widgets/SymbolIcon.h"
#include "Controllers/SendspinController.h"
#include "Settings/AddressProposalRow.h"
#include "Settings/DiscoveredServersSection.h"
#include "Settings/ServerListModel.h"
#include "Settings/ServerRowDelegate.h"
#include "Settings/SettingsRules.h"
#include "Settings/SettingsSection.h"

#include "LibraryBrowser/QuitStop.h"
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryModel.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"
#include "Support/Defaults.h"
#include "Support/PlatformWords.h"

#include <QCheckBox>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tavlen {

namespace {

using MusicAssistantKit::MusicAssistantSettingsModel;
using MusicAssistantKit::MusicAssistantSettingsStatus;

// "Check Now": the selection resolves now; the result is not used.
QCoro::Task<void> musicAssistantTabCheckNow(QPointer<MusicAssistantKit::MusicAssistantSelectionController> selection)
{
    // The task keeps only a guarded pointer, so a controller already gone at call time ends it
    // here without a call.
    if (!selection)
        co_return;
    // Awaiting keeps the task alive until the resolution ends; isResolvingChanged, not this task,
    // drives the spinner and the enabled state of "Check Now".
    auto resolving = selection->resolveNow();
    co_await std::move(resolving);
}

// "Use Current Network": one task per press.
QCoro::Task<void> musicAssistantTabUseCurrentNetwork(QPointer<MusicAssistantSettingsModel> model)
{
    // Same guard as "Check Now": a destroyed model turns the press into nothing.
    if (!model)
        co_return;
    auto using_ = model->useCurrentNetwork();
    co_await std::move(using_);
}

// The button shows only its icon, but the title is still set as text, tooltip and accessible name
// so it stays readable by assistive tools; the "symbol" property records which symbol name the
// icon was resolved to.
QToolButton* musicAssistantTabIconButton(const QString& title, const QString& symbol, const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(SymbolIcon::icon(symbol));
    button->setProperty("symbol", SymbolIcon::resolvedName(symbol));
    button->setToolTip(title);
    button->setAccessibleName(title);
    button->setText(title);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

// Only a differing value is written, so redraw can call this on every change without touching a
// field whose text already matches.
void musicAssistantTabSetField(QLineEdit& field, const QString& text)
{
    if (field.text() != text)
        field.setText(text);
}

} // namespace

MusicAssistantSettingsView::MusicAssistantSettingsView(MusicAssistantSettingsModel& model,
                                                       MusicAssistantKit::MusicAssistantSelectionController* selection,
                                                       MusicAssistantKit::MusicAssistantDiscoveryModel* discovery,
                                                       SendspinController& sendspin, Support::Defaults& defaults,
                                                       QWidget* parent)
    : QWidget(parent), model_(model), selection_(selection), discovery_(discovery), sendspin_(sendspin),
      defaults_(defaults)
{
    // Every build step adds to layout(), so this layout must exist before them.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Order of the calls is the order on screen: Servers, its reason row, the discovered servers
    // (only when a discovery model was given), This Mac, Selected Server, Wi-Fi Networks, then a
    // stretch that keeps them at the top.
    buildServers();
    if (discovery_)
        layout->addWidget(new DiscoveredServersSection(*discovery_, model_, this));
    buildThisMac();
    buildSelected();
    buildNetworks();
    layout->addStretch(1);

    // A changed server list or selection can change the selected server's networks, the list
    // highlight and every field, so all three refreshes run.
    connect(&model_, &MusicAssistantSettingsModel::serversChanged, this, [this] {
        rebuildNetworks();
        redrawSelection();
        redraw();
    });
    connect(&model_, &MusicAssistantSettingsModel::selectedIDChanged, this, [this] {
        rebuildNetworks();
        redrawSelection();
        redraw();
    });
    connect(&model_, &MusicAssistantSettingsModel::addressProposalsChanged, this,
            &MusicAssistantSettingsView::rebuildProposals);
    // redraw takes no arguments, so whatever these signals carry is dropped; each one just
    // triggers the full refresh.
    for (auto signal : {&MusicAssistantSettingsModel::addressTextChanged, &MusicAssistantSettingsModel::tokenTextChanged,
                        &MusicAssistantSettingsModel::statusChanged, &MusicAssistantSettingsModel::hasStoredTokenChanged,
                        &MusicAssistantSettingsModel::tokenStoreErrorChanged,
                        &MusicAssistantSettingsModel::locationMessageChanged})
        connect(&model_, signal, this, &MusicAssistantSettingsView::redraw);
    // The controller is connected only if present now; without it the reason row stays empty.
    if (selection_) {
        using Controller = MusicAssistantKit::MusicAssistantSelectionController;
        connect(selection_, &Controller::reasonTextChanged, this, &MusicAssistantSettingsView::redraw);
        connect(selection_, &Controller::isResolvingChanged, this, &MusicAssistantSettingsView::redraw);
    }
    connect(&sendspin_, &SendspinController::isEnabledChanged, this, &MusicAssistantSettingsView::redraw);
    connect(&sendspin_, &SendspinController::statusTextChanged, this, &MusicAssistantSettingsView::redraw);
    // Defaults reports every stored key; only the stop-on-quit key affects this tab, so other keys
    // cause no redraw.
    connect(&defaults_, &Support::Defaults::changed, this, [this](const QString& key) {
        if (key == LibraryBrowser::QuitStop::defaultsKey())
            redraw();
    });

    // The first pass after building: until a signal fires, this is what fills the fields, the
    // checkboxes and the network rows.
    rebuildProposals();
    rebuildNetworks();
    redrawSelection();
    redraw();
}

MusicAssistantSettingsView::~MusicAssistantSettingsView()
{
    // Destroying the view while it is appeared still calls disappeared() and stops discovery,
    // keeping the pairs balanced.
    leave();
}

void MusicAssistantSettingsView::buildServers()
{
    auto* section = new SettingsSection(tr("Servers"), this);
    layout()->addWidget(section);

    // The list model is parented to the view; idAt and rowOf translate between list rows and
    // server IDs.
    servers_ = new ServerListModel(model_, selection_, this);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("ma.servers"));
    list_->setAccessibleName(tr("Servers"));
    list_->setModel(servers_);
    list_->setItemDelegate(new ServerRowDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // DragDrop rather than InternalMove: the model takes only its own row type, and a drop that
    // does not come from a QDrag of this view (Qt 6.4 refuses those in InternalMove) still moves.
    list_->setDragDropMode(QAbstractItemView::DragDrop);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setDragDropOverwriteMode(false);
    list_->setDropIndicatorShown(true);
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    section->addRow(list_);
    // Only a user choice is written to the model: while redrawSelection sets the highlight,
    // selectingRow_ is true and this returns. Example: a click on row 2 calls
    // setSelectedID(idAt(2)); the resulting selectedIDChanged reaches redrawSelection, which finds
    // row 2 already alone in the selection and does nothing.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (selectingRow_)
            return;
        const QModelIndexList rows = list_->selectionModel()->selectedRows();
        // An emptied selection leaves the model's selected server unchanged.
        if (rows.isEmpty())
            return;
        model_.setSelectedID(servers_->idAt(rows.first().row()));
    });
    // A reset drops the view's selection and can change the row count, so the height is fitted
    // again and the model's selection put back.
    connect(servers_, &QAbstractItemModel::modelReset, this, [this] {
        fitList();
        redrawSelection();
    });

    auto* add = musicAssistantTabIconButton(tr("Add Server"), QStringLiteral("plus"), QStringLiteral("ma.add"));
    connect(add, &QToolButton::clicked, this, [this] { model_.addServer(); });
    remove_ = musicAssistantTabIconButton(tr("Remove Server"), QStringLiteral("minus"), QStringLiteral("ma.remove"));
    // Removal uses the model's selected ID, not the list highlight; with none selected the press
    // does nothing.
    connect(remove_, &QToolButton::clicked, this, [this] {
        if (const std::optional<QUuid> id = model_.selectedID())
            model_.removeServer(*id);
    });
    section->addRow(SettingsSection::hbox({add, remove_, nullptr}));

    proposals_ = new QWidget;
    auto* proposalsLayout = new QVBoxLayout(proposals_);
    proposalsLayout->setContentsMargins(0, 0, 0, 0);
    section->addRow(proposals_);

    section->setFooter(tr("Tavlen picks a server automatically: servers tied to the current Wi-Fi network first, then "
                          "the list from the top. Tailscale servers are tried like any other."));
    reason_ = SettingsSection::label(QString(), nullptr, true);
    reason_->setObjectName(QStringLiteral("ma.reason"));
    LibraryStyle::makeSecondaryCaption(*reason_);
    resolving_ = new ProgressView(ProgressView::Size::small);
    resolving_->setObjectName(QStringLiteral("maResolvingIndicator"));
    resolving_->setFixedSize(12, 12);
    checkNow_ = new QPushButton(tr("Check Now"));
    checkNow_->setObjectName(QStringLiteral("ma.checkNow"));
    connect(checkNow_, &QPushButton::clicked, this, [this] {
        [[maybe_unused]] QCoro::Task<void> task = musicAssistantTabCheckNow(selection_);
    });
    // The reason row goes into the tab's layout rather than into the section, so it sits below the
    // Servers section and its footer.
    layout()->addWidget(SettingsSection::hbox({reason_, resolving_, nullptr, checkNow_}, this));
    // The list may already hold rows before any reset, so its height is fitted once here.
    fitList();
}

void MusicAssistantSettingsView::buildThisMac()
{
    auto* section = new SettingsSection(Support::PlatformWords::apply(tr("This Mac")), this);
    layout()->addWidget(section);
    sendspinEnabled_ = new QCheckBox(Support::PlatformWords::apply(tr("Play Music Assistant on this Mac")));
    sendspinEnabled_->setObjectName(QStringLiteral("ma.sendspin.enabled"));
    // clicked fires only on user action, not on the setChecked calls in redraw, so redraw's sync
    // never loops back here; if the controller does not take the value, redraw sets the box back
    // to the controller's state.
    connect(sendspinEnabled_, &QCheckBox::clicked, this, [this](bool on) {
        sendspin_.setEnabled(on);
        redraw();
    });
    section->addRow(sendspinEnabled_);
    sendspinStatus_ = SettingsSection::label(QString(), nullptr, true);
    sendspinStatus_->setObjectName(QStringLiteral("ma.sendspin.status"));
    LibraryStyle::makeSecondaryCaption(*sendspinStatus_);
    section->addRow(sendspinStatus_);
    stopOnQuit_ = new QCheckBox(tr("Stop playback when Tavlen quits"));
    stopOnQuit_->setObjectName(QStringLiteral("ma.stopOnQuit"));
    connect(stopOnQuit_, &QCheckBox::clicked, this, [this](bool on) {
        // The setting is stored under the QuitStop key; redraw then reads it back through
        // QuitStop::isEnabled.
        defaults_.set(LibraryBrowser::QuitStop::defaultsKey(), on);
        redraw();
    });
    section->addRow(stopOnQuit_);
    section->setFooter(Support::PlatformWords::apply(
        tr("Music Assistant streams to Tavlen over Sendspin. Group This Mac with other speakers in Music Assistant. "
           "Speakers keep playing after quit when Stop playback is off.")));
}

void MusicAssistantSettingsView::buildSelected()
{
    selectedSection_ = new SettingsSection(tr("Selected Server"), this);
    layout()->addWidget(selectedSection_);

    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("ma.name"));
    name_->setAccessibleName(tr("Name"));
    // textEdited fires only for typing, so redraw writing the model's name into the field does not
    // send it to the model again.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setName(text); });
    selectedSection_->addRow(SettingsSection::hbox({SettingsSection::label(tr("Name")), name_}));

    address_ = new QLineEdit;
    address_->setObjectName(QStringLiteral("ma.address"));
    address_->setAccessibleName(tr("Address"));
    address_->setPlaceholderText(SettingsRules::addressPlaceholder());
    address_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhUrlCharactersOnly);
    connect(address_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setAddressText(text); });
    // Return, and leaving the field: the row shows the address as soon as the typing is done.
    connect(address_, &QLineEdit::editingFinished, this, [this] { model_.commitAddress(); });
    selectedSection_->addRow(SettingsSection::hbox({SettingsSection::label(tr("Address")), address_}));
    addressHint_ = SettingsSection::label(QString(), nullptr, true);
    addressHint_->setObjectName(QStringLiteral("maAddressHint"));
    addressHint_->setFont(LibraryStyle::caption());
    selectedSection_->addRow(addressHint_);

    token_ = new QLineEdit;
    token_->setObjectName(QStringLiteral("ma.token"));
    token_->setAccessibleName(tr("Token"));
    // Password echo hides the typed token.
    token_->setEchoMode(QLineEdit::Password);
    connect(token_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setTokenText(text); });
    // Typing only keeps the draft in the model; Return submits it.
    connect(token_, &QLineEdit::returnPressed, this, [this] { model_.submitToken(); });
    removeToken_ = new QPushButton(tr("Remove Token"));
    removeToken_->setObjectName(QStringLiteral("ma.removeToken"));
    connect(removeToken_, &QPushButton::clicked, this, [this] { model_.removeToken(); });
    selectedSection_->addRow(SettingsSection::hbox({SettingsSection::label(tr("Token")), token_, removeToken_}));
    keychainError_ = SettingsSection::label(QString(), nullptr, true);
    keychainError_->setObjectName(QStringLiteral("maKeychainError"));
    keychainError_->setFont(LibraryStyle::caption());
    // The keychain error is always drawn red; redraw shows it only while the model reports an
    // error.
    SettingsSection::setRed(*keychainError_, true);
    selectedSection_->addRow(keychainError_);

    test_ = new QPushButton(tr("Test Connection"));
    test_->setObjectName(QStringLiteral("ma.test"));
    connect(test_, &QPushButton::clicked, this, [this] { model_.testConnection(); });
    testing_ = new ProgressView(ProgressView::Size::small);
    testing_->setObjectName(QStringLiteral("maTestingIndicator"));
    cancelTest_ = new QPushButton(tr("Cancel"));
    cancelTest_->setObjectName(QStringLiteral("maCancelTest"));
    connect(cancelTest_, &QPushButton::clicked, this, [this] { model_.cancelTest(); });
    selectedSection_->addRow(SettingsSection::hbox({test_, testing_, cancelTest_, nullptr}));

    statusBlock_ = new QWidget;
    auto* block = new QVBoxLayout(statusBlock_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(6);
    // Status text, mismatch note and Replace are children of statusBlock_, so hiding the block
    // hides all three.
    status_ = SettingsSection::label(QString(), statusBlock_, true);
    status_->setObjectName(QStringLiteral("ma.status"));
    status_->setFont(LibraryStyle::caption());
    mismatchNote_ = SettingsSection::label(
        tr("Replacing forgets this server's token. Enter the token of the server that answers now."), statusBlock_, true);
    mismatchNote_->setObjectName(QStringLiteral("maMismatchNote"));
    LibraryStyle::makeSecondaryCaption(*mismatchNote_);
    replace_ = new QPushButton(tr("Replace With This Server\u2026"), statusBlock_);
    replace_->setObjectName(QStringLiteral("ma.replace"));
    // Replace is visible only when the test failed with a server mismatch, see redraw.
    connect(replace_, &QPushButton::clicked, this, [this] { model_.replaceIdentity(); });
    block->addWidget(status_);
    block->addWidget(mismatchNote_);
    block->addWidget(replace_, 0, Qt::AlignLeft);
    selectedSection_->addRow(statusBlock_);

    identity_ = SettingsSection::label(QString(), nullptr, true);
    identity_->setObjectName(QStringLiteral("maIdentity"));
    LibraryStyle::makeSecondaryCaption(*identity_);
    selectedSection_->addRow(identity_);
}

void MusicAssistantSettingsView::buildNetworks()
{
    networksSection_ = new SettingsSection(tr("Wi-Fi Networks"), this);
    layout()->addWidget(networksSection_);
    networkRows_ = new QWidget;
    auto* rows = new QVBoxLayout(networkRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    networksSection_->addRow(networkRows_);

    networkDraft_ = new QLineEdit;
    networkDraft_->setObjectName(QStringLiteral("ma.networkName"));
    networkDraft_->setPlaceholderText(tr("Network name"));
    networkDraft_->setAccessibleName(tr("Network name"));
    networkDraft_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // textChanged, unlike textEdited, also fires on clear(), so clearing after an add redraws and
    // re-evaluates Add.
    connect(networkDraft_, &QLineEdit::textChanged, this, &MusicAssistantSettingsView::redraw);
    // Return in the field and the Add button take the same path.
    connect(networkDraft_, &QLineEdit::returnPressed, this, &MusicAssistantSettingsView::addNetworkDraft);
    addNetwork_ = new QPushButton(tr("Add"));
    addNetwork_->setObjectName(QStringLiteral("maAddNetwork"));
    connect(addNetwork_, &QPushButton::clicked, this, &MusicAssistantSettingsView::addNetworkDraft);
    auto* useCurrent = new QPushButton(tr("Use Current Network"));
    useCurrent->setObjectName(QStringLiteral("ma.useCurrentNetwork"));
    connect(useCurrent, &QPushButton::clicked, this, [this] {
        // The task gets a guarded pointer to the model, so a destroyed model makes it return at
        // its first check.
        [[maybe_unused]] QCoro::Task<void> task =
            musicAssistantTabUseCurrentNetwork(QPointer<MusicAssistantSettingsModel>(&model_));
    });
    networksSection_->addRow(SettingsSection::hbox({networkDraft_, addNetwork_, useCurrent}));
    wifiHint_ = SettingsSection::label(QString(), nullptr, true);
    wifiHint_->setObjectName(QStringLiteral("maWiFiHint"));
    LibraryStyle::makeSecondaryCaption(*wifiHint_);
    networksSection_->addRow(wifiHint_);
    networksSection_->setFooter(tr("On these networks this server is tried first."));
}

void MusicAssistantSettingsView::addNetworkDraft()
{
    // The draft goes as typed; the model judges it.
    const QString draft = networkDraft_->text();
    // The field is cleared whether or not the model keeps the name; clearing fires textChanged,
    // which redraws.
    model_.addNetwork(draft);
    networkDraft_->clear();
}

// Fits the list to its rows: the sum of each row's size hint plus the frame on top and bottom, at
// least 84 pixels. Example: three rows of 28 with a 1-pixel frame give 84 + 2 = 86; one such row
// gives 30, raised to 84.
void MusicAssistantSettingsView::fitList()
{
    int rows = 0;
    for (int row = 0; row < servers_->rowCount(); ++row)
        rows += list_->sizeHintForRow(row);
    list_->setFixedHeight(std::max(84, rows + 2 * list_->frameWidth()));
}

// Puts the highlight on the model's selected server, or clears it when none is selected or its ID
// has no row (row -1).
void MusicAssistantSettingsView::redrawSelection()
{
    const std::optional<QUuid> id = model_.selectedID();
    const int row = id ? servers_->rowOf(*id) : -1;
    QItemSelectionModel* selection = list_->selectionModel();
    const QModelIndexList current = selection->selectedRows();
    // Already exactly that row selected: nothing is set, so no selectionChanged is emitted.
    // Example: selected row 1 with the view holding only row 1 returns here; with row 0 selected,
    // ClearAndSelect moves it to row 1.
    if (row >= 0 && (current.size() == 1 && current.first().row() == row))
        return;
    // Set around the change so the selectionChanged handler ignores it instead of writing the same
    // ID back.
    selectingRow_ = true;
    if (row >= 0)
        selection->setCurrentIndex(servers_->index(row), QItemSelectionModel::ClearAndSelect);
    else
        selection->clearSelection();
    selectingRow_ = false;
}

// Recomputes every text, visibility and enabled state from the models on each call, so any signal
// can call it; setters that touch field text or checkbox state compare first.
void MusicAssistantSettingsView::redraw()
{
    // Servers
    remove_->setEnabled(model_.selectedID().has_value());
    // SettingsRules combines the controller's reason with the model's status; without a controller
    // the line is empty.
    const QString reason = selection_ ? SettingsRules::reasonText(selection_->reasonText(), model_.status()) : QString();
    SettingsSection::setText(*reason_, reason);
    const bool resolving = selection_ && selection_->isResolving();
    resolving_->setVisible(resolving);
    // "Check Now" needs a controller and is disabled while a resolution is running.
    checkNow_->setEnabled(selection_ && !resolving);

    // This Mac
    if (sendspinEnabled_->isChecked() != sendspin_.isEnabled())
        sendspinEnabled_->setChecked(sendspin_.isEnabled());
    SettingsSection::setText(*sendspinStatus_, sendspin_.statusText());
    const bool stops = LibraryBrowser::QuitStop::isEnabled(defaults_);
    if (stopOnQuit_->isChecked() != stops)
        stopOnQuit_->setChecked(stops);

    // Selected Server
    const std::optional<MusicAssistantKit::MusicAssistantServerConfiguration> selected = model_.selected();
    // Without a selected server both sections hide; the fields below are still filled with
    // whatever the model returns.
    selectedSection_->setVisible(selected.has_value());
    networksSection_->setVisible(selected.has_value());
    musicAssistantTabSetField(*name_, model_.name());
    musicAssistantTabSetField(*address_, model_.addressText());
    // An address problem shows its message in red; otherwise the help text shows in the secondary
    // style, so each redraw switches the style with the text.
    if (const auto problem = model_.addressProblem()) {
        SettingsSection::setText(*addressHint_, MusicAssistantKit::MusicAssistantAddressInput::message(*problem));
        SettingsSection::setRed(*addressHint_, true);
    } else {
        SettingsSection::setText(*addressHint_, SettingsRules::addressHelpText());
        SettingsSection::setSecondary(*addressHint_, true);
    }
    musicAssistantTabSetField(*token_, model_.tokenText());
    // Three states: unknown (no value), no stored token, stored token. The prompt depends on all
    // three; Remove Token is enabled only for a known stored token, since an empty optional does
    // not compare equal to true.
    const std::optional<bool> stored = model_.selectedHasStoredToken();
    const QString prompt = SettingsRules::tokenPrompt(stored);
    if (token_->placeholderText() != prompt)
        token_->setPlaceholderText(prompt);
    removeToken_->setEnabled(stored == true);
    const std::optional<QString>& keychainError = model_.tokenStoreError();
    SettingsSection::setText(*keychainError_, keychainError.value_or(QString()));
    keychainError_->setVisible(keychainError.has_value());

    const MusicAssistantSettingsStatus status = model_.selectedStatus();
    // While a test runs, its spinner and Cancel show; canTest decides the Test button on its own.
    const bool testing = status.kind() == MusicAssistantSettingsStatus::Kind::testing;
    const bool failed = status.kind() == MusicAssistantSettingsStatus::Kind::failed;
    test_->setEnabled(model_.canTest());
    testing_->setVisible(testing);
    cancelTest_->setVisible(testing);
    const std::optional<QString> message = model_.statusMessage();
    // No status message hides the whole block, mismatch note and Replace included.
    statusBlock_->setVisible(message.has_value());
    SettingsSection::setText(*status_, message.value_or(QString()));
    if (failed)
        SettingsSection::setRed(*status_, true);
    else
        SettingsSection::setSecondary(*status_, true);
    // A mismatch needs a failed status that carries a failure whose kind is serverMismatch; any
    // other failure shows only the red message.
    const bool mismatch = failed && status.failure()
        && status.failure()->kind() == MusicAssistantKit::MusicAssistantConnectionFailure::Kind::serverMismatch;
    mismatchNote_->setVisible(mismatch);
    replace_->setVisible(mismatch);
    SettingsSection::setText(*identity_, SettingsRules::identityText(status, selected));

    // Wi-Fi Networks
    addNetwork_->setEnabled(SettingsRules::canAddNetwork(networkDraft_->text()));
    const std::optional<MusicAssistantKit::MusicAssistantLocationMessage>& location = model_.locationMessage();
    // The Wi-Fi hint shows only while the model has a location message.
    SettingsSection::setText(*wifiHint_, location ? location->text() : QString());
    wifiHint_->setVisible(location.has_value());
}

void MusicAssistantSettingsView::rebuildProposals()
{
    // Old rows are hidden and unparented at once, so the layout and the next findChildren no
    // longer count them, and are deleted later from the event loop.
    for (QWidget* old : proposals_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    for (const auto& proposal : model_.addressProposals())
        proposals_->layout()->addWidget(new AddressProposalRow(model_, proposal, proposals_));
    // With no proposals the empty container is hidden.
    proposals_->setVisible(!model_.addressProposals().isEmpty());
}

void MusicAssistantSettingsView::rebuildNetworks()
{
    const QStringList networks = model_.networks();
    // Same names with rows present: the existing rows and their buttons are kept, since
    // serversChanged and selectedIDChanged call this even when the networks stay the same.
    // Example: {"Home"} shown as one row and still {"Home"} returns here.
    if (networks == shownNetworks_ && !networkRows_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
        return;
    shownNetworks_ = networks;
    for (QWidget* old : networkRows_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    for (const QString& network : networks) {
        auto* remove = musicAssistantTabIconButton(tr("Remove"), QStringLiteral("minus.circle"),
                                                   QStringLiteral("maRemoveNetwork"));
        remove->setAutoRaise(true);
        // Each row's button captures its network name by value and removes by that name.
        connect(remove, &QToolButton::clicked, this, [this, network] { model_.removeNetwork(network); });
        auto* row = SettingsSection::hbox({SettingsSection::label(network), nullptr, remove}, networkRows_);
        row->setObjectName(QStringLiteral("maNetworkRow"));
        networkRows_->layout()->addWidget(row);
    }
}

// Only shows caused by the application count; a spontaneous show from the window system, such as
// restoring a minimized window, leaves the pairing alone.
void MusicAssistantSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    shown_ = true;
    // Deferred one turn of the event loop: a hide before then runs leave, which resets shown_, and
    // the queued call returns. appeared_ blocks a second appeared() while the first is unpaired,
    // and the context object drops the call if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!shown_ || appeared_ || !isVisible())
            return;
        appeared_ = true;
        model_.appeared();
        if (discovery_)
            discovery_->start();
    });
}

// A spontaneous hide, such as minimizing, keeps the tab appeared; switching tabs or closing the
// window is not spontaneous and leaves.
void MusicAssistantSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        leave();
}

// shown_ is reset first so an appear still queued from showEvent is cancelled; the model and
// discovery are told only if appeared() had actually run.
void MusicAssistantSettingsView::leave()
{
    shown_ = false;
    if (!appeared_)
        return;
    appeared_ = false;
    model_.disappeared();
    if (discovery_)
        discovery_->stop();
}

} // namespace Tavlen
