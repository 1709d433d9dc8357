/*
 * Reads a file's track and disc numbers from its tag text: read takes the tags from the file,
 * numbers passes each present text to parse, and parse keeps only a positive whole number taken
 * from the first non-empty piece between slashes.
 */
#include "FolderBackendKit/FolderTrackNumbers.h"

#include "AudioCore/Import/TrackTagReader.h"
#include "AudioCore/WhiteSpace.h"

#include <QRegularExpression>
#include <QStringList>

namespace FolderBackendKit {

std::optional<qint64> FolderTrackNumbers::parse(const QString& text)
{
    const QStringList pieces = text.split(u'/', Qt::SkipEmptyParts);
    // When no piece is left, as for "" or "/", the whole text is tried; it then trims to empty or
    // fails the pattern.
    const QString first = pieces.isEmpty() ? text : pieces.first();
    const QStringView trimmed = AudioCore::WhiteSpace::trimmed(first);
    if (trimmed.isEmpty())
        return std::nullopt;
    // The anchored pattern turns down text such as "3 of 12" or "3a" before conversion; ok still
    // fails for a digit string too long for 64 bits.
    static const QRegularExpression integer(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    if (!integer.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

FolderTrackNumbers::Numbers FolderTrackNumbers::numbers(const std::optional<QString>& trackText,
                                                        const std::optional<QString>& discText)
{
    return Numbers{trackText ? parse(*trackText) : std::nullopt, discText ? parse(*discText) : std::nullopt};
}

FolderTrackNumbers::Numbers FolderTrackNumbers::read(const QString& path)
{
    const AudioCore::TrackTags tags = AudioCore::TrackTagReader::read(path);
    return numbers(tags.trackNumber, tags.discNumber);
}

} // namespace FolderBackendKit
