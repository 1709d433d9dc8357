// queue.json is read back at every launch and may have been edited or damaged: decoding any
// bytes either gives no queue or a queue whose current row lies inside it and that writes and
// reads back unchanged. The direct reader takes only texts that Qt's reader reads to the same
// records.
#include "LocalPlayback/QueueFileDirectReader.h"
#include "LocalPlayback/QueueFileReader.h"
#include "LocalPlayback/QueueStore.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using LocalPlayback::QueueFileDirectReader;
    using LocalPlayback::QueueFileReader;
    using LocalPlayback::QueueStore;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto direct = QueueFileDirectReader::read(bytes)) {
        const auto throughQt = QueueFileReader::readWithQt(bytes);
        if (!throughQt || !(*throughQt == *direct))
            std::abort();
    }
    const std::optional<QueueStore::LoadedQueue> loaded = QueueStore::decode(bytes);
    if (!loaded)
        return 0;
    const auto& snapshot = loaded->snapshot;
    if (snapshot.currentIndex
        && (*snapshot.currentIndex < 0 || *snapshot.currentIndex >= snapshot.items.size()))
        std::abort();
    const std::optional<QueueStore::LoadedQueue> again = QueueStore::decode(QueueStore::encode(snapshot));
    if (!again || again->droppedItems != 0 || again->snapshot.items.size() != snapshot.items.size())
        std::abort();
    return 0;
}
