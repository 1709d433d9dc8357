/*
 * Converts the device description to and from a JSON object with three string members,
 * product_name, manufacturer and software_version.
 */
#include "SendspinKit/Messages/SendspinDeviceInfo.h"

#include "MusicAssistantKit/MAObjectReader.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

MAJSON SendspinDeviceInfo::toJSON() const
{
    return MAJSON(MAJSON::Object{
        {u"product_name"_s, productName},
        {u"manufacturer"_s, manufacturer},
        {u"software_version"_s, softwareVersion},
    });
}

SendspinDeviceInfo SendspinDeviceInfo::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    // All three are required and must be strings; empty strings are accepted as they are.
    const MAObjectReader reader(json, path);
    SendspinDeviceInfo record;
    record.productName = reader.required<QString>(u"product_name");
    record.manufacturer = reader.required<QString>(u"manufacturer");
    record.softwareVersion = reader.required<QString>(u"software_version");
    return record;
}

} // namespace SendspinKit
