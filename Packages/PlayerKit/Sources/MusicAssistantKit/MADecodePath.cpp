/*
 * Renders a path by walking parent links up to the root, prepending each component; the root node
 * itself contributes nothing.
 */
#include "MusicAssistantKit/MADecodePath.h"

namespace MusicAssistantKit {

QStringList MADecodePath::components() const
{
    QStringList result;
    for (const MADecodePath* node = this; node->parent_; node = node->parent_)
        result.prepend(node->index_ >= 0 ? QString::number(node->index_) : node->key_.toString());
    return result;
}

} // namespace MusicAssistantKit
