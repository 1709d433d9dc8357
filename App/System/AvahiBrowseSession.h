// One DNS-SD search over Avahi, for one hosts() stream of SystemServiceBrowser: a browser per
// service type of MusicAssistantDiscovery::serviceTypes(), and for each newly announced service
// one resolution to a host under one deadline.
//
// Resolution (each step frees the resolver before the next):
//   NEW ──"_home-assistant._tcp"──► TXT resolver (no address) ──TXT names a local host──► found
//    │                                   │ nothing in the TXT, or it failed
//    └────────── every type ─────────────┴─► address resolver (IPv4) ──IPv4──► found
//                                                 └── failed / no IPv4 ──► failed
//   the deadline, from the NEW event ──► deadline        cancel() ──► cancelled
// Only the address's dotted decimal text is yielded, never the host name it belongs to; the port
// only as MusicAssistantDiscovery::portForServiceType allows. A service seen on several
// interfaces or protocols is resolved (and may be yielded) once per announcement.
//
// Threads: the session has its own AvahiThreadedPoll (thread "co.quorbel.tavlen.bonjour"). Its
// client, browsers, resolvers and timers are made, used and freed on the poll thread, or on the
// teardown worker under avahi_threaded_poll_lock. start() returns at once: the client is made on
// the poll thread, so no caller waits on D-Bus. cancel() may be called from any thread and
// returns at once; it marks the session cancelled (nothing is resolved or yielded afterwards)
// and tears down on a worker — never the poll thread, never the caller's — because freeing Avahi
// objects makes blocking calls to the daemon. Logs only counts and Avahi error numbers.
#pragma once

#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveredHost.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/thread-watch.h>

namespace Tavlen {

class AvahiBrowseSession : public std::enable_shared_from_this<AvahiBrowseSession> {
public:
    enum class FinishReason { found, failed, deadline, cancelled };

    // What tests follow; every member may be empty. Both are called on the poll thread or the
    // teardown worker, never on the caller's thread.
    struct Observer {
        std::function<void()> began;                // one resolution began (a NEW event)
        std::function<void(FinishReason)> finished; // one resolution ended
        std::function<void()> ended;                // everything is freed and the poll stopped
    };
    using Yield = std::function<void(const MusicAssistantKit::MusicAssistantDiscoveredHost&)>;

    AvahiBrowseSession(Yield yield, std::chrono::milliseconds resolveDeadline, Observer observer = {});
    // Tears down synchronously when cancel() never ran.
    ~AvahiBrowseSession();
    AvahiBrowseSession(const AvahiBrowseSession&) = delete;
    AvahiBrowseSession& operator=(const AvahiBrowseSession&) = delete;

    // Starts the poll thread, which makes the client and the browsers. Once.
    void start();
    // Ends the search; idempotent. The session must be owned by a shared_ptr.
    void cancel();

private:
    struct Browser {
        AvahiBrowseSession* session = nullptr;
        QString type;
        AvahiServiceBrowser* browser = nullptr;
    };
    struct Resolution {
        AvahiBrowseSession* session = nullptr;
        QString type;
        AvahiIfIndex interface = AVAHI_IF_UNSPEC;
        AvahiProtocol protocol = AVAHI_PROTO_UNSPEC;
        QByteArray name;
        QByteArray domain;
        AvahiServiceResolver* resolver = nullptr;
        AvahiTimeout* timer = nullptr;
    };

    // On the poll thread.
    void begin();
    void browserFailed(int error);
    void announced(Browser& browser, AvahiIfIndex interface, AvahiProtocol protocol, const char* name, const char* domain);
    void resolveAddress(Resolution& resolution);
    void finish(Resolution& resolution, FinishReason reason);
    // On the worker, or in the destructor.
    void teardown();

    static void startCallback(AvahiTimeout* timeout, void* userdata);
    static void clientCallback(AvahiClient* client, AvahiClientState state, void* userdata);
    static void browseCallback(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                               AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                               AvahiLookupResultFlags flags, void* userdata);
    static void txtCallback(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol protocol,
                            AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                            const char* hostName, const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                            AvahiLookupResultFlags flags, void* userdata);
    static void addressCallback(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol protocol,
                                AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                                const char* hostName, const AvahiAddress* address, uint16_t port,
                                AvahiStringList* txt, AvahiLookupResultFlags flags, void* userdata);
    static void deadlineCallback(AvahiTimeout* timeout, void* userdata);

    Yield yield_;
    std::chrono::milliseconds resolveDeadline_;
    Observer observer_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> cancelRequested_{false};
    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    std::vector<std::unique_ptr<Browser>> browsers_;
    std::list<std::unique_ptr<Resolution>> resolutions_;
};

} // namespace Tavlen
