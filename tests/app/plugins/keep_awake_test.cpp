/*
 * Exercises the keep-awake call over a real message bus: a dbus-daemon is started for the test,
 * one connection exports a fake screensaver and a second one carries the calls under test. Grants
 * and returns come back through the event loop, so the tests wait on signal spies before they look
 * at the recorded calls. serve() has to run before acquire() when a grant is expected, because
 * without it no one owns the screensaver name. If the daemon cannot be started, the tests are
 * skipped.
 */
#include "plugins/keep_awake.h"

#include "support/log_capture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The desktop's screensaver as far as the keep-awake call sees it.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
    // Incremented before it is returned, so the first grant of a test carries cookie 42, the
    // number the tests look for.
    uint nextCookie = 41;

public slots:
    uint Inhibit(const QString &application, const QString &reason) {
        calls << QStringLiteral("Inhibit %1 (%2)").arg(application, reason);
        return ++nextCookie;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

// A private message bus for the test, torn down with it.
class PrivateBus {
public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        // The daemon picks a socket inside dir and prints the resulting address on standard
        // output. Without --nofork it could detach, and terminate() would then miss it.
        process.start(daemon, {QStringLiteral("--session"), QStringLiteral("--address=unix:dir=") + dir.path(),
                               QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!process.waitForReadyRead(5000))
            return;
        address = QString::fromUtf8(process.readLine()).trimmed();
    }
    // QtDBus keeps connections by name for the whole process, so both names are dropped here;
    // otherwise the next test's connectToBus would get the old connection to a dead bus.
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus(QStringLiteral("keepawake-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("keepawake-client"));
        process.terminate();
        process.waitForFinished(2000);
    }
    QDBusConnection connect(const QString &name) { return QDBusConnection::connectToBus(address, name); }

    QTemporaryDir dir;
    QProcess process;
    // Stays empty if the daemon is not found or prints nothing within five seconds; SetUp takes
    // that as the reason to skip.
    QString address;
};

class KeepAwakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.address.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not available";
    }
    ScreenSaverKeepAwake::BusLookup client() {
        return [this] { return bus.connect(QStringLiteral("keepawake-client")); };
    }
    // The object is registered before the name, so whoever sees the name on the bus also finds the
    // object behind it.
    void serve() {
        QDBusConnection service = bus.connect(QStringLiteral("keepawake-service"));
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    }

    PrivateBus bus;
    FakeScreenSaver screenSaver;
};

TEST_F(KeepAwakeTest, InhibitsOnceAndGivesTheCookieBack) {
    serve();
    ScreenSaverKeepAwake keepAwake(client());
    QSignalSpy granted(&keepAwake, &ScreenSaverKeepAwake::inhibitFinished);
    QSignalSpy returned(&keepAwake, &ScreenSaverKeepAwake::uninhibitFinished);

    keepAwake.acquire();
    keepAwake.acquire(); // one request only
    ASSERT_TRUE(granted.wait(5000));
    EXPECT_TRUE(granted.at(0).at(0).toBool());
    EXPECT_TRUE(keepAwake.isHeld());
    EXPECT_EQ(keepAwake.cookie(), 42u);

    keepAwake.release();
    keepAwake.release();
    ASSERT_TRUE(returned.wait(5000));
    EXPECT_EQ(screenSaver.calls,
              (QStringList{QStringLiteral("Inhibit Skyvane (Flight screen open)"), QStringLiteral("UnInhibit 42")}));
    EXPECT_FALSE(keepAwake.isHeld());
}

TEST_F(KeepAwakeTest, ReleaseBeforeTheGrantGivesItBackOnArrival) {
    serve();
    ScreenSaverKeepAwake keepAwake(client());
    QSignalSpy granted(&keepAwake, &ScreenSaverKeepAwake::inhibitFinished);
    QSignalSpy returned(&keepAwake, &ScreenSaverKeepAwake::uninhibitFinished);
    keepAwake.acquire();
    // No event loop has run since acquire(), so the grant is still outstanding here. The cookie
    // must be given back when it arrives, or the screen would stay awake with no holder left.
    keepAwake.release();
    ASSERT_TRUE(granted.wait(5000));
    ASSERT_TRUE(returned.wait(5000));
    EXPECT_EQ(screenSaver.calls.last(), QStringLiteral("UnInhibit 42"));
    EXPECT_EQ(keepAwake.cookie(), 0u);
}

// No screensaver on the bus (or no bus at all): logged, nothing thrown, the run goes on.
TEST_F(KeepAwakeTest, FailureIsLoggedAndIgnored) {
    testsupport::LogCapture log;
    ScreenSaverKeepAwake keepAwake(client());
    QSignalSpy finished(&keepAwake, &ScreenSaverKeepAwake::inhibitFinished);
    keepAwake.acquire();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    ASSERT_EQ(log.records.size(), 1);
    EXPECT_TRUE(log.records[0].startsWith(QStringLiteral("保持屏幕常亮失败: ")));
    // Nothing was granted, so nothing is given back. The total of two records at the end, one for
    // each failed acquire, shows that this release logs nothing.
    keepAwake.release();

    ScreenSaverKeepAwake noBus([] {
        return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                             QStringLiteral("keepawake-none"));
    });
    QSignalSpy none(&noBus, &ScreenSaverKeepAwake::inhibitFinished);
    noBus.acquire();
    // Checked without waiting: with no connection the failure is reported from inside acquire()
    // itself.
    ASSERT_EQ(none.size(), 1);
    EXPECT_FALSE(none.at(0).at(0).toBool());
    EXPECT_EQ(log.records.size(), 2);
    QDBusConnection::disconnectFromBus(QStringLiteral("keepawake-none"));
}

} // namespace

#include "keep_awake_test.moc"
