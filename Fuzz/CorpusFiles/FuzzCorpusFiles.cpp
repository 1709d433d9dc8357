// The readers of a corpus run's files, which a torn write or a hand edit may leave in any state:
// the tooling's own JSON reader, a "results.jsonl" line, "listing.json" and the summary. Beyond
// not crashing, whatever a reader accepts must come back unchanged through its writer.
#include "SkinKit/Tooling/CorpusFile.h"
#include "SkinKit/Tooling/CorpusJson.h"
#include "SkinKit/Tooling/CorpusRecord.h"
#include "SkinKit/Tooling/CorpusSummary.h"
#include "Support/UserFacingError.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace SkinKit;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void jsonRoundTrip(const QByteArray& bytes)
{
    const std::optional<CorpusJson> json = CorpusJson::parse(bytes);
    if (!json)
        return;
    const std::optional<QByteArray> written = json->write();
    if (!written)
        return; // a number that does not fit a double is read but not written again
    const std::optional<CorpusJson> again = CorpusJson::parse(*written);
    check(again && again->write() == written);

    if (const std::optional<CorpusRecord> record = CorpusRecord::fromJson(*json)) {
        if (const std::optional<QByteArray> line = record->toLine()) {
            const std::optional<CorpusJson> reread = CorpusJson::parse(*line);
            check(reread && CorpusRecord::fromJson(*reread) == record);
        }
    }
}

void listingRoundTrip(const QByteArray& bytes)
{
    const std::optional<QList<CorpusFile>> files = CorpusFile::decodeListing(bytes);
    if (files)
        check(CorpusFile::decodeListing(CorpusFile::encodeListing(*files)) == files);
}

void summaryRoundTrip(const QByteArray& bytes)
{
    CorpusSummary summary;
    try {
        summary = CorpusSummary::fromJson(bytes);
    } catch (const Support::UserFacingError&) {
        return;
    }
    QByteArray written;
    try {
        written = summary.toJson();
    } catch (const Support::UserFacingError&) {
        return; // a number beyond the double range reads as infinite and is not written
    }
    try {
        check(CorpusSummary::fromJson(written) == summary);
    } catch (const Support::UserFacingError&) {
        check(false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    jsonRoundTrip(bytes);
    listingRoundTrip(bytes);
    summaryRoundTrip(bytes);
    return 0;
}
