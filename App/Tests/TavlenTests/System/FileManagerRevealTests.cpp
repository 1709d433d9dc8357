// "Show in Files" over a private bus: the file manager's ShowItems with the file's URI when a file
// manager answers; the file's folder opened when none is there, it fails, or there is no bus.
#include "System/FileManagerReveal.h"

#include "DBusTestSupport/PrivateSessionBus.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/SettleViews.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

using Tavlen::FileManagerReveal;
using TavlenTestSupport::PlayerModelFixture;

namespace {

// A file manager on the bus that records ShowItems and answers it, or fails it.
class FileManagerRevealFake final : public QDBusVirtualObject {
public:
    // Chosen per case: when fails is true, every ShowItems the fake accepts is answered with a
    // Failed error rather than an empty reply.
    explicit FileManagerRevealFake(bool fails) : fails_(fails) {}

    // Returns no introspection data. The fake is reached only through handleMessage, for the
    // object path it is registered on.
    QString introspect(const QString&) const override { return {}; }
    // Returning false leaves any message that is not ShowItems on the expected interface
    // unhandled. A matching call is recorded before the reply is sent, so a failing call is still
    // counted.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // The interface is compared with FileManagerReveal::service(), the same string the fake
        // registers as its bus name.
        if (message.interface() != FileManagerReveal::service() || message.member() != QStringLiteral("ShowItems"))
            return false;
        calls.append(message.arguments());
        connection.send(fails_ ? message.createErrorReply(QDBusError::Failed, QStringLiteral("cannot show"))
                               : message.createReply());
        return true;
    }

    // One argument list per ShowItems received. Element 0 is read as the URI list and element 1 as
    // a string that must be empty.
    QList<QVariantList> calls;

private:
    bool fails_;
};

// bus and fileManager describe the setup. showsItem expects exactly one ShowItems call, and
// opensFolder expects exactly one fallback URL.
struct FileManagerRevealCase {
    const char* id;
    bool bus;
    bool fileManager;
    bool fails;
    bool showsItem;
    bool opensFolder;
};

TEST(FileManagerReveal, ShowsTheFileSelectedOrElseOpensItsFolder)
{
    // One shared bus serves every case. Each case therefore unregisters its fake at the end of the
    // loop; otherwise a later case would find a name still pointing at a destroyed local object.
    DBusTestSupport::PrivateSessionBus& bus = DBusTestSupport::PrivateSessionBus::shared();
    ASSERT_TRUE(bus.isRunning());
    const QString file = QStringLiteral("/home/ann/Skins/Museum/My Skin #1.wsz");
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/home/ann/Skins/Museum"));
    const QList<FileManagerRevealCase> cases{
        {"a file manager shows it", true, true, false, true, false},
        {"the file manager fails", true, true, true, true, true},
        {"no file manager", true, false, false, false, true},
        {"no bus", false, false, false, false, true},
    };
    for (const FileManagerRevealCase& c : cases) {
        QDBusConnection fileManagerConnection = bus.connect(QStringLiteral("fileManager"));
        FileManagerRevealFake fake(c.fails);
        if (c.fileManager) {
            ASSERT_TRUE(fileManagerConnection.registerVirtualObject(FileManagerReveal::objectPath(), &fake));
            ASSERT_TRUE(fileManagerConnection.registerService(FileManagerReveal::service()));
        }
        QList<QUrl> opened;
        // A connection made from a name that was never connected stays disconnected, which is how
        // the "no bus" case is built.
        QDBusConnection revealConnection = c.bus ? bus.connect(QStringLiteral("reveal"))
                                                 : QDBusConnection(QStringLiteral("fileManagerRevealNoBus"));
        // The reveal object is a temporary. The cases expect its outcome to reach the lambda after
        // this statement ends, so the lambda captures opened by reference.
        FileManagerReveal(revealConnection, [&opened](const QUrl& url) { opened.append(url); }).reveal(file);

        if (c.opensFolder) {
            EXPECT_TRUE(PlayerModelFixture::waitUntil([&] { return !opened.isEmpty(); })) << c.id;
        } else {
            // A working file manager must not cause the fallback. Waiting for the call, then for
            // the answer through the round trip, gives a wrongly opened folder time to show up in
            // opened.
            ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return fake.calls.size() == 1; })) << c.id;
            // A round trip on the revealing connection: the file manager's answer has arrived.
            revealConnection.interface()->isServiceRegistered(FileManagerReveal::service());
            TavlenTestSupport::settleViews();
        }
        // The fallback opens the file's parent folder, not the file. The failing case expects both
        // one ShowItems and this URL.
        EXPECT_EQ(opened, c.opensFolder ? QList<QUrl>{folder} : QList<QUrl>()) << c.id;
        ASSERT_EQ(fake.calls.size(), c.showsItem ? 1 : 0) << c.id;
        if (c.showsItem) {
            // The file path is sent as a URI: the space becomes %20 and the # becomes %23.
            EXPECT_EQ(fake.calls.first().value(0).toStringList(),
                      QStringList{QStringLiteral("file:///home/ann/Skins/Museum/My%20Skin%20%231.wsz")});
            EXPECT_EQ(fake.calls.first().value(1).toString(), QString());
        }
        if (c.fileManager) {
            fileManagerConnection.unregisterService(FileManagerReveal::service());
            fileManagerConnection.unregisterObject(FileManagerReveal::objectPath());
        }
    }
}

} // namespace
