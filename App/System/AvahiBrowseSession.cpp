/*
 * Runs one DNS-SD search on its own Avahi threaded poll. start queues a zero-delay timeout whose
 * callback, on the poll thread, creates the client and one browser per service type. Each NEW
 * announcement becomes a Resolution in resolutions_, with its own deadline timer and a resolver
 * chain: TXT then IPv4 address, or address alone. finish frees that resolver and timer, drops the
 * Resolution and notifies the observer. Callbacks get raw Browser or Resolution pointers as
 * userdata, so those objects stay put until their Avahi objects are freed. cancelled_ gates every
 * callback.
 */
#include "System/AvahiBrowseSession.h"

#include "MusicAssistantKit/Discovery/MusicAssistantDiscovery.h"
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryLog.h"
#include "System/TxtRecord.h"

#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/timeval.h>

#include <QThreadPool>

namespace Tavlen {

using MusicAssistantKit::lcMusicAssistantDiscovery;
using MusicAssistantKit::MusicAssistantDiscoveredHost;
namespace Discovery = MusicAssistantKit::MusicAssistantDiscovery;

namespace {

// Logs at info level with only the numeric code and Avahi's text for it.
void avahiSessionLogBrowserFailed(int error)
{
    qCInfo(lcMusicAssistantDiscovery).noquote()
        << QStringLiteral("browser failed %1 (%2)").arg(long(error)).arg(QString::fromUtf8(avahi_strerror(error)));
}

} // namespace

AvahiBrowseSession::AvahiBrowseSession(Yield yield, std::chrono::milliseconds resolveDeadline, Observer observer)
    : yield_(std::move(yield)), resolveDeadline_(resolveDeadline), observer_(std::move(observer))
{
}

AvahiBrowseSession::~AvahiBrowseSession()
{
    // Set first so a callback still running on the poll thread does nothing while teardown waits
    // for the lock. After cancel(), the worker's lambda holds a shared_ptr, so the destructor runs
    // only once that teardown is done; this second pass then finds poll_ null, browsers_ empty and
    // ended already cleared, and does nothing.
    cancelled_ = true;
    teardown();
}

void AvahiBrowseSession::start()
{
    poll_ = avahi_threaded_poll_new();
    if (!poll_) {
        // Without a poll nothing can be browsed, so one failure line is logged per service type,
        // as if each browser had failed.
        for (qsizetype i = 0; i < Discovery::serviceTypes().size(); ++i)
            avahiSessionLogBrowserFailed(AVAHI_ERR_NO_MEMORY);
        return;
    }
    // The client is made on the poll thread, at its first turn: an immediate timeout.
    const AvahiPoll* api = avahi_threaded_poll_get(poll_);
    struct timeval now {};
    avahi_elapse_time(&now, 0, 0);
    // The timeout's userdata is this, so the session must outlive the poll thread; teardown stops
    // the poll before the session can go.
    api->timeout_new(api, &now, &AvahiBrowseSession::startCallback, this);
    // On failure the poll is freed and poll_ cleared, so a later teardown skips all Avahi cleanup
    // and only reports ended.
    if (avahi_threaded_poll_start(poll_) < 0) {
        avahi_threaded_poll_free(poll_);
        poll_ = nullptr;
        for (qsizetype i = 0; i < Discovery::serviceTypes().size(); ++i)
            avahiSessionLogBrowserFailed(AVAHI_ERR_FAILURE);
    }
}

void AvahiBrowseSession::cancel()
{
    // exchange lets only the first caller through; any later cancel(), from any thread, returns
    // here, so teardown is queued once.
    if (cancelRequested_.exchange(true))
        return;
    // Callbacks that run from now on skip everything; the objects go on the worker.
    cancelled_ = true;
    // shared_from_this throws std::bad_weak_ptr when no shared_ptr owns the session; the copy
    // captured by the lambda keeps the session alive until the worker's teardown returns.
    std::shared_ptr<AvahiBrowseSession> self = shared_from_this();
    QThreadPool::globalInstance()->start([self] { self->teardown(); });
}

void AvahiBrowseSession::teardown()
{
    if (poll_) {
        // Holding the poll lock keeps the poll thread out of every callback while resolvers,
        // timers and browsers are freed.
        avahi_threaded_poll_lock(poll_);
        const AvahiPoll* api = avahi_threaded_poll_get(poll_);
        for (const std::unique_ptr<Resolution>& resolution : resolutions_) {
            if (resolution->resolver)
                avahi_service_resolver_free(resolution->resolver);
            if (resolution->timer)
                api->timeout_free(resolution->timer);
            // Each resolution still open is reported as cancelled, one finished call apiece, so
            // every began is matched by exactly one finished.
            if (observer_.finished)
                observer_.finished(FinishReason::cancelled);
        }
        resolutions_.clear();
        for (const std::unique_ptr<Browser>& browser : browsers_) {
            if (browser->browser)
                avahi_service_browser_free(browser->browser);
            // The Browser objects themselves live until the clear below, since browseCallback's
            // userdata points at them.
            browser->browser = nullptr;
        }
        avahi_threaded_poll_unlock(poll_);
        // Stopping joins the poll thread, so it must not hold the lock.
        avahi_threaded_poll_stop(poll_);
        // The client is freed only after the poll thread has stopped, so clientCallback cannot run
        // during or after the free.
        if (client_)
            avahi_client_free(client_);
        client_ = nullptr;
        avahi_threaded_poll_free(poll_);
        poll_ = nullptr;
    }
    // Reached even without a poll, so ended is still reported after a failed start.
    browsers_.clear();
    if (observer_.ended) {
        // Taken out before the call so ended runs at most once, even though the destructor runs
        // teardown a second time.
        std::function<void()> ended = std::exchange(observer_.ended, nullptr);
        ended();
    }
}

// Poll thread ------------------------------------------------------------------------------------

void AvahiBrowseSession::startCallback(AvahiTimeout* timeout, void* userdata)
{
    auto* session = static_cast<AvahiBrowseSession*>(userdata);
    // The one-shot start timeout is held nowhere else, so it frees itself first.
    avahi_threaded_poll_get(session->poll_)->timeout_free(timeout);
    // A cancel() that lands before the poll's first turn leaves the client unmade, and no browser
    // exists.
    if (!session->cancelled_)
        session->begin();
}

void AvahiBrowseSession::begin()
{
    // Flags 0: an absent daemon fails here at once; nothing waits for one to appear.
    int error = 0;
    // client_ is written on the poll thread; the teardown worker reads it only after the poll
    // thread has been joined.
    client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AvahiClientFlags(0), &AvahiBrowseSession::clientCallback,
                               this, &error);
    // Without a client no browser is made: one failure line is logged per service type, and the
    // session stays idle until cancel or destruction.
    if (!client_) {
        for (qsizetype i = 0; i < Discovery::serviceTypes().size(); ++i)
            avahiSessionLogBrowserFailed(error);
        return;
    }
    for (const QString& type : Discovery::serviceTypes()) {
        auto browser = std::make_unique<Browser>();
        browser->session = this;
        browser->type = type;
        browser->browser = avahi_service_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                     type.toUtf8().constData(), nullptr, AvahiLookupFlags(0),
                                                     &AvahiBrowseSession::browseCallback, browser.get());
        // A browser that could not be made is still kept with a null pointer, so the list keeps
        // one entry per type and clientCallback skips it.
        if (!browser->browser)
            avahiSessionLogBrowserFailed(avahi_client_errno(client_));
        // Each Browser is held by unique_ptr, so the address passed as userdata stays fixed as the
        // vector grows.
        browsers_.push_back(std::move(browser));
    }
}

void AvahiBrowseSession::clientCallback(AvahiClient* client, AvahiClientState state, void* userdata)
{
    auto* session = static_cast<AvahiBrowseSession*>(userdata);
    // Any other client state is ignored.
    if (state != AVAHI_CLIENT_FAILURE || session->cancelled_)
        return;
    // The daemon went: every browser of this client has failed with it.
    for (const std::unique_ptr<Browser>& browser : session->browsers_) {
        // One log line per browser that was made; the ones never made were already logged in
        // begin.
        if (browser->browser)
            avahiSessionLogBrowserFailed(avahi_client_errno(client));
    }
}

void AvahiBrowseSession::browseCallback(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                                        AvahiBrowserEvent event, const char* name, const char*, const char* domain,
                                        AvahiLookupResultFlags, void* userdata)
{
    auto* browser = static_cast<Browser*>(userdata);
    AvahiBrowseSession* session = browser->session;
    if (session->cancelled_)
        return;
    // Only logged; the browser is not freed here and stays in browsers_ until teardown.
    if (event == AVAHI_BROWSER_FAILURE) {
        session->browserFailed(avahi_client_errno(session->client_));
        return;
    }
    // Every other event, a removal included, is ignored.
    if (event == AVAHI_BROWSER_NEW)
        session->announced(*browser, interface, protocol, name, domain);
}

void AvahiBrowseSession::browserFailed(int error)
{
    avahiSessionLogBrowserFailed(error);
}

void AvahiBrowseSession::announced(Browser& browser, AvahiIfIndex interface, AvahiProtocol protocol, const char* name,
                                   const char* domain)
{
    // Held in a list of unique_ptr so this address, the userdata of the timer and both resolvers,
    // stays valid until finish removes it.
    auto owned = std::make_unique<Resolution>();
    Resolution& resolution = *owned;
    resolution.session = this;
    resolution.type = browser.type;
    resolution.interface = interface;
    resolution.protocol = protocol;
    // A null name or domain becomes an empty string, so constData() below never yields null.
    resolution.name = QByteArray(name ? name : "");
    resolution.domain = QByteArray(domain ? domain : "");
    resolutions_.push_back(std::move(owned));
    if (observer_.began)
        observer_.began();

    // One deadline over every step of this resolution.
    const AvahiPoll* api = avahi_threaded_poll_get(poll_);
    struct timeval deadline {};
    // The first argument is milliseconds from now: 1500 ms fires 1.5 s after the NEW event, and a
    // negative deadline such as -20 ms clamps to 0 and fires at the next poll turn.
    avahi_elapse_time(&deadline, unsigned(qMax<qint64>(0, resolveDeadline_.count())), 0);
    resolution.timer = api->timeout_new(api, &deadline, &AvahiBrowseSession::deadlineCallback, &resolution);

    // Types whose TXT can name the host get a TXT-only resolver first; if that resolver cannot be
    // made, the address resolver is tried at once.
    if (Discovery::readsHostFromTXT(resolution.type)) {
        resolution.resolver = avahi_service_resolver_new(
            client_, interface, protocol, resolution.name.constData(), resolution.type.toUtf8().constData(),
            resolution.domain.constData(), AVAHI_PROTO_UNSPEC, AVAHI_LOOKUP_NO_ADDRESS,
            &AvahiBrowseSession::txtCallback, &resolution);
        if (resolution.resolver)
            return;
    }
    resolveAddress(resolution);
}

void AvahiBrowseSession::resolveAddress(Resolution& resolution)
{
    // AVAHI_PROTO_INET asks for an IPv4 address; addressCallback still checks the family it gets.
    resolution.resolver = avahi_service_resolver_new(
        client_, resolution.interface, resolution.protocol, resolution.name.constData(),
        resolution.type.toUtf8().constData(), resolution.domain.constData(), AVAHI_PROTO_INET, AvahiLookupFlags(0),
        &AvahiBrowseSession::addressCallback, &resolution);
    // Refused (a flood past the daemon's per-client limit, a daemon that went): nothing.
    if (!resolution.resolver)
        finish(resolution, FinishReason::failed);
}

void AvahiBrowseSession::txtCallback(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol,
                                     AvahiResolverEvent event, const char*, const char*, const char*, const char*,
                                     const AvahiAddress*, uint16_t, AvahiStringList* txt, AvahiLookupResultFlags,
                                     void* userdata)
{
    auto* resolution = static_cast<Resolution*>(userdata);
    AvahiBrowseSession* session = resolution->session;
    std::optional<QString> host;
    if (event == AVAHI_RESOLVER_FOUND)
        host = Discovery::hostFromTXT(TxtRecord::dictionary(txt));
    // Freed and cleared before any next step, so resolveAddress can store its own resolver in the
    // same field, and neither finish nor teardown frees this one again.
    avahi_service_resolver_free(resolver);
    resolution->resolver = nullptr;
    if (session->cancelled_)
        return;
    if (host) {
        // A host read from TXT is yielded with no port.
        session->yield_(MusicAssistantDiscoveredHost{*host, std::nullopt});
        session->finish(*resolution, FinishReason::found);
        return;
    }
    session->resolveAddress(*resolution);
}

void AvahiBrowseSession::addressCallback(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                                         const char*, const char*, const char*, const char*,
                                         const AvahiAddress* address, uint16_t port, AvahiStringList*,
                                         AvahiLookupResultFlags, void* userdata)
{
    auto* resolution = static_cast<Resolution*>(userdata);
    AvahiBrowseSession* session = resolution->session;
    if (session->cancelled_)
        return;
    // An IPv4 answer is required even though IPv4 was asked for; anything else ends the resolution
    // as failed.
    if (event != AVAHI_RESOLVER_FOUND || !address || address->proto != AVAHI_PROTO_INET) {
        session->finish(*resolution, FinishReason::failed);
        return;
    }
    // Sized by Avahi to fit any address's text.
    char text[AVAHI_ADDRESS_STR_MAX] = {};
    avahi_address_snprint(text, sizeof text, address);
    session->yield_(MusicAssistantDiscoveredHost{
        QString::fromLatin1(text), Discovery::portForServiceType(resolution->type, int(port))});
    // The address resolver is still stored here, so finish frees it.
    session->finish(*resolution, FinishReason::found);
}

void AvahiBrowseSession::deadlineCallback(AvahiTimeout*, void* userdata)
{
    auto* resolution = static_cast<Resolution*>(userdata);
    AvahiBrowseSession* session = resolution->session;
    if (session->cancelled_)
        return;
    // The timer has fired, but finish still frees it through timeout_free, along with any resolver
    // in flight.
    session->finish(*resolution, FinishReason::deadline);
}

void AvahiBrowseSession::finish(Resolution& resolution, FinishReason reason)
{
    // finish frees what the resolution still holds, then removes it from resolutions_, which
    // destroys it, so the reference is dead after remove_if. The reason is reported only after
    // that.
    if (resolution.resolver)
        avahi_service_resolver_free(resolution.resolver);
    if (resolution.timer)
        avahi_threaded_poll_get(poll_)->timeout_free(resolution.timer);
    resolutions_.remove_if([&resolution](const std::unique_ptr<Resolution>& held) { return held.get() == &resolution; });
    if (observer_.finished)
        observer_.finished(reason);
}

} // namespace Tavlen
