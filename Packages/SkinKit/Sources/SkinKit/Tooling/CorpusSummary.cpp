// JSON coding of the corpus summary, through CorpusJson so that keys keep their field order and
// the seed stays an exact unsigned 64-bit integer.
#include "SkinKit/Tooling/CorpusSummary.h"

#include "SkinKit/Tooling/CorpusJson.h"

#include <cmath>

namespace SkinKit {

// key holds the dotted path of the offending field, such as "timing.p95Ms"; an empty key stands
// for the document as a whole.
CorpusSummaryError::CorpusSummaryError(Kind kind, QString key) : kind(kind), key(std::move(key)) {}

QString CorpusSummaryError::description() const
{
    // For undecodable, an empty key selects the whole-document message, which both a parse failure
    // and a non-object top level produce.
    switch (kind) {
    case Kind::undecodable:
        return key.isEmpty()
            ? QStringLiteral("The corpus summary is not a JSON object.")
            : QStringLiteral("The corpus summary could not be read: “%1” is missing or has the wrong type.")
                  .arg(key);
    case Kind::notEncodable:
        return QStringLiteral("The corpus summary holds a number that JSON cannot carry in “%1”.")
            .arg(key);
    }
    // Reached only for a kind value outside the enumerators; the caller then gets an empty string.
    return {};
}

namespace {

// ---- writing ----

class Writer {
public:
    // A double must be finite; the first one that is not names its key in the error.
    CorpusJson number(double value, const QString& key) const
    {
        // NaN and both infinities are rejected before anything is written, so the error can name
        // the field that held them.
        if (!std::isfinite(value))
            throw CorpusSummaryError(CorpusSummaryError::Kind::notEncodable, key);
        return CorpusJson::number(value);
    }

    // Serves both the top-level counts and sample.counts; readCounts asks for the same seven keys,
    // each required as an integer.
    CorpusJson counts(const CorpusSummary::Counts& counts) const
    {
        CorpusJson json = CorpusJson::object();
        json.insert(QStringLiteral("ok"), CorpusJson::integer(counts.ok));
        json.insert(QStringLiteral("partial"), CorpusJson::integer(counts.partial));
        json.insert(QStringLiteral("failed"), CorpusJson::integer(counts.failed));
        json.insert(QStringLiteral("crashed"), CorpusJson::integer(counts.crashed));
        json.insert(QStringLiteral("timeout"), CorpusJson::integer(counts.timeout));
        json.insert(QStringLiteral("memory"), CorpusJson::integer(counts.memory));
        json.insert(QStringLiteral("mainWindowComplete"), CorpusJson::integer(counts.mainWindowComplete));
        return json;
    }

    // url is written only when present, and readExample's optionalText turns an absent or null url
    // back into no value, so the field round-trips.
    CorpusJson example(const CorpusSummary::Example& example) const
    {
        CorpusJson json = CorpusJson::object();
        json.insert(QStringLiteral("name"), CorpusJson::string(example.name));
        json.insert(QStringLiteral("md5"), CorpusJson::string(example.md5));
        if (example.url)
            json.insert(QStringLiteral("url"), CorpusJson::string(*example.url));
        return json;
    }

    CorpusJson examples(const QList<CorpusSummary::Example>& examples) const
    {
        CorpusJson json = CorpusJson::array();
        for (const CorpusSummary::Example& entry : examples)
            json.append(example(entry));
        return json;
    }

    // Keys are inserted in this order, and that order is what the written text shows; fromJson
    // looks keys up by name, so reading does not depend on it. The error keys passed to number()
    // are the same dotted paths a Reader would build for each field.
    CorpusJson summary(const CorpusSummary& s) const
    {
        CorpusJson json = CorpusJson::object();
        CorpusJson environment = CorpusJson::object();
        // Every environment value is written as a string; fromJson rejects any environment value
        // that is not one.
        for (auto it = s.environment.cbegin(); it != s.environment.cend(); ++it)
            environment.insert(it.key(), CorpusJson::string(it.value()));
        json.insert(QStringLiteral("environment"), std::move(environment));
        json.insert(QStringLiteral("files"), CorpusJson::integer(s.files));
        json.insert(QStringLiteral("unique"), CorpusJson::integer(s.unique));
        json.insert(QStringLiteral("duplicates"), CorpusJson::integer(s.duplicates));
        json.insert(QStringLiteral("modern"), CorpusJson::integer(s.modern));
        json.insert(QStringLiteral("classic"), CorpusJson::integer(s.classic));
        json.insert(QStringLiteral("counts"), counts(s.counts));
        json.insert(QStringLiteral("okRate"), number(s.okRate, QStringLiteral("okRate")));
        json.insert(QStringLiteral("partialRate"), number(s.partialRate, QStringLiteral("partialRate")));
        json.insert(QStringLiteral("failedRate"), number(s.failedRate, QStringLiteral("failedRate")));
        json.insert(QStringLiteral("completeRate"), number(s.completeRate, QStringLiteral("completeRate")));

        CorpusJson timing = CorpusJson::object();
        timing.insert(QStringLiteral("count"), CorpusJson::integer(s.timing.count));
        timing.insert(QStringLiteral("medianMs"), number(s.timing.medianMs, QStringLiteral("timing.medianMs")));
        timing.insert(QStringLiteral("p95Ms"), number(s.timing.p95Ms, QStringLiteral("timing.p95Ms")));
        timing.insert(QStringLiteral("p99Ms"), number(s.timing.p99Ms, QStringLiteral("timing.p99Ms")));
        timing.insert(QStringLiteral("maxMs"), number(s.timing.maxMs, QStringLiteral("timing.maxMs")));
        timing.insert(QStringLiteral("totalMs"), number(s.timing.totalMs, QStringLiteral("timing.totalMs")));
        timing.insert(QStringLiteral("wallSeconds"),
                      number(s.timing.wallSeconds, QStringLiteral("timing.wallSeconds")));
        timing.insert(QStringLiteral("peakFootprintMiB"), CorpusJson::integer(s.timing.peakFootprintMiB));
        json.insert(QStringLiteral("timing"), std::move(timing));

        CorpusJson slowest = CorpusJson::array();
        for (const CorpusSummary::Slow& slow : s.slowest) {
            CorpusJson entry = CorpusJson::object();
            entry.insert(QStringLiteral("name"), CorpusJson::string(slow.name));
            entry.insert(QStringLiteral("md5"), CorpusJson::string(slow.md5));
            entry.insert(QStringLiteral("size"), CorpusJson::integer(slow.size));
            entry.insert(QStringLiteral("entries"), CorpusJson::integer(slow.entries));
            // The error key names the array, not the element: a NaN in the third entry still
            // reports "slowest.ms".
            entry.insert(QStringLiteral("ms"), number(slow.ms, QStringLiteral("slowest.ms")));
            entry.insert(QStringLiteral("status"), CorpusJson::string(slow.status));
            slowest.append(std::move(entry));
        }
        json.insert(QStringLiteral("slowest"), std::move(slowest));

        CorpusJson classes = CorpusJson::array();
        for (const CorpusSummary::FailureClass& failureClass : s.failureClasses) {
            CorpusJson entry = CorpusJson::object();
            entry.insert(QStringLiteral("key"), CorpusJson::string(failureClass.key));
            entry.insert(QStringLiteral("count"), CorpusJson::integer(failureClass.count));
            entry.insert(QStringLiteral("share"),
                         number(failureClass.share, QStringLiteral("failureClasses.share")));
            entry.insert(QStringLiteral("examples"), examples(failureClass.examples));
            entry.insert(QStringLiteral("issue"), CorpusJson::string(failureClass.issue));
            classes.append(std::move(entry));
        }
        json.insert(QStringLiteral("failureClasses"), std::move(classes));
        json.insert(QStringLiteral("crashed"), examples(s.crashed));
        json.insert(QStringLiteral("crashLogs"), CorpusJson::integer(s.crashLogs));

        CorpusJson sample = CorpusJson::object();
        sample.insert(QStringLiteral("requested"), CorpusJson::integer(s.sample.requested));
        // Paired with sample.unsignedInteger("seed") in fromJson, so the seed keeps its full
        // unsigned range.
        sample.insert(QStringLiteral("seed"), CorpusJson::unsignedInteger(s.sample.seed));
        sample.insert(QStringLiteral("skins"), CorpusJson::integer(s.sample.skins));
        sample.insert(QStringLiteral("classic"), CorpusJson::integer(s.sample.classic));
        sample.insert(QStringLiteral("counts"), counts(s.sample.counts));
        sample.insert(QStringLiteral("completeRate"),
                      number(s.sample.completeRate, QStringLiteral("sample.completeRate")));
        json.insert(QStringLiteral("sample"), std::move(sample));

        json.insert(QStringLiteral("gatePass"), CorpusJson::boolean(s.gatePass));
        json.insert(QStringLiteral("gate"), CorpusJson::string(s.gate));
        return json;
    }
};

// ---- reading ----

// One JSON object being read, with the dotted path of its keys for the error.
class Reader {
public:
    // Every Reader wraps an object. A non-object at the top level throws with the empty prefix,
    // which gives the whole-document message. An array element that is not an object throws with
    // the array's path, such as "failureClasses".
    Reader(const CorpusJson& object, QString prefix) : object_(object), prefix_(std::move(prefix))
    {
        if (object.kind() != CorpusJson::Kind::object)
            throw CorpusSummaryError(CorpusSummaryError::Kind::undecodable, prefix_);
    }

    // A present null counts as missing, so both give the same undecodable error naming the key.
    const CorpusJson& required(const char* key) const
    {
        const CorpusJson* value = object_.find(QLatin1String(key));
        if (value == nullptr || value->isNull())
            fail(key);
        return *value;
    }

    // convert is a CorpusJson member returning std::optional. A value that is present but of the
    // wrong type, such as a string under "files", fails with the same key as a missing one.
    template <typename T>
    T get(const char* key, std::optional<T> (CorpusJson::*convert)() const) const
    {
        const std::optional<T> value = (required(key).*convert)();
        if (!value)
            fail(key);
        return *value;
    }

    qint64 integer(const char* key) const { return get(key, &CorpusJson::toInt64); }
    double number(const char* key) const { return get(key, &CorpusJson::toDouble); }
    QString text(const char* key) const { return get(key, &CorpusJson::toString); }
    bool flag(const char* key) const { return get(key, &CorpusJson::toBool); }
    std::uint64_t unsignedInteger(const char* key) const { return get(key, &CorpusJson::toUInt64); }

    // Unlike required(), absence and null are allowed here and yield no value; only a present
    // non-string is an error.
    std::optional<QString> optionalText(const char* key) const
    {
        const CorpusJson* value = object_.find(QLatin1String(key));
        if (value == nullptr || value->isNull())
            return std::nullopt;
        if (!value->toString())
            fail(key);
        return value->toString();
    }

    // The nested Reader's prefix is this key's full path, so errors inside it read like
    // "sample.counts.ok".
    Reader object(const char* key) const
    {
        const CorpusJson& value = required(key);
        if (value.kind() != CorpusJson::Kind::object)
            fail(key);
        return Reader(value, path(key));
    }

    // Each element of an array, read by `read` as an object under the array's key.
    template <typename T, typename Read>
    QList<T> array(const char* key, Read read) const
    {
        const CorpusJson& value = required(key);
        if (value.kind() != CorpusJson::Kind::array)
            fail(key);
        QList<T> list;
        // Elements get the array's path with no index, so a missing md5 in any failure class's
        // examples reports "failureClasses.examples.md5".
        for (const CorpusJson& element : value.elements())
            list.append(read(Reader(element, path(key))));
        return list;
    }

    const CorpusJson& json() const { return object_; }
    // Always throws; [[noreturn]] lets required() and get() dereference after calling it.
    [[noreturn]] void fail(const char* key) const
    {
        throw CorpusSummaryError(CorpusSummaryError::Kind::undecodable, path(key));
    }

private:
    // An empty prefix gives the bare key; otherwise "timing" and "count" give "timing.count".
    QString path(const char* key) const
    {
        return prefix_.isEmpty() ? QLatin1String(key) : prefix_ + QLatin1Char('.') + QLatin1String(key);
    }

    // Held by reference, so a Reader must not outlive the CorpusJson it reads; in fromJson the
    // parsed document and its nested values live until the function returns.
    const CorpusJson& object_;
    QString prefix_;
};

CorpusSummary::Counts readCounts(const Reader& r)
{
    CorpusSummary::Counts counts;
    counts.ok = r.integer("ok");
    counts.partial = r.integer("partial");
    counts.failed = r.integer("failed");
    counts.crashed = r.integer("crashed");
    counts.timeout = r.integer("timeout");
    counts.memory = r.integer("memory");
    counts.mainWindowComplete = r.integer("mainWindowComplete");
    return counts;
}

// The examples in failureClasses and in crashed share this reader; name and md5 are required
// strings.
CorpusSummary::Example readExample(const Reader& r)
{
    return CorpusSummary::Example {r.text("name"), r.text("md5"), r.optionalText("url")};
}

} // namespace

// Writes the indented document followed by one newline, so the bytes end a line.
QByteArray CorpusSummary::toJson() const
{
    CorpusJson::WriteOptions options;
    options.indent = true;
    // Every double was checked above, so the write cannot fail.
    QByteArray bytes = Writer().summary(*this).write(options).value_or(QByteArray());
    bytes.append('\n');
    return bytes;
}

// Rebuilds a summary field by field and throws CorpusSummaryError at the first missing or mistyped
// key. Keys the reader never asks for are ignored, and an empty error key means the bytes did not
// parse.
CorpusSummary CorpusSummary::fromJson(const QByteArray& bytes)
{
    const std::optional<CorpusJson> json = CorpusJson::parse(bytes);
    if (!json)
        throw CorpusSummaryError(CorpusSummaryError::Kind::undecodable, {});
    const Reader r(*json, {});
    CorpusSummary s;

    const Reader environment = r.object("environment");
    // keys() and values() are indexed in step, pairing key i with value i. Each value must be a
    // string, and the error key is "environment." plus the key name.
    const QStringList& keys = environment.json().keys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const std::optional<QString> value = environment.json().values()[size_t(i)].toString();
        if (!value)
            throw CorpusSummaryError(CorpusSummaryError::Kind::undecodable,
                                     QStringLiteral("environment.") + keys.at(i));
        s.environment.insert(keys.at(i), *value);
    }
    // The order of these reads decides which field is reported when several are bad: the first one
    // read wins.
    s.files = r.integer("files");
    s.unique = r.integer("unique");
    s.duplicates = r.integer("duplicates");
    s.modern = r.integer("modern");
    s.classic = r.integer("classic");
    s.counts = readCounts(r.object("counts"));
    s.okRate = r.number("okRate");
    s.partialRate = r.number("partialRate");
    s.failedRate = r.number("failedRate");
    s.completeRate = r.number("completeRate");

    const Reader timing = r.object("timing");
    s.timing.count = timing.integer("count");
    s.timing.medianMs = timing.number("medianMs");
    s.timing.p95Ms = timing.number("p95Ms");
    s.timing.p99Ms = timing.number("p99Ms");
    s.timing.maxMs = timing.number("maxMs");
    s.timing.totalMs = timing.number("totalMs");
    s.timing.wallSeconds = timing.number("wallSeconds");
    s.timing.peakFootprintMiB = timing.integer("peakFootprintMiB");

    // The braced arguments fill Slow by position, so their order must follow Slow's member order.
    // Braces evaluate left to right, so within one element the first bad key in name, md5, size,
    // entries, ms, status order is the one reported.
    s.slowest = r.array<Slow>("slowest", [](const Reader& e) {
        return Slow {e.text("name"), e.text("md5"), e.integer("size"), e.integer("entries"),
                     e.number("ms"), e.text("status")};
    });
    // Each failure class nests an examples array, read with readExample under the path
    // "failureClasses.examples".
    s.failureClasses = r.array<FailureClass>("failureClasses", [](const Reader& e) {
        return FailureClass {e.text("key"), e.integer("count"), e.number("share"),
                             e.array<Example>("examples", readExample), e.text("issue")};
    });
    s.crashed = r.array<Example>("crashed", readExample);
    s.crashLogs = r.integer("crashLogs");

    // The sample block repeats the counts layout under "sample.counts".
    const Reader sample = r.object("sample");
    s.sample.requested = sample.integer("requested");
    s.sample.seed = sample.unsignedInteger("seed");
    s.sample.skins = sample.integer("skins");
    s.sample.classic = sample.integer("classic");
    s.sample.counts = readCounts(sample.object("counts"));
    s.sample.completeRate = sample.number("completeRate");

    // Read last; if any field fails, the whole call throws and no partially filled summary is
    // returned.
    s.gatePass = r.flag("gatePass");
    s.gate = r.text("gate");
    return s;
}

} // namespace SkinKit
