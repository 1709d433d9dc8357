// Feeds arbitrary bytes, as a Music Assistant server could send them, to the readers of the
// wire: the JSON reader and writer, frame classification, the record readers and the media item
// URI parser. Only MAJSONParseError and MADecodeError may leave a reader; anything else, a crash
// or a broken invariant below is a finding.
//
// Invariants: the writer's output always parses again; once written and read back, a value
// writes and reads back unchanged; a parsed URI's text form parses to the same URI.
#include "MusicAssistantKit/MAEnvelope.h"
#include "MusicAssistantKit/MAJSON.h"
#include "MusicAssistantKit/MAJSONParseError.h"
#include "MusicAssistantKit/MAURI.h"
#include "MusicAssistantKit/Models/MAAlbum.h"
#include "MusicAssistantKit/Models/MAAuthResult.h"
#include "MusicAssistantKit/Models/MAPlayer.h"
#include "MusicAssistantKit/Models/MAPlayerQueue.h"
#include "MusicAssistantKit/Models/MAProvider.h"
#include "MusicAssistantKit/Models/MARecommendationFolder.h"
#include "MusicAssistantKit/Models/MARecommendationItem.h"
#include "MusicAssistantKit/Models/MASearchResults.h"
#include "MusicAssistantKit/Models/MAServerInfo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace MusicAssistantKit;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

template <typename T>
void tryDecode(const MAJSON& value)
{
    try {
        const T record = value.decode<T>();
        (void)record;
    } catch (const MADecodeError&) {
    }
}

template <typename Record>
void tryDecodeAndRewrite(const MAJSON& value)
{
    try {
        const Record record = value.decode<Record>();
        QString written;
        record.write(written);
        MAJSON::parse(written).decode<Record>();
    } catch (const MADecodeError&) {
    }
}

void checkValue(const MAJSON& value)
{
    // The writer's output is always valid JSON (lone surrogates become U+FFFD) ...
    const MAJSON reread = MAJSON::parse(value.encodedString());
    // ... and from then on writing and reading are each other's inverse.
    const QString text = reread.encodedString();
    const MAJSON again = MAJSON::parse(text);
    require(again == reread);
    require(again.encodedString() == text);
    require(qHash(again, 1) == qHash(reread, 1));

    tryDecodeAndRewrite<MAPlayer>(value);
    tryDecodeAndRewrite<MAPlayerQueue>(value);
    tryDecodeAndRewrite<MAQueueItem>(value);
    tryDecodeAndRewrite<MATrack>(value);
    tryDecodeAndRewrite<MASearchResults>(value);
    tryDecode<QList<MAAlbum>>(value);
    tryDecode<QList<MARecommendationFolder>>(value);
    tryDecode<QList<MARecommendationItem>>(value);
    tryDecode<MARecommendationItem>(value);
    tryDecode<MAServerInfo>(value);
    tryDecode<MAAuthResult>(value);
    tryDecode<MAProvider>(value);
    tryDecode<qint64>(value);
    tryDecode<double>(value);
    tryDecode<MAJSON>(value);
    (void)MAServerEvent::fromJSON(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        checkValue(MAJSON::parse(bytes));
    } catch (const MAJSONParseError&) {
    }

    const QString text = QString::fromUtf8(bytes);
    (void)MAEnvelope::parse(text);

    if (const auto uri = MAURI::parse(text))
        require(MAURI::parse(uri->string()) == uri);
    return 0;
}
