// Fuzzes the reader of the user-defaults file, the one file of ours a user may edit by hand.
// Beyond not crashing, whatever it accepts must survive a write and a second read unchanged.
#include "Support/DefaultsCodec.h"
#include "Support/DefaultsValue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto values = Support::DefaultsCodec::decode(bytes);
    if (!values)
        return 0;
    const auto again = Support::DefaultsCodec::decode(Support::DefaultsCodec::encode(*values));
    if (!again || !Support::DefaultsValue::same(QVariant(*again), QVariant(*values)))
        std::abort();
    return 0;
}
