// Each call gets a GCancellable and a watchdog thread that cancels it when the call outlasts its
// bound; libsecret's sync calls run their own main context, so a GLib timeout on the caller's
// context would never fire there.
#include "MusicAssistantKit/Settings/KeychainMusicAssistantTokenStore.h"

#include "MusicAssistantKit/Settings/KeychainSecretSchema.h"
#include "MusicAssistantKit/Settings/MusicAssistantTokenStoreError.h"

#include <QByteArray>
#include <QStringDecoder>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace MusicAssistantKit {

namespace {

// Cancels its GCancellable when the call it guards still runs after the bound.
class KeychainCallBound {
public:
    // With a bound of zero or less, the cancellable is cancelled before any call and no thread
    // starts, so libsecret returns a cancellation error at once.
    explicit KeychainCallBound(std::chrono::milliseconds bound) : cancellable_(g_cancellable_new())
    {
        if (bound <= std::chrono::milliseconds::zero()) {
            g_cancellable_cancel(cancellable_);
            return;
        }
        // The wait ends when the bound passes or when the destructor requests a stop; the
        // predicate never holds, so only those two can wake it. The stop check tells them apart,
        // and only a timeout cancels.
        watchdog_ = std::jthread([cancellable = cancellable_, bound](std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any woken;
            std::unique_lock lock(mutex);
            woken.wait_for(lock, stop, bound, [] { return false; });
            if (!stop.stop_requested())
                g_cancellable_cancel(cancellable);
        });
    }

    // The watchdog is stopped and joined before the unref, so it can never touch a freed
    // cancellable. A call that returned in time leaves it uncancelled.
    ~KeychainCallBound()
    {
        if (watchdog_.joinable()) {
            watchdog_.request_stop();
            watchdog_.join();
        }
        g_object_unref(cancellable_);
    }

    KeychainCallBound(const KeychainCallBound&) = delete;
    KeychainCallBound& operator=(const KeychainCallBound&) = delete;

    GCancellable* cancellable() const { return cancellable_; }

private:
    GCancellable* cancellable_;
    std::jthread watchdog_;
};

[[noreturn]] void keychainThrow(GError* error)
{
    // The code and message are copied out before g_error_free(), because the message lives inside
    // the error.
    g_dbus_error_strip_remote_error(error);
    const qint32 code = error->code;
    const QString message = QString::fromUtf8(error->message ? error->message : "");
    g_error_free(error);
    throw MusicAssistantTokenStoreError::keychain(code, message);
}

} // namespace

KeychainMusicAssistantTokenStore::KeychainMusicAssistantTokenStore(QString service, QString account,
                                                                   std::chrono::milliseconds callBound)
    : service_(std::move(service)), account_(std::move(account)), callBound_(callBound)
{
}

const QString& KeychainMusicAssistantTokenStore::defaultService()
{
    static const QString service = QStringLiteral("co.quorbel.tavlen.musicAssistant");
    return service;
}

const QString& KeychainMusicAssistantTokenStore::label()
{
    static const QString text = QStringLiteral("Tavlen Music Assistant token");
    return text;
}

MusicAssistantTokenStoreFactory KeychainMusicAssistantTokenStore::factory()
{
    // Each store the factory makes uses the default call bound.
    return [](const QString& account) -> std::shared_ptr<MusicAssistantTokenStore> {
        return std::make_shared<KeychainMusicAssistantTokenStore>(defaultService(), account);
    };
}

std::optional<MusicAssistantToken> KeychainMusicAssistantTokenStore::load()
{
    // The UTF-8 arrays stay alive in locals for the whole call, because libsecret receives only
    // their raw pointers.
    const QByteArray service = service_.toUtf8();
    const QByteArray account = account_.toUtf8();
    KeychainCallBound bound(callBound_);
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(keychainSecretSchema(), bound.cancellable(), &error,
                                                            "service", service.constData(), "account",
                                                            account.constData(), nullptr);
    // The error is checked before the value. No item and no error means no token is stored.
    if (error)
        keychainThrow(error);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // Bytes that are not valid UTF-8 make load() answer no token rather than a garbled token.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes, qsizetype(length)));
    // The value is released only after decoding, because the bytes point into it.
    secret_value_unref(value);
    if (decoder.hasError())
        return std::nullopt;
    return MusicAssistantToken(std::move(text));
}

void KeychainMusicAssistantTokenStore::save(const MusicAssistantToken& token)
{
    const QByteArray service = service_.toUtf8();
    const QByteArray account = account_.toUtf8();
    const QByteArray labelText = label().toUtf8();
    const QByteArray data = token.rawValue().toUtf8();
    // The secret value is built before the bound is set, so the watchdog times the store call
    // alone.
    SecretValue* value = secret_value_new(data.constData(), gssize(data.size()), "text/plain");
    KeychainCallBound bound(callBound_);
    GError* error = nullptr;
    secret_password_store_binary_sync(keychainSecretSchema(), SECRET_COLLECTION_DEFAULT, labelText.constData(), value,
                                      bound.cancellable(), &error, "service", service.constData(), "account",
                                      account.constData(), nullptr);
    // The value is released on both paths, before any throw.
    secret_value_unref(value);
    if (error)
        keychainThrow(error);
}

void KeychainMusicAssistantTokenStore::remove()
{
    const QByteArray service = service_.toUtf8();
    const QByteArray account = account_.toUtf8();
    KeychainCallBound bound(callBound_);
    GError* error = nullptr;
    // Only an error throws. When no item matches, the call simply returns, since its boolean
    // result is not read.
    secret_password_clear_sync(keychainSecretSchema(), bound.cancellable(), &error, "service", service.constData(),
                               "account", account.constData(), nullptr);
    if (error)
        keychainThrow(error);
}

bool KeychainMusicAssistantTokenStore::exists()
{
    const QByteArray service = service_.toUtf8();
    const QByteArray account = account_.toUtf8();
    KeychainCallBound bound(callBound_);
    GError* error = nullptr;
    // Without an unlock flag the search does not ask to unlock, and only whether the list is empty
    // matters here.
    GList* items = secret_password_search_sync(keychainSecretSchema(), SECRET_SEARCH_ALL, bound.cancellable(), &error,
                                               "service", service.constData(), "account", account.constData(),
                                               nullptr);
    if (error) {
        // The list is freed on the error path too, before the throw.
        g_list_free_full(items, g_object_unref);
        keychainThrow(error);
    }
    const bool found = items != nullptr;
    g_list_free_full(items, g_object_unref);
    return found;
}

} // namespace MusicAssistantKit
