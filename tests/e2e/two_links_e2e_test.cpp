// Two links in one process, each to its own simulated vehicle (system ids 1 and 2): every command
// and parameter write reaches the vehicle of the link it was given to, addressed to that
// vehicle, and never the other one. Each vehicle writes what it received to its own log.

#include "sim_process.h"

#include "services/connection/connection_service.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"
#include "support/qt_printers.h"
#include "utils/storage_util.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using e2e::SimProcess;
using e2e::waitFor;

// One ground-station link: its own state, telemetry service and connection service, to a
// simulated vehicle of the given system id that logs what it receives.
struct Link {
    Link(int systemId, const QString &logPath)
        : log(logPath), sim({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--sysid"),
                             QString::number(systemId), QStringLiteral("--received-log"), logPath}) {
        state.onStart();
        service = std::make_unique<ConnectionService>(state, [this] { return &telemetry; });
        service->onStart();
    }
    ~Link() {
        service->disconnect();
        waitFor([&] { return !state.isConnected(); }, 5000);
        service.reset();
    }
    bool open() {
        const int port = sim.waitForPort(QStringLiteral("tcp"));
        if (port <= 0)
            return false;
        service->updateTcpHost(QStringLiteral("127.0.0.1"));
        service->updateTcpPort(QString::number(port));
        service->connectTcp();
        return true;
    }
    bool ready() { return telemetry.telemetryData().parameterListComplete(); }
    // The lines the vehicle logged that start with `kind` ("COMMAND_LONG", "PARAM_SET", ...).
    QStringList received(const QString &kind) const {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QStringList lines;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith(kind.toLatin1()))
                lines << QString::fromLatin1(line);
        return lines;
    }
    QStringList receivedAll() const { return received(QString()).filter(QStringLiteral("target=")); }

    QString log;
    SimProcess sim;
    ConnectionState state;
    TelemetryService telemetry;
    std::unique_ptr<ConnectionService> service;
};

TEST(TwoLinksEndToEnd, EachVehicleReceivesOnlyItsOwnCommandsAndParameterWrites) {
    QTemporaryDir dir;
    StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
    {
        Link one(1, dir.filePath(QStringLiteral("one.log")));
        Link two(2, dir.filePath(QStringLiteral("two.log")));
        ASSERT_TRUE(one.open());
        ASSERT_TRUE(two.open());
        ASSERT_TRUE(waitFor([&] { return one.ready() && two.ready(); }, 45000));
        ASSERT_EQ(one.telemetry.currentProtocol(), QStringLiteral("mavlink"));
        ASSERT_EQ(two.telemetry.currentProtocol(), QStringLiteral("mavlink"));

        // Different commands and writes on each link, interleaved.
        one.telemetry.setFlightMode(QStringLiteral("RTL"));
        two.telemetry.setFlightMode(QStringLiteral("Auto"));
        one.telemetry.setArmed(true);
        QFuture<void> writeOne = one.telemetry.setParameter(QStringLiteral("WP_RADIUS"), 37);
        QFuture<void> writeTwo = two.telemetry.setParameter(QStringLiteral("THR_MAX"), 81);
        one.telemetry.goLocation(QGeoCoordinate(-35.36, 149.16));

        // Each vehicle acts on its own: the mode, arming and written values come back on its link.
        ASSERT_TRUE(waitFor([&] { return writeOne.isFinished() && writeTwo.isFinished(); }, 5000));
        EXPECT_NO_THROW(writeOne.waitForFinished());
        EXPECT_NO_THROW(writeTwo.waitForFinished());
        EXPECT_TRUE(waitFor(
            [&] {
                return one.telemetry.telemetryData().flightMode() == QLatin1String("RTL") &&
                       two.telemetry.telemetryData().flightMode() == QLatin1String("Auto") &&
                       one.telemetry.telemetryData().armed();
            },
            5000))
            << one.telemetry.telemetryData().flightMode().toStdString() << " / "
            << two.telemetry.telemetryData().flightMode().toStdString();
        EXPECT_FALSE(two.telemetry.telemetryData().armed());

        // What each vehicle received: only what was given to its link, addressed to it.
        const QStringList oneAll = one.receivedAll();
        const QStringList twoAll = two.receivedAll();
        EXPECT_EQ(oneAll.filter(QStringLiteral("target=1 ")), oneAll) << oneAll.join(u'\n').toStdString();
        EXPECT_EQ(twoAll.filter(QStringLiteral("target=2 ")), twoAll) << twoAll.join(u'\n').toStdString();

        EXPECT_EQ(one.received(QStringLiteral("PARAM_SET")),
                  QStringList{QStringLiteral("PARAM_SET target=1 name=WP_RADIUS value=37")});
        EXPECT_EQ(two.received(QStringLiteral("PARAM_SET")),
                  QStringList{QStringLiteral("PARAM_SET target=2 name=THR_MAX value=81")});

        const QString setMode = QStringLiteral("command=176 ");
        EXPECT_EQ(one.received(QStringLiteral("COMMAND_LONG")).filter(setMode),
                  QStringList{QStringLiteral("COMMAND_LONG target=1 command=176 param1=1 param2=11")});
        EXPECT_EQ(two.received(QStringLiteral("COMMAND_LONG")).filter(setMode),
                  QStringList{QStringLiteral("COMMAND_LONG target=2 command=176 param1=1 param2=10")});
        const QString arm = QStringLiteral("command=400 ");
        EXPECT_EQ(one.received(QStringLiteral("COMMAND_LONG")).filter(arm).size(), 1);
        EXPECT_TRUE(two.received(QStringLiteral("COMMAND_LONG")).filter(arm).isEmpty());
        EXPECT_EQ(one.received(QStringLiteral("COMMAND_INT")).size(), 1);
        EXPECT_TRUE(two.received(QStringLiteral("COMMAND_INT")).isEmpty());
    }
    StorageUtil::setFilePathOverride(QString());
}

} // namespace
