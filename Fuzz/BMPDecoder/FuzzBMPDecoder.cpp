// The own BMP decoder: headers, palettes, bit fields and RLE streams.
#include "Common/OffscreenApplication.h"
#include "SkinKit/Parsers/BMPDecoder.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::startOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SkinKit::BMPDecoder::decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
