// Feeds arbitrary bytes, as they could stand in the user defaults under "MusicAssistantServers",
// to MusicAssistantServerStore::load(). It reads the whole list or nothing and never throws or
// crashes; an unreadable record stays as it was.
//
// Invariants: a list that reads saves to bytes that read back as the same list, and those bytes
// are stable under a second save.
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"

#include "Support/InMemoryDefaults.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

using namespace MusicAssistantKit;

namespace {

void serverStoreFuzzRequire(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The unreadable-list line would be printed for almost every input.
    QLoggingCategory::setFilterRules(QStringLiteral("co.quorbel.tavlen.*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Support::InMemoryDefaults defaults;
    defaults.set(MusicAssistantServerStore::defaultsKey(), QVariant(bytes));
    MusicAssistantServerStore store(defaults);

    const QList<MusicAssistantServerConfiguration> list = store.load();
    const std::optional<QList<MusicAssistantServerConfiguration>> decoded = MusicAssistantServerStore::decode(bytes);
    serverStoreFuzzRequire(decoded ? *decoded == list : list.isEmpty());
    serverStoreFuzzRequire(*defaults.dataValue(MusicAssistantServerStore::defaultsKey()).value() == bytes);
    (void)MusicAssistantServerStore::hasVerifiedServer(defaults);
    if (!decoded)
        return 0;

    const QByteArray written = MusicAssistantServerStore::encode(list);
    const auto reread = MusicAssistantServerStore::decode(written);
    serverStoreFuzzRequire(reread && *reread == list);
    serverStoreFuzzRequire(MusicAssistantServerStore::encode(*reread) == written);
    return 0;
}
