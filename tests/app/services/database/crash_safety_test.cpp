#include "db_test_support.h"

#include <QElapsedTimer>
#include <QProcess>

#include <set>

namespace {

using namespace dbtest;

using CrashSafety = DbTest;

// A writer killed with SIGKILL in the middle of its writes leaves a sound file holding every
// point it had seen committed.
TEST_F(CrashSafety, KilledWriterLosesNoCommittedPoint) {
    QProcess child;
    child.start(QStringLiteral(DB_CRASH_WRITER), {path()});
    ASSERT_TRUE(child.waitForStarted(10'000));
    QByteArray out;
    QElapsedTimer sinceReady;
    // Let it write for a little over a second after it is ready.
    while (child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
        if (!sinceReady.isValid() && out.contains("ready\n"))
            sinceReady.start();
        if (sinceReady.isValid() && sinceReady.elapsed() > 1200)
            break;
    }
    ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
    child.kill(); // SIGKILL
    ASSERT_TRUE(child.waitForFinished(10'000));
    out += child.readAllStandardOutput();

    std::set<int> committed;
    for (const QByteArray &line : out.split('\n')) {
        bool ok = false;
        const int n = line.toInt(&ok);
        if (ok)
            committed.insert(n);
    }
    ASSERT_GT(committed.size(), 10u) << "the writer wrote too little to prove anything";

    auto db = raw();
    EXPECT_EQ(db->queryText("PRAGMA integrity_check"), "ok");
    std::set<int> stored;
    sv::sql::Statement s =
        db->prepare("SELECT CAST(altitude AS INTEGER) FROM flight_data_points WHERE flight_id = 'crash'");
    while (s.step())
        stored.insert(static_cast<int>(s.int64(0)));
    for (int n : committed)
        ASSERT_TRUE(stored.count(n)) << "point " << n << " was committed before the kill and is missing";
    // And the service opens it again as usual.
    const auto flight = await(service().getFlightRecord(QStringLiteral("crash")));
    ASSERT_TRUE(flight.has_value());
    EXPECT_GE(flight->dataPoints.size(), static_cast<qsizetype>(committed.size()));
}

} // namespace
