/*
 * Encodes and decodes the stream/end payload; its one optional roles list is written only when
 * set.
 */
#include "SendspinKit/Messages/SendspinStreamEnd.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "SendspinKit/Messages/SendspinJSONValues.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

MAJSON SendspinStreamEnd::toJSON() const
{
    MAJSON::Object members;
    if (roles)
        members.append({u"roles"_s, SendspinJSONValues::strings(*roles)});
    return MAJSON(std::move(members));
}

SendspinStreamEnd SendspinStreamEnd::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    // Brace initialization fills the single member, so an object without roles yields nullopt,
    // distinct from an empty list.
    return {reader.optional<QStringList>(u"roles")};
}

} // namespace SendspinKit
