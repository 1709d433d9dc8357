/*
 * Builds one socket transport per call for the given base address; the factory keeps no state
 * between calls.
 */
#include "MusicAssistantKit/Transport/URLSessionWebSocketTransportFactory.h"

#include "MusicAssistantKit/Transport/URLSessionWebSocketTransport.h"

namespace MusicAssistantKit {

std::unique_ptr<MAWebSocketTransport> URLSessionWebSocketTransportFactory::makeTransport(const QUrl& baseURL)
{
    return std::make_unique<URLSessionWebSocketTransport>(baseURL);
}

} // namespace MusicAssistantKit
