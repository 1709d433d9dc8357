// Skin archives from memory: the ZIP central directory walk, member caps and extraction.
#include "Common/OffscreenApplication.h"
#include "SkinKit/Archive/ZipArchiveReader.h"
#include "SkinKit/SkinError.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::startOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        SkinKit::ZipArchiveReader::readBuffer(bytes, SkinKit::SkinArchive::Limits(1024 * 1024, 4 * 1024 * 1024));
    } catch (const SkinKit::SkinError&) {
    }
    return 0;
}
