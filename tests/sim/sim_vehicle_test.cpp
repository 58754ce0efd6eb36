// The simulated vehicle itself: its parameter data, its fault plan, its transports and the
// skyvane-sim program. The ground side here is a bare parser, so a fault of the system's own
// protocol code cannot hide one of the simulator.

#include "sim_link.h"
#include "sim_server.h"
#include "sim_vehicle.h"

#include "mavlink/messages.h"
#include "mavlink/parser.h"
#include "mavlink/serializer.h"
#include "reactive/scheduler.h"

#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QTest>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// Every ground frame carries sequence number 0, system id 255 and component id 0. No test here
// looks at the ground's sequence, so it is never counted up.
template <typename M>
QByteArray groundFrame(const M &m) {
    const auto f = mavlink::encodeV2(m, {0, 255, 0});
    return QByteArray(reinterpret_cast<const char *>(f.bytes.data()), qsizetype(f.size));
}

// Collects what the vehicle sends.
struct Probe {
    // Kept between calls to feed(), because a TCP read may end in the middle of a frame and the
    // rest comes with the next block.
    mavlink::Parser parser;
    QHash<uint32_t, int> counts;
    // Decoded PARAM_VALUE frames in order of arrival; tests use the positions to check the order
    // of answers and the size to check that nothing more came.
    std::vector<mavlink::ParamValue> params;
    std::vector<uint8_t> senders; // component ids

    void feed(const QByteArray &bytes) {
        parser.parse(std::span(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())),
                     [this](const mavlink::Frame &f) {
                         ++counts[f.messageId];
                         senders.push_back(f.componentId);
                         if (f.messageId == mavlink::ParamValue::kId)
                             params.push_back(mavlink::decode<mavlink::ParamValue>(f));
                     });
    }
};

// An index of -1 makes this a read by name. strncpy fills the rest of param_id with zeros, but a
// name of the full 16 characters gets no terminator, which the fixed-size field allows.
mavlink::ParamRequestRead readByName(const char *name) {
    mavlink::ParamRequestRead m;
    m.target_system = 1;
    m.param_index = -1;
    std::strncpy(m.param_id.data(), name, m.param_id.size());
    return m;
}

// Vehicle and ground joined by the in-memory link under a manual clock. Nothing travels while the
// clock stands still: a test sends, advances the clock and then looks at what the probe holds. The
// link takes 5 ms each way, so even an immediate answer needs 10 ms.
struct InMemory : ::testing::Test {
    // Declared first so that the manual clock is in place before a vehicle sets its timers on the
    // current scheduler, and is still there when vehicle and link are destroyed.
    sv::ScopedManualClock time;
    sim::Options options = [] {
        sim::Options o;
        o.streamTelemetry = false;
        return o;
    }();
    std::unique_ptr<sim::Vehicle> vehicle;
    std::unique_ptr<sim::Link> link;
    Probe probe;

    // Builds a new vehicle from the present options, so a test changes options before this call.
    // Calling it again gives fresh counters, parameters and fault state, but the probe keeps its
    // contents unless the test resets it. It also points the link at the probe, so a test with a
    // receiver of its own must set that afterwards.
    void make(sim::FaultPlan faults = {}) {
        vehicle = std::make_unique<sim::Vehicle>(options, faults);
        link = std::make_unique<sim::Link>(*vehicle);
        link->setGroundReceiver([this](const QByteArray &b) { probe.feed(b); });
        vehicle->start();
    }
    template <typename M>
    void send(const M &m) {
        link->sendToVehicle(groundFrame(m));
    }
};

TEST(SimData, PlaneListIsARealArduPlaneListInItsOwnOrder) {
    const auto params = sim::planeParameters();
    ASSERT_EQ(params.size(), 1285u);
    QSet<QString> names;
    QHash<QString, sim::Parameter> byName;
    for (const auto &p : params) {
        EXPECT_LE(p.name.size(), 16) << p.name.toStdString();
        // The MAV_PARAM_TYPE values for int8, int16, int32 and float, in that order.
        EXPECT_TRUE(QSet<int>({2, 4, 6, 9}).contains(p.type)) << p.name.toStdString();
        names.insert(p.name);
        byName.insert(p.name, p);
    }
    // The set drops repeats, so the same 1,285 as the list's size proves that no name occurs
    // twice.
    EXPECT_EQ(names.size(), 1285);
    EXPECT_EQ(params.front().name, QStringLiteral("FORMAT_VERSION"));
    EXPECT_FALSE(names.contains(QStringLiteral("SIM_SPEEDUP"))); // the simulator's own are not served

    // A few entries with known content, so that a shifted column or a wrongly read type shows up.
    // Values are compared exactly: the largest, COMPASS_DEV_ID, is 851,968 + 3,328 + 8 + 1 =
    // 855,305, below 2^24 and therefore exact in a float.
    struct Telling {
        const char *name;
        float value;
        uint8_t type;
    };
    for (const Telling t :
         {Telling{"BATT_MONITOR", 4, 2}, Telling{"BATT_VOLT_MULT", 10.1f, 9}, Telling{"THR_MAX", 100, 2},
          Telling{"SERIAL1_PROTOCOL", 2, 2}, Telling{"SERIAL1_BAUD", 57, 6}, Telling{"OSD_TYPE", 1, 2},
          Telling{"OSD1_ALTITUDE_EN", 1, 2}, Telling{"OSD1_ALTITUDE_X", 23, 2}, Telling{"OSD1_ALTITUDE_Y", 8, 2},
          Telling{"AHRS_ORIENTATION", 0, 2},
          // The simulated compasses: values of our own, the list's names and types.
          Telling{"COMPASS_DEV_ID", float((13 << 16) | (0x0D << 8) | (1 << 3) | 1), 6},
          Telling{"COMPASS_USE3", 0, 2}}) {
        SCOPED_TRACE(t.name);
        // Must stop the test here, because operator[] on a missing key would insert a default
        // Parameter and compare that.
        ASSERT_TRUE(byName.contains(QLatin1String(t.name)));
        EXPECT_EQ(byName[QLatin1String(t.name)].value, t.value);
        EXPECT_EQ(byName[QLatin1String(t.name)].type, t.type);
    }
}

TEST(SimData, CsvColumnsAreFoundByTheirHeader) {
    // The extra index column is skipped, and neither the empty line nor the row with a single
    // field yields a parameter.
    const auto rows = sim::parseParameterCsv("index,name,value,type\n0,A,1.5,9\n1,B,-2,4\n\nbroken\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, QStringLiteral("B"));
    EXPECT_EQ(rows[1].value, -2.0f);
    EXPECT_EQ(rows[1].type, 4);
    // The same columns one place further left: fixed positions would read the value as the name.
    const auto short_ = sim::parseParameterCsv("name,value,type\nC,3,2\n");
    ASSERT_EQ(short_.size(), 1u);
    EXPECT_EQ(short_[0].name, QStringLiteral("C"));
    // A header without the needed column names gives an empty list, even though a data row
    // follows.
    EXPECT_TRUE(sim::parseParameterCsv("a,b\nC,3\n").empty());
}

TEST_F(InMemory, ListRequestStreamsEveryParameterOnceWithCountAndIndex) {
    make();
    mavlink::ParamRequestList list;
    list.target_system = 1;
    send(list);
    // Far more than the stream needs (1,285 values at 2,000 a second take about 0.65 s), so a
    // value sent twice would also have arrived and would spoil the count.
    time.clock.advance(10'000);
    ASSERT_EQ(probe.params.size(), 1285u);
    for (size_t i = 0; i < probe.params.size(); ++i) {
        EXPECT_EQ(probe.params[i].param_count, 1285);
        EXPECT_EQ(probe.params[i].param_index, i);
    }
    for (uint8_t component : probe.senders)
        EXPECT_EQ(component, 1);
}

TEST_F(InMemory, ReadsWritesAndRefusals) {
    sim::FaultPlan faults;
    faults.readOnlyParams.insert(QStringLiteral("MAV_SYSID"));
    faults.unansweredParamSets.insert(QStringLiteral("THR_MAX"));
    make(faults);

    // Sends one write and waits 50 ms. That is enough for the answer, since the 90 ms delay of
    // single reads does not apply to writes, so each check below sees the result of the write just
    // before it.
    auto set = [&](const char *name, float value) {
        mavlink::ParamSet m;
        m.target_system = 1;
        std::strncpy(m.param_id.data(), name, 16);
        m.param_value = value;
        m.param_type = 2;
        send(m);
        time.clock.advance(50);
    };
    set("FLTMODE_CH", 6.6f); // int8: stored rounded
    ASSERT_EQ(probe.params.size(), 1u);
    EXPECT_EQ(probe.params.back().param_value, 7.0f);
    EXPECT_EQ(vehicle->parameter(QStringLiteral("FLTMODE_CH"))->value, 7.0f);

    set("MAV_SYSID", 9);
    ASSERT_EQ(probe.params.size(), 2u);
    // The refusal is visible only in the value: the answer is an ordinary PARAM_VALUE that still
    // carries 1, not the 9 that was asked for.
    EXPECT_EQ(probe.params.back().param_value, 1.0f);

    const float before = vehicle->parameter(QStringLiteral("THR_MAX"))->value;
    set("THR_MAX", 3);
    // Still the two answers from before: this write was neither confirmed nor refused.
    EXPECT_EQ(probe.params.size(), 2u);
    EXPECT_EQ(vehicle->parameter(QStringLiteral("THR_MAX"))->value, before);

    send(readByName("NO_SUCH_PARAM"));
    send(readByName("SERIAL2_BAUD"));
    mavlink::ParamRequestRead byIndex;
    byIndex.target_system = 1;
    byIndex.param_index = 3;
    send(byIndex);
    // Addressed to system 7, so this vehicle must neither answer it nor list it among its reads.
    mavlink::ParamRequestRead otherVehicle = readByName("FLTMODE_CH");
    otherVehicle.target_system = 7;
    send(otherVehicle);
    time.clock.advance(200); // single reads take about 100 ms
    // Two answers to writes and two to reads. The unknown name gets no answer, and neither does
    // the request for another system.
    ASSERT_EQ(probe.params.size(), 4u);
    EXPECT_EQ(QString::fromLatin1(probe.params[2].param_id.data(), 12), QStringLiteral("SERIAL2_BAUD"));
    EXPECT_EQ(probe.params[3].param_index, 3);
    // The unknown name is recorded although nothing answered it; the read by index is kept in
    // paramReadIndexes instead.
    EXPECT_EQ(vehicle->stats().paramReadNames,
              QStringList({QStringLiteral("NO_SUCH_PARAM"), QStringLiteral("SERIAL2_BAUD")}));
}

// Single reads as ArduPlane answers them: a burst of 100 gets 20 answers, 50 a second, the first
// 100 ms after it was sent (5 ms of link each way); the others are dropped without a word. With
// the limits off every read is answered at once. The list streams at 2,000 a second.
TEST_F(InMemory, SingleReadsQueueAtTheirRateAndTheListStreamsAtItsRate) {
    // How the numbers arise: in the first case the burst arrives at 5 ms, the first answer leaves
    // at 95 ms and the 20th 19 steps of 20 ms later, at 475 ms, so they arrive at 100 and 480 ms.
    // With only the rate of 100 a second, answers leave from 5 ms on, 10 ms apart; the 100th
    // leaves at 995 ms and arrives at 1,000. With only a queue of 5, the burst fills it at once,
    // 95 reads are lost and the five answers leave together.
    struct Case {
        const char *name;
        int rate, depth;
        int64_t delayMs;
        size_t answered;
        int64_t firstMs, lastMs; // arrival of the first and last answer after the burst was sent
    };
    for (const Case c : {Case{"ArduPlane", 50, 20, 90, 20, 100, 480}, Case{"no limits", 0, 0, 0, 100, 10, 10},
                         Case{"queue only", 0, 5, 0, 5, 10, 10}, Case{"rate only", 100, 0, 0, 100, 10, 1000}}) {
        SCOPED_TRACE(c.name);
        options.paramReadRate = c.rate;
        options.paramReadQueueDepth = c.depth;
        options.paramReadDelayMs = c.delayMs;
        probe = Probe();
        make();
        std::vector<int64_t> arrivals;
        link->setGroundReceiver([&](const QByteArray &b) {
            probe.feed(b);
            // resize() gives only the newly added entries the present time, so earlier arrivals
            // keep theirs, and a block without a PARAM_VALUE adds nothing.
            arrivals.resize(probe.params.size(), time.clock.nowMs());
        });
        const int64_t sent = time.clock.nowMs();
        for (int i = 0; i < 100; ++i) {
            mavlink::ParamRequestRead read;
            read.target_system = 1;
            read.param_index = int16_t(i);
            send(read);
        }
        time.clock.advance(3'000);
        // Stops the test on a wrong count, because front() and back() below need at least one
        // arrival.
        ASSERT_EQ(probe.params.size(), c.answered);
        EXPECT_EQ(vehicle->stats().paramReadsRefused, int(100 - c.answered));
        // Refused reads are recorded too, so all 100 show up here whatever the queue did.
        EXPECT_EQ(vehicle->stats().paramReadIndexes.size(), 100u);
        EXPECT_EQ(arrivals.front() - sent, c.firstMs);
        EXPECT_EQ(arrivals.back() - sent, c.lastMs);
        // With a limited queue this also shows which reads survive: the earliest ones, here 0 to
        // 19 or 0 to 4, while later ones are dropped.
        for (size_t i = 0; i < probe.params.size(); ++i)
            EXPECT_EQ(probe.params[i].param_index, i) << "answered in the order asked";
    }

    probe = Probe();
    make();
    int64_t lastValue = 0;
    link->setGroundReceiver([&](const QByteArray &b) {
        probe.feed(b);
        lastValue = time.clock.nowMs();
    });
    const int64_t sent = time.clock.nowMs();
    mavlink::ParamRequestList list;
    list.target_system = 1;
    send(list);
    time.clock.advance(2'000);
    ASSERT_EQ(probe.params.size(), 1285u);
    // Each 5 ms tick sends 10 values, so 1,285 need 129 ticks, the last one with only 5 values.
    // That is 645 ms, plus 5 ms for the request and 5 ms for the last value.
    EXPECT_EQ(lastValue - sent, 655); // 1,285 at 2,000 a second, ticks of 5 ms, 5 ms of link each way
}

TEST_F(InMemory, FaultPlanDropsEveryNthAndSeededShareReproducibly) {
    sim::FaultPlan faults;
    faults.dropEveryNthDown = 4;
    make(faults);
    mavlink::ParamRequestList list;
    list.target_system = 1;
    send(list);
    time.clock.advance(10'000);
    // Telemetry is off, so the list's values are the only frames counted: 1,285 / 4 gives 321
    // whole groups and so 321 losses, leaving 964.
    EXPECT_EQ(probe.params.size(), 964u); // 1 frame in 4 lost
    EXPECT_EQ(vehicle->stats().framesDroppedDown, 321u);

    // Runs the whole list through a new vehicle with the given seed and returns the indexes that
    // arrived. Equal results therefore mean that exactly the same frames were lost.
    auto lostIndexes = [&](uint32_t seed) {
        sim::FaultPlan random;
        random.dropRateDown = 0.1;
        random.seed = seed;
        probe = Probe();
        make(random);
        send(list);
        time.clock.advance(10'000);
        std::vector<int> got;
        for (const auto &p : probe.params)
            got.push_back(p.param_index);
        return got;
    };
    const auto first = lostIndexes(42);
    EXPECT_EQ(first, lostIndexes(42));
    EXPECT_NE(first, lostIndexes(43));
    // About 1,156 are expected to arrive; the bounds lie roughly six standard deviations to either
    // side, so they catch a wrong rate and not an unusual seed.
    EXPECT_GT(first.size(), 1090u); // about 10% of 1,285 lost
    EXPECT_LT(first.size(), 1220u);
}

TEST_F(InMemory, NamedParameterAndSilenceFaults) {
    sim::FaultPlan faults;
    faults.dropParamFirstSends.insert(QStringLiteral("FLTMODE_CH"), 2);
    // The three arrivals expected below show that the two sends lost by name do not use up this
    // limit.
    faults.silentAfterParamValues = 3;
    make(faults);
    for (int i = 0; i < 3; ++i)
        send(readByName("FLTMODE_CH"));
    send(readByName("FLTMODE1"));
    send(readByName("FLTMODE2"));
    send(readByName("FLTMODE3"));
    // Six reads served 20 ms apart would all be answered by 200 ms, so a missing FLTMODE3 is due
    // to the silence and not to the wait.
    time.clock.advance(300);
    // FLTMODE_CH on its third send, FLTMODE1, FLTMODE2; then silence.
    ASSERT_EQ(probe.params.size(), 3u);
    EXPECT_EQ(QString::fromLatin1(probe.params[0].param_id.data()), QStringLiteral("FLTMODE_CH"));
    EXPECT_EQ(QString::fromLatin1(probe.params[2].param_id.data()), QStringLiteral("FLTMODE2"));
    // The vehicle sets the flag in its own copy of the plan, which is why this asks the vehicle
    // and not the local faults.
    EXPECT_TRUE(vehicle->faults().silent);
}

TEST_F(InMemory, StreamsTelemetryAndAnswersCommands) {
    options.streamTelemetry = true;
    make();
    time.clock.advance(2'000);
    for (uint32_t id : {mavlink::Heartbeat::kId, mavlink::SysStatus::kId, mavlink::GpsRawInt::kId})
        EXPECT_GE(probe.counts.value(id), 2) << id;
    // Ten intervals of 200 ms fit into the 2 s, but a frame sent at the very end is still on the
    // link, hence 9.
    for (uint32_t id : {mavlink::Attitude::kId, mavlink::GlobalPositionInt::kId, mavlink::VfrHud::kId})
        EXPECT_GE(probe.counts.value(id), 9) << id;

    mavlink::CommandLong mode;
    mode.target_system = 1;
    // MAV_CMD_DO_SET_MODE: param1 = 1 says that param2 holds the autopilot's own mode number.
    // Command 400 below is MAV_CMD_COMPONENT_ARM_DISARM, where param1 = 1 arms.
    mode.command = 176;
    mode.param1 = 1;
    mode.param2 = 10; // AUTO
    send(mode);
    mavlink::CommandLong arm;
    arm.target_system = 1;
    arm.command = 400;
    arm.param1 = 1;
    send(arm);
    time.clock.advance(50);
    EXPECT_EQ(vehicle->customMode(), 10u);
    EXPECT_TRUE(vehicle->armed());
    EXPECT_EQ(probe.counts.value(mavlink::CommandAck::kId), 2);
}

// With the option set, the vehicle speaks every severity once per turn of its sample texts.
TEST_F(InMemory, SendsSampleStatusTextsOfEverySeverity) {
    options.statusTextIntervalMs = 100;
    make();
    std::vector<int> severities;
    Probe texts;
    link->setGroundReceiver([&](const QByteArray &b) {
        texts.parser.parse(std::span(reinterpret_cast<const uint8_t *>(b.constData()), size_t(b.size())),
                           [&](const mavlink::Frame &f) {
                               if (f.messageId == mavlink::Statustext::kId)
                                   severities.push_back(mavlink::decode<mavlink::Statustext>(f).severity);
                           });
    });
    // Texts leave at 100, 200 and so on up to 800 ms and arrive 5 ms later, so eight are in. Eight
    // texts with eight different severities means each came exactly once.
    time.clock.advance(850);
    ASSERT_EQ(severities.size(), 8u);
    EXPECT_EQ(QSet<int>(severities.begin(), severities.end()), (QSet<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    time.clock.advance(100);
    EXPECT_EQ(severities.size(), 9u);
    EXPECT_EQ(severities.back(), severities.front()) << "the turn starts again";
}

// The mission protocol seen from a bare ground station.
TEST_F(InMemory, MissionBothWaysWithAckErrorAndItemLoss) {
    sim::FaultPlan faults;
    // Losses are counted separately for each direction, so item 1 is lost once in the download and
    // once more in the upload.
    faults.dropMissionItemFirstSends.insert(1, 1);
    make(faults);
    vehicle->setMission(sim::sampleMission(3, 22.5, 113.9));

    std::vector<uint32_t> seen;
    Probe typed;
    link->setGroundReceiver([&](const QByteArray &b) {
        typed.parser.parse(std::span(reinterpret_cast<const uint8_t *>(b.constData()), size_t(b.size())),
                           [&](const mavlink::Frame &f) { seen.push_back(f.messageId); });
    });
    mavlink::MissionRequestList list;
    list.target_system = 1;
    send(list);
    for (int seq : {0, 1, 1, 2}) { // item 1 is lost on its first trip
        mavlink::MissionRequestInt req;
        req.target_system = 1;
        req.seq = uint16_t(seq);
        send(req);
    }
    time.clock.advance(100);
    // MISSION_COUNT, then three MISSION_ITEM_INT for four requests. The vehicle does not repeat a
    // lost item by itself; the ground has to ask again, as the second request for item 1 does.
    EXPECT_EQ(seen, (std::vector<uint32_t>{44, 73, 73, 73}));

    // Upload of two items; the vehicle asks again for an item that does not arrive.
    seen.clear();
    mavlink::MissionCount count;
    count.target_system = 1;
    count.count = 2;
    send(count);
    time.clock.advance(100);
    mavlink::MissionItemInt item;
    item.target_system = 1;
    item.seq = 0;
    send(item);
    time.clock.advance(100);
    item.seq = 1; // lost on its first trip
    send(item);
    // Longer than uploadRetryMs (1,000 ms), so the vehicle asks for item 1 a second time, but too
    // short for a third ask, which would add another 51 to the list below.
    time.clock.advance(1'100);
    send(item);
    time.clock.advance(100);
    // MISSION_REQUEST_INT for item 0, for item 1 and again for item 1, then the closing
    // MISSION_ACK.
    EXPECT_EQ(seen, (std::vector<uint32_t>{51, 51, 51, 47}));
    EXPECT_EQ(vehicle->mission().size(), 2u);

    // Changes the plan of the running vehicle, so it applies to the next upload without a new
    // make(). The exchange itself runs as before; the error comes only in the final
    // acknowledgement, after the item was taken.
    vehicle->faults().missionAckError = 1;
    seen.clear();
    count.count = 1;
    send(count);
    time.clock.advance(50);
    item.seq = 0;
    send(item);
    time.clock.advance(50);
    EXPECT_EQ(seen, (std::vector<uint32_t>{51, 47}));
    EXPECT_EQ(vehicle->mission().size(), 2u); // refused: the old mission stays
}

// ---- Loopback transports (real sockets, real event loop)

struct Loopback : ::testing::Test {
    // Declared before the server, which refers to it and so must be destroyed first. start() is
    // not needed, since it only begins streams that are off here; reads are answered without it.
    // There is no manual clock, so the vehicle's delays pass in real time.
    sim::Vehicle vehicle{[] {
        sim::Options o;
        o.streamTelemetry = false;
        return o;
    }()};
    sim::Server server{vehicle};
};

TEST_F(Loopback, TcpClientReadsAParameter) {
    // Port 0 lets the system choose a free port, so parallel runs do not collide; tcpPort() tells
    // which one it was.
    ASSERT_TRUE(server.listenTcp(0));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.tcpPort());
    ASSERT_TRUE(socket.waitForConnected(5000));
    Probe probe;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { probe.feed(socket.readAll()); });
    // waitForConnected() can return before the server has accepted the connection, because both
    // live in this thread; qWaitFor() runs the event loop in which the server does so.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.tcpClientCount() == 1; }, 5000));
    socket.write(groundFrame(readByName("FLTMODE_CH")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !probe.params.empty(); }, 5000));
    EXPECT_EQ(probe.params[0].param_value, 8.0f);
}

TEST_F(Loopback, UdpAnswersTheLastSender) {
    ASSERT_TRUE(server.listenUdp(0));
    QUdpSocket socket;
    // Gives the socket a port of its own on which the answer can arrive.
    ASSERT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
    Probe probe;
    QObject::connect(&socket, &QUdpSocket::readyRead, [&] {
        // One readyRead may stand for several datagrams, and the signal does not come again while
        // one is left unread, so all of them are taken.
        while (socket.hasPendingDatagrams())
            probe.feed(socket.receiveDatagram().data());
    });
    socket.writeDatagram(groundFrame(readByName("SERIAL2_BAUD")), QHostAddress::LocalHost, server.udpPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !probe.params.empty(); }, 5000));
    EXPECT_EQ(probe.params[0].param_value, 57.0f);
}

TEST(SimProgram, RefusesReadOptionsThatAreNotWholeNumbers) {
    for (const char *option : {"--read-rate", "--read-queue", "--read-delay", "--list-rate"}) {
        for (const char *value : {"-1", "fast"}) {
            QProcess process;
            process.start(QStringLiteral(SKYVANE_SIM_EXE),
                          {QStringLiteral("--tcp"), QStringLiteral("0"), QLatin1String(option), QLatin1String(value)});
            // The program must end by itself; one that accepted the value would keep serving and
            // run into this timeout.
            ASSERT_TRUE(process.waitForFinished(5000)) << option;
            EXPECT_EQ(process.exitCode(), 2) << option << " " << value;
        }
    }
}

TEST(SimProgram, ServesHeartbeatsOverTcpAndStopsByItself) {
    QProcess process;
    // The time limit ends the program should this test not get as far as killing it.
    process.start(QStringLiteral(SKYVANE_SIM_EXE), {QStringLiteral("--tcp"), QStringLiteral("0"),
                                                    QStringLiteral("--quit-after"), QStringLiteral("20000")});
    ASSERT_TRUE(process.waitForStarted(5000));
    // The chosen port is known only from the program's first output line, so nothing can connect
    // before that line is read.
    ASSERT_TRUE(process.waitForReadyRead(5000));
    const QString line = QString::fromLatin1(process.readLine());
    const auto match = QRegularExpression(QStringLiteral("^skyvane-sim tcp 127\\.0\\.0\\.1:(\\d+)")).match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(match.captured(1).toUInt()));
    ASSERT_TRUE(socket.waitForConnected(5000));
    Probe probe;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { probe.feed(socket.readAll()); });
    // The client sends nothing: heartbeats must come unasked. A failure here does not end the
    // test, so the program is still killed below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.counts.value(mavlink::Heartbeat::kId) > 0; }, 5000));
    process.kill();
    process.waitForFinished(5000);
}

} // namespace
