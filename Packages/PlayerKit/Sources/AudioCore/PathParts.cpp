/*
 * Splits a path at its last slash and the name at its last dot. A dot at position 0 does not
 * count, so ".hidden" is all stem.
 */
#include "AudioCore/PathParts.h"

namespace AudioCore {

namespace {

qsizetype extensionDot(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? dot : -1;
}

} // namespace

QString PathParts::fileName(const QString& path)
{
    // With no slash, lastIndexOf gives -1 and the whole path is the name; a trailing slash gives
    // an empty name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString PathParts::stem(const QString& path)
{
    const QString name = fileName(path);
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

QString PathParts::extension(const QString& path)
{
    const QString name = fileName(path);
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

} // namespace AudioCore
