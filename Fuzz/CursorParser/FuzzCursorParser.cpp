// Cursor members: ICO/CUR directories and bitmaps, PNG entries and RIFF animated cursors.
#include "Common/OffscreenApplication.h"
#include "SkinKit/Cursors/CursorParser.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::startOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SkinKit::CursorParser::parse(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
