// Every value a stream yields until it ends, for tests of the contract's streams:
//
//   EXPECT_EQ(TestSupport::runTask(drain(backend->queue(on))), QList {RemoteQueueSnapshot::empty(on)});
#pragma once

#include "Support/Channel.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace MusicBackendKitTestSupport {

template <typename T>
QCoro::Task<QList<T>> drain(Support::Channel<T> channel)
{
    QList<T> values;
    while (std::optional<T> value = co_await channel.next())
        values.append(std::move(*value));
    co_return values;
}

} // namespace MusicBackendKitTestSupport
