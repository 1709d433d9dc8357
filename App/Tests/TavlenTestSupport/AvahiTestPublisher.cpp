/*
 * Publishes entries through a libavahi-client whose work runs on a threaded poll. publish() adds
 * records to one entry group under the poll lock and commits it. It then waits on a condition
 * variable until the group callback, on the poll thread, records whether the group was
 * established.
 */
#include "TavlenTestSupport/AvahiTestPublisher.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/address.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>

#include <chrono>

namespace TavlenTestSupport {

struct AvahiTestPublisherCallbacks {
    // Runs on the poll thread. It settles the outcome only on established, collision or failure;
    // registering and uncommitted states are ignored.
    static void group(AvahiEntryGroup*, AvahiEntryGroupState state, void* userdata)
    {
        auto* publisher = static_cast<AvahiTestPublisher*>(userdata);
        if (state != AVAHI_ENTRY_GROUP_ESTABLISHED && state != AVAHI_ENTRY_GROUP_COLLISION &&
            state != AVAHI_ENTRY_GROUP_FAILURE)
            return;
        {
            std::lock_guard lock(publisher->mutex_);
            publisher->established_ = state == AVAHI_ENTRY_GROUP_ESTABLISHED;
        }
        publisher->changed_.notify_all();
    }
    static void client(AvahiClient*, AvahiClientState, void*) {}
};

// If the client cannot be created, client_ stays null and publish() answers false. The poll thread
// starts either way.
AvahiTestPublisher::AvahiTestPublisher()
{
    poll_ = avahi_threaded_poll_new();
    int error = 0;
    client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AvahiClientFlags(0), &AvahiTestPublisherCallbacks::client,
                               this, &error);
    avahi_threaded_poll_start(poll_);
}

AvahiTestPublisher::~AvahiTestPublisher()
{
    // Stopping the poll thread first means no callback touches this object while the group and
    // client are freed.
    avahi_threaded_poll_stop(poll_);
    if (group_)
        avahi_entry_group_free(group_);
    if (client_)
        avahi_client_free(client_);
    avahi_threaded_poll_free(poll_);
}

bool AvahiTestPublisher::publish(const QList<Service>& services, const QList<Address>& addresses)
{
    if (!client_)
        return false;
    // The Avahi calls below are made under the poll lock, because the poll thread runs alongside
    // this one.
    avahi_threaded_poll_lock(poll_);
    bool added = true;
    // The group is created on the first call and reused by later calls.
    if (!group_)
        group_ = avahi_entry_group_new(client_, &AvahiTestPublisherCallbacks::group, this);
    added = group_ != nullptr;
    for (const Address& address : addresses) {
        AvahiAddress parsed{};
        // An address that does not parse, or an earlier failure, stops all further adding, and
        // nothing is committed.
        if (!added || !avahi_address_parse(address.address.toUtf8().constData(), AVAHI_PROTO_UNSPEC, &parsed)) {
            added = false;
            break;
        }
        added = avahi_entry_group_add_address(group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AVAHI_PUBLISH_NO_REVERSE,
                                              address.host.toUtf8().constData(), &parsed) == 0;
    }
    for (const Service& service : services) {
        if (!added)
            break;
        AvahiStringList* txt = nullptr;
        // Adding to the list prepends each entry, so walking txt backwards leaves the entries in
        // the order given.
        for (auto entry = service.txt.crbegin(); entry != service.txt.crend(); ++entry)
            txt = avahi_string_list_add_arbitrary(txt, reinterpret_cast<const uint8_t*>(entry->constData()),
                                                  size_t(entry->size()));
        const QByteArray host = service.host.toUtf8();
        added = avahi_entry_group_add_service_strlst(group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                     service.name.toUtf8().constData(),
                                                     service.type.toUtf8().constData(), nullptr,
                                                     host.isEmpty() ? nullptr : host.constData(), service.port,
                                                     txt) == 0;
        avahi_string_list_free(txt);
    }
    if (added)
        added = avahi_entry_group_commit(group_) == 0;
    // The lock is released before waiting; otherwise the group callback could never run.
    avahi_threaded_poll_unlock(poll_);
    if (!added)
        return false;
    std::unique_lock lock(mutex_);
    // Waits up to 10 s; if no outcome arrives, value_or answers false.
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return established_.has_value(); });
    return established_.value_or(false);
}

} // namespace TavlenTestSupport
