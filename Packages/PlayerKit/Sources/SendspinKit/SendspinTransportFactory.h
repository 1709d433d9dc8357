// Makes one transport per connection of a Sendspin session. Never fails; opens nothing.
#pragma once

#include "SendspinKit/SendspinTransport.h"

#include <memory>

namespace SendspinKit {

class SendspinTransportFactory {
public:
    virtual ~SendspinTransportFactory() = default;
    virtual std::unique_ptr<SendspinTransport> makeTransport(const QUrl& url) = 0;
};

} // namespace SendspinKit
