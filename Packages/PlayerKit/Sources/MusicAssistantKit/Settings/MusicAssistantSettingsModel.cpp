// The settings model's server list, selection and drafts: construction, the observed fields,
// the derived members, adding, moving, reordering and removing servers, their Wi-Fi networks,
// the discovery's address proposals, and what follows every save of the list.
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"

#include "MusicAssistantKit/Discovery/WiFiNetworkProvider.h"
#include "MusicAssistantKit/Settings/KeychainQueue.h"
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsLog.h"

#include "Support/Logging.h"

#include <QDebug>

#include <algorithm>

namespace MusicAssistantKit {

namespace {

// Network names are compared as the same text in composed form, letter case kept.
bool settingsModelSameNetwork(const QString& a, const QString& b)
{
    // NFC makes an "é" stored as one code point match "e" plus a combining accent. Case is not
    // folded, so "Home" and "home" stay different networks.
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

MusicAssistantSettingsModel::MusicAssistantSettingsModel(MusicAssistantServerStore store,
                                                         MusicAssistantTokenStoreFactory tokenStore,
                                                         ConnectionTestRun test,
                                                         std::shared_ptr<MusicAssistantActiveServer> active,
                                                         WiFiNetworkProvider* wifi, KeychainQueue& keychain,
                                                         QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      tokenStore_(std::move(tokenStore)),
      test_(std::move(test)),
      active_(std::move(active)),
      wifi_(wifi),
      keychain_(keychain)
{
    // Marked resolved before this model has queued any keychain work.
    keychainApplied_.resolve();
}

MusicAssistantSettingsModel::~MusicAssistantSettingsModel()
{
    // An unfinished connection test is cancelled through its source when the model is destroyed.
    if (testTask_)
        testTask_->source->cancel();
}

MusicAssistantSettingsModel::ConnectionTestRun MusicAssistantSettingsModel::run(MusicAssistantConnectionTest test)
{
    // The lambda owns the test by move and forwards every argument to test.run. Since a lambda's
    // call operator is const by default, test.run must be callable on a const object.
    return [test = std::move(test)](QUrl url, std::optional<QString> knownServerID,
                                    std::optional<MusicAssistantToken> typedToken,
                                    MusicAssistantConnectionTest::LoadStored loadStored,
                                    Support::CancellationToken cancel) {
        return test.run(std::move(url), std::move(knownServerID), std::move(typedToken), std::move(loadStored),
                        std::move(cancel));
    };
}

// Observed fields ---------------------------------------------------------------------------------

void MusicAssistantSettingsModel::setServers(QList<MusicAssistantServerConfiguration> servers)
{
    // Each observed field is written through assign, together with its own change signal.
    assign(servers_, std::move(servers), &MusicAssistantSettingsModel::serversChanged);
}

void MusicAssistantSettingsModel::setSelection(std::optional<QUuid> id)
{
    assign(selection_, std::move(id), &MusicAssistantSettingsModel::selectedIDChanged);
}

void MusicAssistantSettingsModel::setAddressDraft(QString text)
{
    assign(addressDraft_, std::move(text), &MusicAssistantSettingsModel::addressTextChanged);
}

void MusicAssistantSettingsModel::setEnteredToken(QString text)
{
    assign(enteredToken_, std::move(text), &MusicAssistantSettingsModel::tokenTextChanged);
}

void MusicAssistantSettingsModel::setStatus(const QUuid& id, const MusicAssistantSettingsStatus& status)
{
    // The whole hash is copied, changed and assigned back; insert replaces any earlier status for
    // the same id.
    QHash<QUuid, MusicAssistantSettingsStatus> statuses = status_;
    statuses.insert(id, status);
    assign(status_, std::move(statuses), &MusicAssistantSettingsModel::statusChanged);
}

void MusicAssistantSettingsModel::setStoredToken(const QUuid& id, bool stored)
{
    QHash<QUuid, bool> flags = hasStoredToken_;
    flags.insert(id, stored);
    assign(hasStoredToken_, std::move(flags), &MusicAssistantSettingsModel::hasStoredTokenChanged);
}

void MusicAssistantSettingsModel::setTokenStoreError(std::optional<QString> text)
{
    assign(tokenStoreError_, std::move(text), &MusicAssistantSettingsModel::tokenStoreErrorChanged);
}

void MusicAssistantSettingsModel::setLocationMessage(std::optional<MusicAssistantLocationMessage> message)
{
    assign(locationMessage_, std::move(message), &MusicAssistantSettingsModel::locationMessageChanged);
}

void MusicAssistantSettingsModel::setAddressProposals(QList<MusicAssistantAddressProposal> proposals)
{
    assign(addressProposals_, std::move(proposals), &MusicAssistantSettingsModel::addressProposalsChanged);
}

// Derived members -------------------------------------------------------------------------------

std::optional<qsizetype> MusicAssistantSettingsModel::indexOf(const QUuid& id) const
{
    // Linear search in list order that returns the first matching id; a selection whose row has
    // been removed gives none.
    for (qsizetype index = 0; index < servers_.size(); ++index) {
        if (servers_.at(index).id == id)
            return index;
    }
    return std::nullopt;
}

std::optional<qsizetype> MusicAssistantSettingsModel::selectedIndex() const
{
    if (!selection_)
        return std::nullopt;
    return indexOf(*selection_);
}

std::optional<MusicAssistantServerConfiguration> MusicAssistantSettingsModel::selected() const
{
    const std::optional<qsizetype> index = selectedIndex();
    if (!index)
        return std::nullopt;
    return servers_.at(*index);
}

QString MusicAssistantSettingsModel::name() const
{
    const std::optional<qsizetype> index = selectedIndex();
    // Gives an empty name when nothing is selected or when the selected id is no longer in the
    // list.
    return index ? servers_.at(*index).name : QString();
}

void MusicAssistantSettingsModel::setName(const QString& name)
{
    const std::optional<qsizetype> index = selectedIndex();
    // An unchanged name writes nothing. Any other rename copies the list, edits one row and saves
    // the whole list.
    if (!index || servers_.at(*index).name == name)
        return;
    QList<MusicAssistantServerConfiguration> servers = servers_;
    servers[*index].name = name;
    setServers(std::move(servers));
    saveList();
}

std::optional<MusicAssistantAddressInput::Problem> MusicAssistantSettingsModel::addressProblem() const
{
    // A blank or whitespace-only draft reports no problem; any other draft reports the Problem
    // alternative of parse, if parse returns one.
    if (addressDraft_.trimmed().isEmpty())
        return std::nullopt;
    const auto parsed = MusicAssistantAddressInput::parse(addressDraft_);
    if (const auto* problem = std::get_if<MusicAssistantAddressInput::Problem>(&parsed))
        return *problem;
    return std::nullopt;
}

QStringList MusicAssistantSettingsModel::networks() const
{
    const std::optional<qsizetype> index = selectedIndex();
    return index ? servers_.at(*index).networks : QStringList();
}

std::optional<QUuid> MusicAssistantSettingsModel::activeID() const
{
    // Read from the shared active server, not from servers_, so it can name a configuration that
    // is gone until refreshActive runs.
    const std::optional<MusicAssistantServerConfiguration> current = active_->current();
    if (!current)
        return std::nullopt;
    return current->id;
}

// Saving ------------------------------------------------------------------------------------------

void MusicAssistantSettingsModel::saveList()
{
    // Proposals are pruned even when the save is refused, because they are checked against
    // servers_ in memory, which has already changed.
    const bool saved = store_.save(servers_);
    dropSettledProposals();
    // Refused (the store keeps an unreadable list aside and has logged it): nothing on disk
    // changed, so neither the server in use nor the selection has anything to follow.
    if (!saved)
        return;
    refreshActive();
    Q_EMIT serversSaved();
}

// The active server survives only while its configuration still exists with the same URL (per
// sameURL) and the same server id. It is then replaced by the saved copy, so a rename or a network
// edit reaches it. In every other case it is cleared.
void MusicAssistantSettingsModel::refreshActive()
{
    const std::optional<MusicAssistantServerConfiguration> current = active_->current();
    if (!current)
        return;
    const std::optional<qsizetype> index = indexOf(current->id);
    if (index) {
        const MusicAssistantServerConfiguration& found = servers_.at(*index);
        if (MusicAssistantServerAddress::sameURL(found.address.baseURL, current->address.baseURL)
            && found.address.serverID == current->address.serverID) {
            active_->set(found);
            return;
        }
    }
    active_->set(std::nullopt);
}

// A proposal is dropped when its configuration is gone, when the server id no longer matches, or
// when the stored URL already equals the proposed one. Only proposals that can still be confirmed
// are kept.
void MusicAssistantSettingsModel::dropSettledProposals()
{
    QList<MusicAssistantAddressProposal> kept;
    for (const MusicAssistantAddressProposal& proposal : std::as_const(addressProposals_)) {
        const std::optional<qsizetype> index = indexOf(proposal.configurationID);
        if (!index)
            continue;
        const MusicAssistantServerAddress& address = servers_.at(*index).address;
        if (address.serverID != proposal.serverID
            || MusicAssistantServerAddress::sameURL(address.baseURL, proposal.url))
            continue;
        kept.append(proposal);
    }
    setAddressProposals(std::move(kept));
}

// Selection and drafts ----------------------------------------------------------------------------

void MusicAssistantSettingsModel::setSelectedID(std::optional<QUuid> id)
{
    select(std::move(id));
}

// Selecting the row already selected returns before any draft is committed or cleared.
void MusicAssistantSettingsModel::select(std::optional<QUuid> id)
{
    // 1.
    if (id == selection_)
        return;
    // 2.
    setLocationMessage(std::nullopt);
    // 3. Both still act on the row selected before.
    commitAddress();
    commitToken();
    // 4.
    cancelTest();
    // 5.
    setSelection(std::move(id));
    // 6.
    setEnteredToken(QString());
    // The typed token and its dirty flag are reset, so the newly selected row never inherits a
    // token typed for the row before.
    tokenDirty_ = false;
    // 7.
    loadDraft();
}

void MusicAssistantSettingsModel::loadDraft()
{
    const std::optional<MusicAssistantServerConfiguration> configuration = selected();
    // With no selection, or with a configuration that hasNoAddress, the field is emptied instead
    // of showing the stored URL.
    if (!configuration || configuration->hasNoAddress()) {
        setAddressDraft(QString());
        return;
    }
    setAddressDraft(MusicAssistantAddressInput::displayText(configuration->address.baseURL));
}

void MusicAssistantSettingsModel::setAddressText(const QString& text)
{
    // Text equal to the current draft returns early, so it neither cancels a running test nor
    // resets the status.
    if (text == addressDraft_)
        return;
    setAddressDraft(text);
    invalidate();
}

void MusicAssistantSettingsModel::invalidate()
{
    cancelTest();
    // The status goes back to untested only for a selected row that already has a status entry; a
    // row that has never been tested keeps having none.
    if (selection_ && status_.contains(*selection_))
        setStatus(*selection_, MusicAssistantSettingsStatus::untested());
}

void MusicAssistantSettingsModel::commitAddress()
{
    const std::optional<qsizetype> index = selectedIndex();
    if (!index)
        return;
    // Only a draft that parses to a URL is written; a draft that reports a Problem leaves the
    // stored address as it is, without a message.
    const auto parsed = MusicAssistantAddressInput::parse(addressDraft_);
    const QUrl* url = std::get_if<QUrl>(&parsed);
    if (!url)
        return;
    // For example, a draft that sameURL finds equal to the stored URL saves nothing.
    if (MusicAssistantServerAddress::sameURL(*url, servers_.at(*index).address.baseURL))
        return;
    // The server id stays: a verified server must prove at the new address that it is the same.
    QList<MusicAssistantServerConfiguration> servers = servers_;
    servers[*index].address.baseURL = *url;
    setServers(std::move(servers));
    saveList();
}

// Adding ------------------------------------------------------------------------------------------

void MusicAssistantSettingsModel::addServer()
{
    // The current row's drafts are committed before the list grows.
    commitAddress();
    commitToken();
    // A new row gets a fresh id, the default name, the placeholder URL, no server id and no
    // networks.
    const MusicAssistantServerConfiguration configuration{
        QUuid::createUuid(), MusicAssistantServerConfiguration::defaultName(),
        MusicAssistantServerAddress{MusicAssistantServerConfiguration::placeholderURL(), std::nullopt}, {}};
    QList<MusicAssistantServerConfiguration> servers = servers_;
    servers.append(configuration);
    setServers(std::move(servers));
    saveList();
    // The row is selected only after the save. By then select's commits find the previous row's
    // drafts already written, so they save nothing.
    select(configuration.id);
    // Only the count is logged, never a name or an address.
    qCInfo(lcMusicAssistantSettings, "server added: %ld now", long(servers_.size()));
}

void MusicAssistantSettingsModel::addDiscoveredServer(const MusicAssistantDiscoveredServer& server)
{
    commitAddress();
    commitToken();
    // servers_ is replaced by what the store reads, so the duplicate check below runs against the
    // saved list.
    setServers(store_.load());
    for (const MusicAssistantServerConfiguration& configuration : std::as_const(servers_)) {
        // A server already present, matched by URL or by its recorded server id, is selected
        // instead of being added a second time.
        if (MusicAssistantServerAddress::sameURL(configuration.address.baseURL, server.url)
            || (configuration.address.serverID && *configuration.address.serverID == server.id)) {
            select(configuration.id);
            return;
        }
    }
    // The server id is recorded only by a successful connection test.
    const QString name = MusicAssistantServerConfiguration::isGenericName(server.name)
                             ? MusicAssistantServerConfiguration::defaultName()
                             : *server.name;
    const MusicAssistantServerConfiguration configuration{
        QUuid::createUuid(), name, MusicAssistantServerAddress{server.url, std::nullopt}, {}};
    QList<MusicAssistantServerConfiguration> servers = servers_;
    servers.append(configuration);
    setServers(std::move(servers));
    saveList();
    select(configuration.id);
    qCInfo(lcMusicAssistantSettings, "discovered server added: %ld now", long(servers_.size()));
}

// Address proposals -------------------------------------------------------------------------------

std::optional<qsizetype> MusicAssistantSettingsModel::movableConfiguration(const QUrl& url, const QUuid& configurationID,
                                                                          const QString& serverID)
{
    // 1, 2.
    commitAddress();
    commitToken();
    // Drafts are committed and the list is reloaded even when the function then returns none.
    setServers(store_.load());
    // 3.
    const std::optional<qsizetype> index = indexOf(configurationID);
    // The configuration may have been removed since the proposal was made; if so, nothing is
    // returned.
    if (!index)
        return std::nullopt;
    // 4. An unverified configuration is never moved.
    const MusicAssistantServerAddress& address = servers_.at(*index).address;
    // The configuration's recorded server id must equal the id that answered at the new address.
    if (!address.serverID || *address.serverID != serverID)
        return std::nullopt;
    // 5.
    if (MusicAssistantServerAddress::sameURL(address.baseURL, url))
        return std::nullopt;
    // The index points into the freshly loaded servers_, so the caller must use it before anything
    // reloads or edits the list again.
    return index;
}

void MusicAssistantSettingsModel::adoptDiscoveredAddress(const QUrl& url, const QUuid& configurationID,
                                                         const QString& serverID)
{
    // Nothing moves here; at most one proposal per configuration is kept, and a newer one replaces
    // the older.
    if (!movableConfiguration(url, configurationID, serverID))
        return;
    // Anyone on the network may answer with a known server id: the user decides.
    QList<MusicAssistantAddressProposal> proposals = addressProposals_;
    proposals.removeIf([&](const MusicAssistantAddressProposal& p) { return p.configurationID == configurationID; });
    proposals.append(MusicAssistantAddressProposal{configurationID, serverID, url});
    setAddressProposals(std::move(proposals));
    qCInfo(lcMusicAssistantSettings, "server address change proposed");
}

void MusicAssistantSettingsModel::confirmAddressProposal(const QUuid& configurationID)
{
    const auto found = std::find_if(addressProposals_.cbegin(), addressProposals_.cend(),
                                    [&](const MusicAssistantAddressProposal& p) { return p.configurationID == configurationID; });
    if (found == addressProposals_.cend())
        return;
    // The proposal is copied first because dismissAddressProposal replaces the list that `found`
    // points into.
    const MusicAssistantAddressProposal proposal = *found;
    // Dismissed before the check, so a proposal that no longer applies is removed too.
    dismissAddressProposal(configurationID);
    const std::optional<qsizetype> index = movableConfiguration(proposal.url, configurationID, proposal.serverID);
    if (!index)
        return;
    moveConfiguration(*index, proposal.url);
}

void MusicAssistantSettingsModel::moveConfiguration(qsizetype index, const QUrl& url)
{
    // 6. The server id stays.
    const QUuid id = servers_.at(index).id;
    QList<MusicAssistantServerConfiguration> servers = servers_;
    servers[index].address.baseURL = url;
    setServers(std::move(servers));
    // If this row is the active server, refreshActive now finds a URL that differs from the active
    // one and clears the active server.
    saveList();
    // 7.
    if (selection_ == id)
        loadDraft();
    // 8.
    qCInfo(lcMusicAssistantSettings, "server address updated from discovery");
}

void MusicAssistantSettingsModel::dismissAddressProposal(const QUuid& configurationID)
{
    QList<MusicAssistantAddressProposal> proposals = addressProposals_;
    proposals.removeIf([&](const MusicAssistantAddressProposal& p) { return p.configurationID == configurationID; });
    setAddressProposals(std::move(proposals));
}

QString MusicAssistantSettingsModel::addressProposalText(const MusicAssistantAddressProposal& proposal) const
{
    const std::optional<qsizetype> index = indexOf(proposal.configurationID);
    const QString name =
        index ? servers_.at(*index).displayName() : MusicAssistantServerConfiguration::defaultName();
    // Falls back to the default name when the configuration is gone.
    return name + QStringLiteral(" answers at a new address: ") + MusicAssistantAddressInput::displayText(proposal.url)
           + QStringLiteral(". Use it only if you moved this server; its token will be sent there.");
}

// Removing and reordering -------------------------------------------------------------------------

void MusicAssistantSettingsModel::removeServer(const QUuid& id)
{
    // 1. The drafts are not committed.
    const std::optional<qsizetype> index = indexOf(id);
    // An unknown id changes nothing.
    if (!index)
        return;
    // 2.
    const bool wasSelected = selection_ == id;
    if (wasSelected)
        cancelTest();
    // 3.
    const QString account = servers_.at(*index).keychainAccount();
    QList<MusicAssistantServerConfiguration> servers = servers_;
    servers.removeAt(*index);
    setServers(std::move(servers));
    // The removed row's status and stored-token flag are dropped, so neither hash keeps an entry
    // for an id that is gone.
    QHash<QUuid, MusicAssistantSettingsStatus> statuses = status_;
    statuses.remove(id);
    assign(status_, std::move(statuses), &MusicAssistantSettingsModel::statusChanged);
    QHash<QUuid, bool> flags = hasStoredToken_;
    flags.remove(id);
    assign(hasStoredToken_, std::move(flags), &MusicAssistantSettingsModel::hasStoredTokenChanged);
    // 4.
    saveList();
    // 5. A failure is only logged.
    auto deleting = keychain_.run([tokenStore = tokenStore_, account] { tokenStore(account)->remove(); });
    applyServerTokenDelete(std::move(deleting), nextKeychainTicket());
    // 6. The neighbour, without committing anything.
    if (wasSelected) {
        std::optional<QUuid> neighbour;
        // The row that slid into the removed index is preferred, and the new last row is used when
        // the removed row was last. For example, removing index 2 of three rows selects the row
        // now at index 1.
        if (*index < servers_.size())
            neighbour = servers_.at(*index).id;
        else if (!servers_.isEmpty())
            neighbour = servers_.constLast().id;
        // The selection is set directly rather than through select, so the location message and
        // the pending commits are left alone.
        setSelection(neighbour);
        setEnteredToken(QString());
        tokenDirty_ = false;
        loadDraft();
    }
    // 7.
    qCInfo(lcMusicAssistantSettings, "server removed: %ld left", long(servers_.size()));
}

void MusicAssistantSettingsModel::move(QList<int> offsets, int destination)
{
    // 1. Valid offsets, each once, ascending.
    const qsizetype count = servers_.size();
    // Sorting, removing duplicates and dropping out-of-range offsets leaves each valid offset
    // once, in ascending order; `taken` keeps the rows in that order.
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    offsets.removeIf([count](int offset) { return offset < 0 || offset >= count; });
    if (offsets.isEmpty())
        return;
    QList<MusicAssistantServerConfiguration> taken;
    for (int offset : std::as_const(offsets))
        taken.append(servers_.at(offset));
    // 2.
    QList<MusicAssistantServerConfiguration> servers = servers_;
    // Rows are removed from the highest offset down, so each remaining offset still points at its
    // original row.
    for (auto offset = offsets.crbegin(); offset != offsets.crend(); ++offset)
        servers.removeAt(*offset);
    // 3.
    const auto below = std::count_if(offsets.cbegin(), offsets.cend(), [destination](int offset) { return offset < destination; });
    // The clamp keeps a negative or past-the-end destination inside the shortened list.
    const qsizetype insertion = std::clamp<qsizetype>(qsizetype(destination) - below, 0, servers.size());
    // 4.
    for (qsizetype i = 0; i < taken.size(); ++i)
        servers.insert(insertion + i, taken.at(i));
    setServers(std::move(servers));
    // 5. Also when the order came out unchanged.
    saveList();
}

// Wi-Fi networks ----------------------------------------------------------------------------------

void MusicAssistantSettingsModel::addNetwork(const QString& name)
{
    // The trimmed name is stored; names that are blank after trimming are ignored.
    const QString trimmed = name.trimmed();
    const std::optional<qsizetype> index = selectedIndex();
    if (!index || trimmed.isEmpty())
        return;
    const QStringList& networks = servers_.at(*index).networks;
    // A name equal to an existing one after NFC normalisation is not added again.
    if (std::any_of(networks.cbegin(), networks.cend(),
                    [&](const QString& network) { return settingsModelSameNetwork(network, trimmed); }))
        return;
    QList<MusicAssistantServerConfiguration> servers = servers_;
    servers[*index].networks.append(trimmed);
    setServers(std::move(servers));
    // A successful add clears any location message.
    setLocationMessage(std::nullopt);
    saveList();
}

void MusicAssistantSettingsModel::removeNetwork(const QString& name)
{
    const std::optional<qsizetype> index = selectedIndex();
    if (!index)
        return;
    QStringList networks = servers_.at(*index).networks;
    // The name is not trimmed here, and every entry that matches is removed; when nothing matches,
    // nothing is saved.
    const qsizetype removed =
        networks.removeIf([&](const QString& network) { return settingsModelSameNetwork(network, name); });
    if (removed == 0)
        return;
    QList<MusicAssistantServerConfiguration> servers = servers_;
    servers[*index].networks = std::move(networks);
    setServers(std::move(servers));
    saveList();
}

QCoro::Task<void> MusicAssistantSettingsModel::useCurrentNetwork()
{
    // 1.
    if (!wifi_ || !selectedIndex())
        co_return;
    // The QPointer tells whether the model still exists after the co_await below.
    const QPointer<MusicAssistantSettingsModel> self(this);
    // 2. The platform may ask the user; other work runs meanwhile.
    WiFiAuthorization authorization = wifi_->authorization();
    if (authorization == WiFiAuthorization::notDetermined) {
        auto requesting = wifi_->requestAuthorization();
        // Once resumed, the code goes on only if the model still exists and some row is still
        // selected.
        authorization = co_await std::move(requesting);
        if (!self || !self->selectedIndex())
            co_return;
    }
    // 3.
    if (authorization != WiFiAuthorization::authorized) {
        self->setLocationMessage(MusicAssistantLocationMessage::needsLocationAccess());
        co_return;
    }
    // 4. To the row selected now.
    const std::optional<QString> ssid = self->wifi_->currentSSID();
    // No SSID, or one that is blank after trimming, counts as not being on Wi-Fi.
    const QString name = ssid ? ssid->trimmed() : QString();
    if (name.isEmpty()) {
        self->setLocationMessage(MusicAssistantLocationMessage::notOnWiFi());
        co_return;
    }
    self->setLocationMessage(std::nullopt);
    // addNetwork ignores a name the row already holds, so running this again on the same network
    // changes nothing.
    self->addNetwork(name);
}

QDebug operator<<(QDebug debug, const MusicAssistantSettingsModel&)
{
    QDebugStateSaver saver(debug);
    // Only the redaction text is printed; no field of the model appears in the output.
    debug.noquote().nospace() << "MusicAssistantSettingsModel(" << Support::Redacted::text() << ')';
    return debug;
}

} // namespace MusicAssistantKit
