// JSON coding of corpus records. Keys are added in ascending order, which is the order the
// line format asks for; CorpusJson keeps the order keys are added in.
#include "SkinKit/Tooling/CorpusRecord.h"

#include "SkinKit/Tooling/CorpusJson.h"

namespace SkinKit {

namespace {

// Reads one optional field: absent and null leave it empty; a present value must convert.
template <typename T, typename Convert>
bool readField(const CorpusJson& object, const char* key, std::optional<T>& field, Convert convert)
{
    // find() gives the last value when a key repeats, so "{"i":1,"i":2}" reads as i = 2.
    const CorpusJson* value = object.find(QLatin1String(key));
    // An explicit null reads like an absent key; toLine() never writes null, so both only come
    // from other writers.
    if (value == nullptr || value->isNull())
        return true;
    // A failed conversion, such as toInt64() on 1.5 or on "3", makes the whole record invalid
    // rather than just leaving the field empty.
    std::optional<T> converted = convert(*value);
    if (!converted)
        return false;
    // The field is set only once the conversion has succeeded, so a failed read leaves it as it
    // was.
    field = std::move(converted);
    return true;
}

} // namespace

std::optional<QByteArray> CorpusRecord::toLine() const
{
    // The object keeps keys in insertion order, so the order of the calls below is the order of
    // keys in the line.
    CorpusJson json = CorpusJson::object();
    // One helper per field type; each one leaves an absent field out of the line altogether.
    auto text = [&](const char* key, const std::optional<QString>& value) {
        if (value)
            json.insert(QLatin1String(key), CorpusJson::string(*value));
    };
    auto integer = [&](const char* key, const std::optional<qint64>& value) {
        if (value)
            json.insert(QLatin1String(key), CorpusJson::integer(*value));
    };
    auto number = [&](const char* key, const std::optional<double>& value) {
        if (value)
            json.insert(QLatin1String(key), CorpusJson::number(*value));
    };
    auto flag = [&](const char* key, const std::optional<bool>& value) {
        if (value)
            json.insert(QLatin1String(key), CorpusJson::boolean(*value));
    };
    auto list = [&](const char* key, const std::optional<QStringList>& value) {
        if (value)
            json.insert(QLatin1String(key), CorpusJson::stringArray(*value));
    };

    // The calls are in ascending key order ("entries" < "error" < "event" ... < "t" < "warnings");
    // a new field must go at its sorted place, or the line stops matching the format.
    integer("entries", entries);
    text("error", error);
    // event is always written, even when it is empty.
    json.insert(QStringLiteral("event"), CorpusJson::string(event));
    list("fallbacks", fallbacks);
    integer("footprintMiB", footprintMiB);
    integer("i", i);
    flag("mainWindowComplete", mainWindowComplete);
    text("md5", md5);
    number("ms", ms);
    text("museumUrl", museumUrl);
    text("name", name);
    flag("nsfw", nsfw);
    text("of", of);
    number("parseMs", parseMs);
    text("path", path);
    number("renderMs", renderMs);
    integer("restart", restart);
    integer("size", size);
    text("status", status);
    number("t", t);
    list("warnings", warnings);

    // write() gives nothing when a double such as ms is NaN or infinite; the line feed is added
    // only to a line that exists.
    std::optional<QByteArray> line = json.write();
    if (line)
        line->append('\n');
    return line;
}

std::optional<CorpusRecord> CorpusRecord::fromJson(const CorpusJson& json)
{
    // A missing event or a non-text event (3, null) rejects the record before any other field is
    // read.
    const CorpusJson* event = json.find(QStringLiteral("event"));
    if (event == nullptr || !event->toString())
        return std::nullopt;
    CorpusRecord record(*event->toString());

    auto text = [](const CorpusJson& v) { return v.toString(); };
    auto integer = [](const CorpusJson& v) { return v.toInt64(); };
    auto number = [](const CorpusJson& v) { return v.toDouble(); };
    auto flag = [](const CorpusJson& v) { return v.toBool(); };
    auto list = [](const CorpusJson& v) { return v.toStringList(); };

    // The && chain stops at the first bad field. Each read touches only its own key, so the order
    // of the chain changes no result.
    const bool ok = readField(json, "i", record.i, integer)
        && readField(json, "path", record.path, text)
        && readField(json, "name", record.name, text)
        && readField(json, "md5", record.md5, text)
        && readField(json, "size", record.size, integer)
        && readField(json, "entries", record.entries, integer)
        && readField(json, "status", record.status, text)
        && readField(json, "mainWindowComplete", record.mainWindowComplete, flag)
        && readField(json, "warnings", record.warnings, list)
        && readField(json, "fallbacks", record.fallbacks, list)
        && readField(json, "error", record.error, text)
        && readField(json, "parseMs", record.parseMs, number)
        && readField(json, "renderMs", record.renderMs, number)
        && readField(json, "ms", record.ms, number)
        && readField(json, "of", record.of, text)
        && readField(json, "restart", record.restart, integer)
        && readField(json, "footprintMiB", record.footprintMiB, integer)
        && readField(json, "t", record.t, number)
        && readField(json, "museumUrl", record.museumUrl, text)
        && readField(json, "nsfw", record.nsfw, flag);
    if (!ok)
        return std::nullopt;
    return record;
}

} // namespace SkinKit
