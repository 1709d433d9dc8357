/*
 * Implements the legacy keychain port with libsecret's synchronous calls, matching items by the
 * "service" attribute under the shared keychain schema. Each call builds a GCancellable tied to
 * the token for as long as the call lasts. Cancelling the token from another thread therefore
 * makes the blocking libsecret call return with an error, which becomes a failed answer carrying
 * the GError's code.
 */
#include "SecretServiceLegacyKeychain.h"

#include "MusicAssistantKit/Settings/KeychainSecretSchema.h"

#include <memory>

namespace Tavlen {

namespace {

// A GCancellable cancelled with the token, for one blocking call.
class LegacyKeychainCancellable {
public:
    explicit LegacyKeychainCancellable(const Support::CancellationToken& token)
        : cancellable_(g_cancellable_new())
    {
        GCancellable* cancellable = cancellable_;
        // The callback captures the raw pointer. That is only sound because the destructor ends
        // the registration before it drops the reference.
        registration_ = token.onCancel([cancellable] { g_cancellable_cancel(cancellable); });
    }
    // The order matters: clearing the registration first means the unref below can never free the
    // cancellable under a running callback.
    ~LegacyKeychainCancellable()
    {
        registration_ = {}; // waits for a callback still running on another thread
        g_object_unref(cancellable_);
    }
    LegacyKeychainCancellable(const LegacyKeychainCancellable&) = delete;
    LegacyKeychainCancellable& operator=(const LegacyKeychainCancellable&) = delete;

    GCancellable* get() const { return cancellable_; }

private:
    GCancellable* cancellable_;
    Support::CancellationRegistration registration_;
};

// Takes ownership of `error`: its code is copied out before the error is freed.
LegacyKeychainAnswer legacyKeychainFailure(GError* error)
{
    const int code = error->code;
    g_error_free(error);
    return LegacyKeychainAnswer::failed(code);
}

} // namespace

LegacyKeychainAnswer SecretServiceLegacyKeychain::search(const QString& service, Support::CancellationToken token)
{
    const QByteArray serviceUtf8 = service.toUtf8();
    LegacyKeychainCancellable cancellable(token);
    GError* error = nullptr;
    // SECRET_SEARCH_ALL asks for every matching item, but only whether the list is empty is used.
    // No flag asks to unlock items or load secrets.
    GList* items = secret_password_search_sync(MusicAssistantKit::keychainSecretSchema(), SECRET_SEARCH_ALL,
                                               cancellable.get(), &error, "service", serviceUtf8.constData(),
                                               nullptr);
    if (error) {
        // The list is released on the error path as well as on success.
        g_list_free_full(items, g_object_unref);
        return legacyKeychainFailure(error);
    }
    const bool any = items != nullptr;
    g_list_free_full(items, g_object_unref);
    return any ? LegacyKeychainAnswer::found() : LegacyKeychainAnswer::notFound();
}

LegacyKeychainAnswer SecretServiceLegacyKeychain::remove(const QString& service, Support::CancellationToken token)
{
    const QByteArray serviceUtf8 = service.toUtf8();
    LegacyKeychainCancellable cancellable(token);
    GError* error = nullptr;
    // libsecret reports TRUE when it deleted at least one item and FALSE when nothing matched.
    // These map to found and notFound.
    const gboolean removed = secret_password_clear_sync(MusicAssistantKit::keychainSecretSchema(), cancellable.get(),
                                                        &error, "service", serviceUtf8.constData(), nullptr);
    if (error)
        return legacyKeychainFailure(error);
    return removed ? LegacyKeychainAnswer::found() : LegacyKeychainAnswer::notFound();
}

} // namespace Tavlen
