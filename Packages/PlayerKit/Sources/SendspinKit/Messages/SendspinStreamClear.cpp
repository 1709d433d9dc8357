/*
 * Encodes and decodes the stream/clear payload, whose only member, roles, is optional.
 */
#include "SendspinKit/Messages/SendspinStreamClear.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "SendspinKit/Messages/SendspinJSONValues.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

MAJSON SendspinStreamClear::toJSON() const
{
    MAJSON::Object members;
    // With roles unset the object is empty, which fromJSON reads back as nullopt rather than as an
    // empty list.
    if (roles)
        members.append({u"roles"_s, SendspinJSONValues::strings(*roles)});
    return MAJSON(std::move(members));
}

SendspinStreamClear SendspinStreamClear::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    return {reader.optional<QStringList>(u"roles")};
}

} // namespace SendspinKit
