/*
 * Stores the server list as one compact JSON array in the defaults and reads it back. encode
 * writes one object per configuration. decode rebuilds the list through
 * serverStoreReadConfiguration and serverStoreReadAddress, and gives none if any element fails, so
 * the list reads whole or not at all. load and hasVerifiedServer both read through servers(),
 * which turns missing data into an empty list and unreadable data into an empty list plus one
 * critical log line. save checks the bytes already stored before it writes over them, and it sets
 * aside the first unreadable copy under a second key.
 */
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"

#include "MusicAssistantKit/Settings/MusicAssistantSettingsLog.h"

#include "Support/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QUuid>

namespace MusicAssistantKit {

namespace {

// The 36-character form, either case; QUuid::fromString alone would also take braces.
bool serverStoreIsCanonicalUUIDText(const QString& text)
{
    // 36 is 32 hex digits plus four hyphens; the braced form is 38 characters long and fails here.
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Hyphens must sit at 8, 13, 18 and 23, giving groups of 8-4-4-4-12 digits; every other
        // place must be a hex digit.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

// baseURL must be a non-empty string that urlFromKey accepts, which is the key form encode writes
// with urlKey; serverID may be a string, null or absent.
std::optional<MusicAssistantServerAddress> serverStoreReadAddress(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue baseURL = object.value(QStringLiteral("baseURL"));
    if (!baseURL.isString() || baseURL.toString().isEmpty())
        return std::nullopt;
    const std::optional<QUrl> url = MusicAssistantServerAddress::urlFromKey(baseURL.toString());
    if (!url)
        return std::nullopt;
    MusicAssistantServerAddress address{*url, std::nullopt};
    const QJsonValue serverID = object.value(QStringLiteral("serverID"));
    // Any other type rejects the address and so the whole list; for example a numeric serverID of
    // 42 makes decode return none.
    if (serverID.isString())
        address.serverID = serverID.toString();
    else if (!serverID.isNull() && !serverID.isUndefined())
        return std::nullopt;
    return address;
}

std::optional<MusicAssistantServerConfiguration> serverStoreReadConfiguration(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();

    const QJsonValue id = object.value(QStringLiteral("id"));
    // The canonical check runs before QUuid::fromString, so braced or malformed ids reject the
    // configuration instead of reading as some other id.
    if (!id.isString() || !serverStoreIsCanonicalUUIDText(id.toString()))
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());

    // Only the type is checked, so an empty name reads back as it is.
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (!name.isString())
        return std::nullopt;

    const std::optional<MusicAssistantServerAddress> address = serverStoreReadAddress(object.value(QStringLiteral("address")));
    if (!address)
        return std::nullopt;

    // Missing or null networks read as an empty list; a non-array value, or any non-string
    // element, rejects the configuration.
    QStringList networks;
    const QJsonValue list = object.value(QStringLiteral("networks"));
    if (list.isArray()) {
        for (const QJsonValue& network : list.toArray()) {
            if (!network.isString())
                return std::nullopt;
            networks.append(network.toString());
        }
    } else if (!list.isNull() && !list.isUndefined()) {
        return std::nullopt;
    }

    return MusicAssistantServerConfiguration{uuid, name.toString(), *address, networks};
}

} // namespace

// Built once, on the first call; the returned reference stays valid for the whole run.
const QString& MusicAssistantServerStore::defaultsKey()
{
    static const QString key = QStringLiteral("MusicAssistantServers");
    return key;
}

const QString& MusicAssistantServerStore::unreadableKey()
{
    static const QString key = QStringLiteral("MusicAssistantServers.unreadable");
    return key;
}

QList<MusicAssistantServerConfiguration> MusicAssistantServerStore::load() const
{
    return servers(defaults_);
}

bool MusicAssistantServerStore::save(const QList<MusicAssistantServerConfiguration>& list)
{
    // Only data that is found and fails to decode is guarded; when no data is stored, or it reads,
    // the list is written straight away.
    const Support::DefaultsRead<QByteArray> stored = defaults_.dataValue(defaultsKey());
    if (stored.isFound() && !decode(*stored.value())) {
        const QByteArray& unreadable = *stored.value();
        // The first save over unreadable bytes copies them aside and then goes on to write. A
        // later save is allowed only if the copy kept aside equals the bytes stored now.
        if (!defaults_.contains(unreadableKey())) {
            defaults_.set(unreadableKey(), QVariant(unreadable));
            qCWarning(lcMusicAssistantSettings, "stored server list kept aside (%lld bytes)",
                      static_cast<long long>(unreadable.size()));
        } else {
            const Support::DefaultsRead<QByteArray> kept = defaults_.dataValue(unreadableKey());
            // For example, if bytes A are kept aside and different unreadable bytes B are stored
            // now, writing would lose B and the slot is already taken, so the save writes nothing
            // and returns false.
            if (!kept.isFound() || *kept.value() != unreadable) {
                qCCritical(lcMusicAssistantSettings, "stored server list is unreadable; not overwritten");
                return false;
            }
        }
    }
    defaults_.set(defaultsKey(), QVariant(encode(list)));
    return true;
}

// Reads through servers(), so an unreadable list logs a critical line and counts as having no
// verified server.
bool MusicAssistantServerStore::hasVerifiedServer(const Support::Defaults& defaults)
{
    const QList<MusicAssistantServerConfiguration> list = servers(defaults);
    for (const MusicAssistantServerConfiguration& configuration : list)
        if (configuration.isVerified())
            return true;
    return false;
}

// Each element holds id, name, address and networks, and the array follows the order of `list`.
QByteArray MusicAssistantServerStore::encode(const QList<MusicAssistantServerConfiguration>& list)
{
    QJsonArray array;
    for (const MusicAssistantServerConfiguration& configuration : list) {
        QJsonObject address;
        address.insert(QStringLiteral("baseURL"), MusicAssistantServerAddress::urlKey(configuration.address.baseURL));
        // serverID is left out when absent; serverStoreReadAddress reads a missing value as none.
        if (configuration.address.serverID)
            address.insert(QStringLiteral("serverID"), *configuration.address.serverID);
        QJsonObject element;
        // The id is written as keychainAccount() text, and decode accepts only the canonical
        // 36-character UUID form, so the list reads back only when that text has this form.
        element.insert(QStringLiteral("id"), configuration.keychainAccount());
        element.insert(QStringLiteral("name"), configuration.name);
        element.insert(QStringLiteral("address"), address);
        // Networks are always written, an empty array included.
        element.insert(QStringLiteral("networks"), QJsonArray::fromStringList(configuration.networks));
        array.append(element);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<MusicAssistantServerConfiguration>> MusicAssistantServerStore::decode(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // A parse error, or a top level that is not an array (an object, say), gives none.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<MusicAssistantServerConfiguration> list;
    const QJsonArray array = document.array();
    list.reserve(array.size());
    // The first element that fails returns none; a partial list is never returned.
    for (const QJsonValue& element : array) {
        std::optional<MusicAssistantServerConfiguration> configuration = serverStoreReadConfiguration(element);
        if (!configuration)
            return std::nullopt;
        list.append(std::move(*configuration));
    }
    return list;
}

QList<MusicAssistantServerConfiguration> MusicAssistantServerStore::servers(const Support::Defaults& defaults)
{
    // A missing key gives an empty list without any log. Unreadable data gives an empty list plus
    // a log line that carries only the byte count.
    const Support::DefaultsRead<QByteArray> stored = defaults.dataValue(defaultsKey());
    if (!stored.isFound())
        return {};
    std::optional<QList<MusicAssistantServerConfiguration>> list = decode(*stored.value());
    if (!list) {
        qCCritical(lcMusicAssistantSettings, "stored server list is unreadable (%lld bytes)",
                   static_cast<long long>(stored.value()->size()));
        return {};
    }
    return std::move(*list);
}

} // namespace MusicAssistantKit
