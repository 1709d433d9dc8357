// The keychain token store against a real Secret Service: the private gnome-keyring of the
// fixture MusicAssistantKit.SecretService.start. Cases run in parallel against one keyring, so
// each uses a service name of its own.
#include "MusicAssistantKit/Settings/KeychainMusicAssistantTokenStore.h"
#include "MusicAssistantKit/Settings/KeychainSecretSchema.h"
#include "MusicAssistantKit/Settings/MusicAssistantTokenStoreError.h"

#include "SecretServiceSession.h"

#include "QtPrinting.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace MusicAssistantKit;

namespace {

class KeychainTokenStoreTest : public ::testing::Test {
protected:
    void SetUp() override { SECRET_SERVICE_USE_OR_SKIP(SecretServiceSession::Bus::keyring); }

    // Items this case made go with it.
    void TearDown() override
    {
        // Removal goes through a fresh store for each recorded account, so items written by
        // storeRaw, which never builds a store, are cleared as well. An account recorded twice is
        // simply removed twice, and remove() on a missing item does not throw, as MissingItem
        // checks.
        for (const QString& account : accounts_)
            KeychainMusicAssistantTokenStore(service, account).remove();
    }

    // Every store a case uses comes through here, so its account is recorded for TearDown before
    // the store exists.
    KeychainMusicAssistantTokenStore store(const QString& account)
    {
        accounts_.append(account);
        return KeychainMusicAssistantTokenStore(service, account);
    }

    // Holds only the label and the two lookup attributes. The secret is never fetched, so search()
    // checks what the keyring holds without going through the store under test.
    struct KeychainFoundItem {
        QString label;
        QString service;
        QString account;
    };

    // Every item of this case's service and `account`, unlocked, as the Secret Service has them.
    QList<KeychainFoundItem> search(const QString& account)
    {
        // The UTF-8 buffers are kept in locals because the variadic search takes raw char
        // pointers, and those pointers must stay valid for the whole call.
        const QByteArray serviceText = service.toUtf8();
        const QByteArray accountText = account.toUtf8();
        GError* error = nullptr;
        // SECRET_SEARCH_ALL returns every match rather than the first, so a duplicated item would
        // show up as a second entry. SECRET_SEARCH_UNLOCK asks the service to unlock matches so
        // their attributes can be read. The attribute list ends with nullptr, as libsecret's
        // variadic calls require.
        GList* items = secret_password_search_sync(keychainSecretSchema(),
                                                   SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK), nullptr,
                                                   &error, "service", serviceText.constData(), "account",
                                                   accountText.constData(), nullptr);
        // A failed search is recorded as a failure but still returns whatever list came back, so
        // the caller's own assertions report the rest of the case.
        EXPECT_EQ(error, nullptr);
        if (error)
            g_error_free(error);
        QList<KeychainFoundItem> found;
        for (GList* item = items; item; item = item->next) {
            // Each list element is a SecretRetrievable. The label and the attribute table each
            // come with a reference owned here, which g_free and g_hash_table_unref below release.
            auto* retrievable = SECRET_RETRIEVABLE(item->data);
            gchar* label = secret_retrievable_get_label(retrievable);
            GHashTable* attributes = secret_retrievable_get_attributes(retrievable);
            found.append({QString::fromUtf8(label),
                          QString::fromUtf8(static_cast<const char*>(g_hash_table_lookup(attributes, "service"))),
                          QString::fromUtf8(static_cast<const char*>(g_hash_table_lookup(attributes, "account")))});
            g_free(label);
            g_hash_table_unref(attributes);
        }
        // Frees the list and drops the reference each element holds.
        g_list_free_full(items, g_object_unref);
        return found;
    }

    // Stores `bytes` as the item of `account`, the way another program could have.
    void storeRaw(const QString& account, const QByteArray& bytes)
    {
        // The account is recorded before the store call, so TearDown removes the item even if that
        // call fails.
        accounts_.append(account);
        const QByteArray serviceText = service.toUtf8();
        const QByteArray accountText = account.toUtf8();
        // The length is given explicitly, so bytes that are not text, or that contain NUL, are
        // stored as given. The content type marks the value as binary.
        SecretValue* value = secret_value_new(bytes.constData(), gssize(bytes.size()), "application/octet-stream");
        GError* error = nullptr;
        // Uses the same schema and attributes as the store, in the default collection and under
        // the label "raw", so the store under test finds this item as its own.
        secret_password_store_binary_sync(keychainSecretSchema(), SECRET_COLLECTION_DEFAULT, "raw", value, nullptr, &error,
                                          "service", serviceText.constData(), "account", accountText.constData(),
                                          nullptr);
        secret_value_unref(value);
        EXPECT_EQ(error, nullptr);
        if (error)
            g_error_free(error);
    }

    // The UUID suffix keeps each case's items apart from other cases running in parallel and from
    // anything stored under the default service.
    const QString service = KeychainMusicAssistantTokenStore::defaultService() + u'.'
                            + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString account = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();

private:
    QStringList accounts_;
};

} // namespace

// Covers an item that was never written: load gives nullopt, exists is false, and remove does not
// throw.
TEST_F(KeychainTokenStoreTest, MissingItem)
{
    auto missing = store(account);
    EXPECT_EQ(missing.load(), std::nullopt);
    EXPECT_FALSE(missing.exists());
    EXPECT_NO_THROW(missing.remove());
}

// Two saves to the same account must leave exactly one item, holding the second value, with the
// fixed label and this case's service and account attributes.
TEST_F(KeychainTokenStoreTest, SaveReplacesTheOneItem)
{
    auto tokens = store(account);
    tokens.save(MusicAssistantToken(QStringLiteral("first")));
    tokens.save(MusicAssistantToken(QStringLiteral("second ünïcödé")));
    EXPECT_EQ(tokens.load(), MusicAssistantToken(QStringLiteral("second ünïcödé")));
    EXPECT_TRUE(tokens.exists());

    // search bypasses the store, so this checks the keyring itself rather than the store's view of
    // it.
    const auto items = search(account);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].label, "Tavlen Music Assistant token");
    EXPECT_EQ(items[0].service, service);
    EXPECT_EQ(items[0].account, account);

    // A second store of the same service and account is the same item.
    EXPECT_EQ(KeychainMusicAssistantTokenStore(service, account).load(), MusicAssistantToken(QStringLiteral("second ünïcödé")));

    // After remove, both the store and a direct search of the keyring find nothing.
    tokens.remove();
    EXPECT_EQ(tokens.load(), std::nullopt);
    EXPECT_FALSE(tokens.exists());
    EXPECT_TRUE(search(account).isEmpty());
}

TEST_F(KeychainTokenStoreTest, ValuesAsStored)
{
    const QString notText = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The item holds the raw bytes this case calls notText. load gives nullopt for it, yet exists
    // still reports the item, so the two calls are expected to disagree here.
    storeRaw(notText, QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(KeychainMusicAssistantTokenStore(service, notText).load(), std::nullopt);
    EXPECT_TRUE(KeychainMusicAssistantTokenStore(service, notText).exists());

    // An empty token is a stored value, not a missing one: load returns an empty token rather than
    // nullopt.
    auto empty = store(account);
    empty.save(MusicAssistantToken(QString()));
    EXPECT_EQ(empty.load(), MusicAssistantToken(QString()));

    // Bytes after a NUL survive: the value is stored as binary.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    empty.save(MusicAssistantToken(withNul));
    EXPECT_EQ(empty.load(), MusicAssistantToken(withNul));
}

// Items are told apart by both service and account. Another account under the same service sees
// nothing, and neither does the same account under another service.
TEST_F(KeychainTokenStoreTest, AnotherAccountNeverSeesTheItem)
{
    store(account).save(MusicAssistantToken(QStringLiteral("mine")));
    auto other = store(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(other.load(), std::nullopt);
    EXPECT_FALSE(other.exists());
    // Removing the other account's missing item must leave this account's item in place.
    other.remove();
    EXPECT_EQ(store(account).load(), MusicAssistantToken(QStringLiteral("mine")));
    // Nor does another service.
    EXPECT_EQ(KeychainMusicAssistantTokenStore(service + QStringLiteral(".other"), account).load(), std::nullopt);
}

TEST_F(KeychainTokenStoreTest, AlreadyCancelledCallEndsWithTheCancellationCode)
{
    // A zero-millisecond timeout makes every call fail with status G_IO_ERROR_CANCELLED. The
    // description wraps the keyring's text in the fixed sentence and ends with that status number.
    KeychainMusicAssistantTokenStore cancelled(service, account, std::chrono::milliseconds(0));
    try {
        cancelled.exists();
        // Reached only if exists() returned instead of throwing.
        FAIL() << "no error";
    } catch (const MusicAssistantTokenStoreError& error) {
        EXPECT_EQ(error.status(), G_IO_ERROR_CANCELLED);
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("The keyring refused the request (")))
            << error.description().toStdString();
        EXPECT_TRUE(error.description().endsWith(QStringLiteral(", status %1).").arg(int(G_IO_ERROR_CANCELLED))));
    }
    EXPECT_THROW(cancelled.load(), MusicAssistantTokenStoreError);
    EXPECT_THROW(cancelled.save(MusicAssistantToken(QStringLiteral("x"))), MusicAssistantTokenStoreError);
    EXPECT_THROW(cancelled.remove(), MusicAssistantTokenStoreError);
}

// Without a Secret Service on the bus every call is refused with the sentence. libsecret keeps
// the bus it first used, so when this process already talks to the keyring the case runs in a
// child process of its own.
TEST(KeychainBareBus, EveryCallIsRefused)
{
    // When this process already uses another bus, the test reruns itself by name in a child
    // process. It passes if the child passes, and the child's output is attached on failure.
    if (SecretServiceSession::usesOtherBus(SecretServiceSession::Bus::bare)) {
        QString output;
        EXPECT_TRUE(SecretServiceSession::runInChild(QStringLiteral("KeychainBareBus.EveryCallIsRefused"), output))
            << output.toStdString();
        return;
    }
    SECRET_SERVICE_USE_OR_SKIP(SecretServiceSession::Bus::bare);
    // Uses the default service with account "A". Nothing is ever written, so there is nothing to
    // clean up.
    KeychainMusicAssistantTokenStore tokens(KeychainMusicAssistantTokenStore::defaultService(), QStringLiteral("A"));
    // The error is caught into an optional so it can be checked after the try block. The ASSERT
    // below fails the case if load returned normally.
    std::optional<MusicAssistantTokenStoreError> refused;
    try {
        tokens.load();
    } catch (const MusicAssistantTokenStoreError& error) {
        refused = error;
    }
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->description().startsWith(QStringLiteral("The keyring refused the request (")))
        << refused->description().toStdString();
    // Unlike the cancellation case, the status here is whatever the bus reported, so the expected
    // tail is built from the error's own status.
    EXPECT_TRUE(refused->description().endsWith(QStringLiteral(", status %1).").arg(refused->status())))
        << refused->description().toStdString();
    // The raw D-Bus error name must not appear in the sentence.
    EXPECT_FALSE(refused->description().contains(QStringLiteral("GDBus.Error")));
    EXPECT_THROW(tokens.exists(), MusicAssistantTokenStoreError);
    EXPECT_THROW(tokens.save(MusicAssistantToken(QStringLiteral("x"))), MusicAssistantTokenStoreError);
    EXPECT_THROW(tokens.remove(), MusicAssistantTokenStoreError);
}

TEST(TokenStoreError, SentenceAndEquality)
{
    // Without a message the sentence reads "unknown error". With one, the message stands in that
    // place, followed by the status.
    EXPECT_EQ(MusicAssistantTokenStoreError::keychain(-1).description(),
              "The keyring refused the request (unknown error, status -1).");
    EXPECT_EQ(MusicAssistantTokenStoreError::keychain(2, QStringLiteral("No such name")).description(),
              "The keyring refused the request (No such name, status 2).");
    // The keyring's text reaches the log and a notice: its control characters do not.
    const MusicAssistantTokenStoreError controls =
        MusicAssistantTokenStoreError::keychain(3, QStringLiteral("Locked\x1b[2J\r\nnow\u009b"));
    EXPECT_EQ(controls.message(), QStringLiteral("Locked?[2J??now?"));
    EXPECT_EQ(controls.description(), "The keyring refused the request (Locked?[2J??now?, status 3).");
    // Equality and hashing look only at the status. Status 7 with or without a message is equal
    // and hashes alike, while 7 and 8 differ.
    EXPECT_EQ(MusicAssistantTokenStoreError::keychain(7, QStringLiteral("a")), MusicAssistantTokenStoreError::keychain(7));
    EXPECT_FALSE(MusicAssistantTokenStoreError::keychain(7) == MusicAssistantTokenStoreError::keychain(8));
    EXPECT_EQ(qHash(MusicAssistantTokenStoreError::keychain(7, QStringLiteral("a"))),
              qHash(MusicAssistantTokenStoreError::keychain(7)));
}
