// A folder's index cache file is read at every connect and may have been edited or damaged:
// decoding any bytes either gives no index or an index whose summary matches its lists and
// that encodes and decodes back equal (unless it holds a number the writer refuses).
#include "FolderBackendKit/FolderIndexCache.h"
#include "FolderBackendKit/FolderIndexCoding.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FolderBackendKit;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<FolderIndex> index = FolderIndexCoding::decode(bytes);
    if (!index)
        return 0;
    if (index->summary != index->countedSummary())
        std::abort();
    QByteArray encoded;
    try {
        encoded = FolderIndexCoding::encode(*index);
    } catch (const FolderIndexCache::EncodingError&) {
        return 0;
    }
    const std::optional<FolderIndex> again = FolderIndexCoding::decode(encoded);
    if (!again || !again->hasSameContent(*index) || again->builtAt != index->builtAt)
        std::abort();
    return 0;
}
