// The RIFF walk collects the first usable "anih" header, the last "rate" and "seq " lists and
// the "icon" chunks inside "fram" lists; then the icons are decoded once each and the steps are
// laid out. A chunk that overruns its container fails the whole file.
#include "SkinKit/Cursors/AniParser.h"

#include "SkinKit/Cursors/CursorBitmap.h"
#include "SkinKit/Parsers/ByteReader.h"

#include <QHash>
#include <QList>
#include <algorithm>

namespace SkinKit {

namespace {

// Nesting deeper than this many LIST levels, with the top level at depth 0, fails the whole walk.
constexpr int maxDepth = 4;
constexpr int maxIcons = 256;
// Caps the header's step count and the number of values read from each rate or seq chunk.
constexpr std::int64_t maxSteps = 1024;
constexpr std::uint32_t maxRateJiffies = 16777216;

struct AniHeader {
    std::uint32_t steps = 0;
    std::uint32_t rateJiffies = 0;
    std::uint32_t flags = 0;
};

struct Range {
    std::int64_t start = 0;
    std::int64_t size = 0;
};

struct Collected {
    std::optional<AniHeader> header;
    std::optional<QList<std::uint32_t>> rates;
    std::optional<QList<std::uint32_t>> sequence;
    QList<Range> icons;
};

QList<std::uint32_t> values(ByteReader& reader, std::int64_t start, std::uint32_t size)
{
    QList<std::uint32_t> result;
    reader.position = start;
    // A chunk of 10 bytes yields two values and its trailing two bytes are ignored; a value the
    // reader cannot give becomes 0.
    const std::int64_t count = std::min<std::int64_t>(size / 4, maxSteps);
    result.reserve(count);
    for (std::int64_t i = 0; i < count; ++i)
        result.append(reader.u32().value_or(0));
    return result;
}

bool walk(QByteArrayView data, std::int64_t start, std::int64_t end, bool inFrame, int depth,
          Collected& collected)
{
    if (depth > maxDepth)
        return false;
    ByteReader reader(data);
    std::int64_t position = start;
    while (end - position >= 8) {
        reader.position = position;
        const auto id = reader.bytes(4);
        const auto size = reader.u32();
        if (!id || !size)
            return false;
        const std::int64_t dataStart = position + 8;
        // A chunk whose declared size runs past its container's end fails the file, as does a
        // truncated chunk header.
        if (std::int64_t(*size) > end - dataStart)
            return false;
        if (*id == "LIST") {
            // A LIST must hold its four-byte type, and its children are walked after that type.
            // Icons count only when directly inside a "fram" list, because a nested list of
            // another type resets inFrame.
            if (*size < 4)
                return false;
            const auto type = reader.bytes(4);
            if (!type || !walk(data, dataStart + 4, dataStart + *size, *type == "fram", depth + 1, collected))
                return false;
        } else if (*id == "anih") {
            // Only the first anih of at least 36 bytes is used; shorter ones are skipped. Steps
            // sit at offset 8, rate at 28 and flags at 32.
            if (*size >= 36 && !collected.header) {
                reader.position = dataStart + 8;
                const auto steps = reader.u32();
                reader.position = dataStart + 28;
                const auto rate = reader.u32();
                const auto flags = reader.u32();
                if (!steps || !rate || !flags)
                    return false;
                collected.header = AniHeader{std::min<std::uint32_t>(*steps, maxSteps),
                                             std::min(*rate, maxRateJiffies), *flags};
            }
        } else if (*id == "rate") {
            // A later rate or seq chunk replaces an earlier one.
            collected.rates = values(reader, dataStart, *size);
        } else if (*id == "seq ") {
            collected.sequence = values(reader, dataStart, *size);
        } else if (*id == "icon") {
            if (inFrame && *size > 0 && collected.icons.size() < maxIcons)
                collected.icons.append(Range{dataStart, *size});
        }
        // Chunk data is padded to an even length: a 5-byte chunk starting at 12 puts the next one
        // at 12 + 8 + 6 = 26.
        position = dataStart + *size + (*size % 2);
    }
    return true;
}

} // namespace

std::optional<SkinCursor> AniParser::parse(QByteArrayView bytes)
{
    PixelBudget budget;
    return parse(bytes, budget);
}

std::optional<SkinCursor> AniParser::parse(QByteArrayView bytes, PixelBudget& budget)
{
    ByteReader reader(bytes);
    const auto riff = reader.bytes(4);
    const auto riffSize = reader.u32();
    const auto form = reader.bytes(4);
    if (!riff || *riff != "RIFF" || !riffSize || !form || *form != "ACON")
        return std::nullopt;

    Collected collected;
    // The walk ends at the smaller of the buffer length and the RIFF size plus 8. A RIFF size of
    // 100 in a 60-byte file ends at 60.
    const std::int64_t end = std::min<std::int64_t>(bytes.size(), std::int64_t(*riffSize) + 8);
    if (!walk(bytes, 12, end, false, 0, collected))
        return std::nullopt;
    // A file is refused when it has no usable header, when bit 0 of its flags is clear, or when it
    // has no icon inside a fram list.
    if (!collected.header || (collected.header->flags & 1) == 0 || collected.icons.isEmpty())
        return std::nullopt;

    SkinCursor cursor;
    QHash<std::int64_t, int> frameOfIcon;
    for (qsizetype i = 0; i < collected.icons.size(); ++i) {
        const Range& range = collected.icons[i];
        // Decoding stops once the budget could not cover a frame of the largest size, so later
        // icons are never decoded.
        if (budget.remaining() < CursorBitmap::maxFramePixels)
            break;
        if (auto frame = CursorBitmap::decode(bytes.sliced(range.start, range.size))) {
            budget.take(std::int64_t(frame->image.width()) * frame->image.height());
            // Maps the icon's position among the collected icons to its frame index; an icon that
            // fails to decode leaves no entry.
            frameOfIcon.insert(i, int(cursor.frames.size()));
            cursor.frames.append(std::move(*frame));
        }
    }
    if (cursor.frames.isEmpty())
        return std::nullopt;

    std::int64_t stepCount = collected.header->steps;
    // A header step count of 0 falls back to the number of icons.
    if (stepCount < 1)
        stepCount = collected.icons.size();
    stepCount = std::clamp<std::int64_t>(stepCount, 1, maxSteps);
    for (std::int64_t i = 0; i < stepCount; ++i) {
        // A seq entry names the icon for step i; without one, step i shows icon i.
        const std::int64_t icon = (collected.sequence && i < collected.sequence->size())
            ? std::int64_t((*collected.sequence)[i])
            : i;
        const auto frame = frameOfIcon.constFind(icon);
        // A step naming a missing or undecoded icon is dropped rather than failing the cursor.
        if (frame == frameOfIcon.cend())
            continue;
        const std::uint32_t jiffies = (collected.rates && i < collected.rates->size())
            ? (*collected.rates)[i]
            : collected.header->rateJiffies;
        // Durations are in jiffies of 1/60 s with a floor of one jiffy: 6 jiffies gives 0.1 s, and
        // 0 gives about 0.017 s.
        cursor.steps.append(SkinCursor::Step{*frame, double(std::max<std::uint32_t>(jiffies, 1)) / 60.0});
    }
    if (cursor.steps.isEmpty())
        return std::nullopt;
    return cursor;
}

} // namespace SkinKit
