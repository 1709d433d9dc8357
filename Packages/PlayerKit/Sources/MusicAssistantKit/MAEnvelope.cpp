// Frame classification, in this order: parse (a frame over the size cap, malformed JSON or a
// non-object is unknown); derive the message id; without one, server information when both
// "server_id" and "schema_version" are present (unknown if it does not read, and never tried as
// an event), else an event; with one, an error reply when "error_code" is an integer, else a
// result when "result" is present, else unknown.
#include "MusicAssistantKit/MAEnvelope.h"

#include "MusicAssistantKit/MAJSONParseError.h"

namespace MusicAssistantKit {

namespace {

// Bytes the text takes in UTF-8 (a lone surrogate is written as the 3-byte U+FFFD).
qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
                   && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

} // namespace

bool MAEnvelope::exceedsFrameCap(const QString& frame)
{
    // Every UTF-16 unit takes one to three bytes of UTF-8: count only when it could matter.
    if (frame.size() > MAEnvelope::maxFrameBytes)
        return true;
    if (frame.size() * 3 <= MAEnvelope::maxFrameBytes)
        return false;
    return utf8Length(frame) > MAEnvelope::maxFrameBytes;
}

namespace {

// A string as sent, or an integral number within qint64 in decimal digits.
std::optional<QString> messageIDOf(const MAJSON& frame)
{
    const MAJSON* id = frame.find(u"message_id");
    if (!id)
        return std::nullopt;
    if (const QString* text = id->stringData())
        return *text;
    if (const auto integer = id->intValue())
        return QString::number(*integer);
    return std::nullopt;
}

MAEnvelope classifyUnanswered(const MAJSON& frame)
{
    if (frame.find(u"server_id") && frame.find(u"schema_version")) {
        try {
            return MAEnvelope{frame.decode<MAServerInfo>()};
        } catch (const MADecodeError&) {
            return MAEnvelope{};
        }
    }
    if (auto event = MAServerEvent::fromJSON(frame))
        return MAEnvelope{std::move(*event)};
    return MAEnvelope{};
}

MAEnvelope classifyReply(const MAJSON& frame, const QString& messageID)
{
    const MAJSON* code = frame.find(u"error_code");
    if (const auto integer = code ? code->intValue() : std::nullopt) {
        const MAJSON* details = frame.find(u"details");
        const QString* text = details ? details->stringData() : nullptr;
        return MAEnvelope{MAEnvelope::Error{messageID, *integer, text ? *text : QString()}};
    }
    if (const MAJSON* result = frame.find(u"result")) {
        const MAJSON* partial = frame.find(u"partial");
        const bool isPartial = partial && partial->boolValue().value_or(false);
        return MAEnvelope{MAEnvelope::Result{messageID, *result, isPartial}};
    }
    return MAEnvelope{};
}

} // namespace

MAEnvelope MAEnvelope::parse(const QString& frame)
{
    if (exceedsFrameCap(frame))
        return MAEnvelope{};
    MAJSON value;
    try {
        value = MAJSON::parse(frame);
    } catch (const MAJSONParseError&) {
        return MAEnvelope{};
    }
    if (!value.objectData())
        return MAEnvelope{};
    if (const auto messageID = messageIDOf(value))
        return classifyReply(value, *messageID);
    return classifyUnanswered(value);
}

} // namespace MusicAssistantKit
