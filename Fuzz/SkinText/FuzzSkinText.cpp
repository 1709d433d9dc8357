// A skin's text files: the same bytes go to the INI reader, the visualizer colours, the playlist
// style and the region reader, and every region section is rendered as a 275 × 116 mask.
#include "Common/OffscreenApplication.h"
#include "SkinKit/Parsers/IniParser.h"
#include "SkinKit/Parsers/PlaylistStyleParser.h"
#include "SkinKit/Parsers/RegionParser.h"
#include "SkinKit/Parsers/SkinText.h"
#include "SkinKit/Parsers/VisColorParser.h"

#include <QImage>
#include <QSizeF>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::startOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    SkinKit::IniParser::parse(SkinKit::SkinText::decode(bytes));
    SkinKit::VisColorParser::parseCounted(bytes);
    SkinKit::PlaylistStyleParser::parse(bytes);
    const SkinKit::SkinRegion region = SkinKit::RegionParser::parse(bytes);
    for (const auto& polygons : region.sections)
        SkinKit::SkinRegion::maskImage(polygons, QSizeF(275, 116), 1);
    return 0;
}
