/*
 * Creates one URLSessionSendspinTransport per URL. All of them share one sleeper, which bounds
 * their opening and closing: the injected one, or the shared system clock when it is null.
 */
#include "SendspinKit/Transport/URLSessionSendspinTransportFactory.h"

#include "SendspinKit/Transport/URLSessionSendspinTransport.h"
#include "Support/SystemClock.h"

namespace SendspinKit {

URLSessionSendspinTransportFactory::URLSessionSendspinTransportFactory(Support::Sleeper* sleeper)
    : sleeper_(sleeper ? *sleeper : Support::SystemClock::shared())
{
}

std::unique_ptr<SendspinTransport> URLSessionSendspinTransportFactory::makeTransport(const QUrl& url)
{
    return std::make_unique<URLSessionSendspinTransport>(url, sleeper_);
}

} // namespace SendspinKit
