// skyvane-sim: a simulated ArduPilot-like plane on 127.0.0.1 for trying the screens by hand and
// for end-to-end tests. Prints one line per open port ("skyvane-sim tcp 127.0.0.1:5760") once
// it listens.

#include "sim_server.h"
#include "sim_vehicle.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// "NAME:N" or "SEQ:N" options.
template <typename Key, typename Convert>
bool parsePairs(const QStringList &values, QHash<Key, int> &out, Convert convert) {
    // Splits each value at its last colon, so a key may itself contain colons, and wants a
    // non-empty key: "NAME:3" stores 3 under NAME, ":3" fails. A repeated key keeps its last
    // number. On failure the pairs before the bad one are already in the map, so callers give up
    // then.
    for (const QString &value : values) {
        const qsizetype colon = value.lastIndexOf(u':');
        bool ok = colon > 0;
        // toInt reports through the same flag, so an empty or non-numeric count such as "NAME:"
        // fails below as well.
        const int n = ok ? value.mid(colon + 1).toInt(&ok) : 0;
        if (!ok)
            return false;
        out.insert(convert(value.left(colon)), n);
    }
    return true;
}

// Only prints and hands back the exit code; main ends the program by returning it.
int fail(const QString &message) {
    std::fprintf(stderr, "skyvane-sim: %s\n", qPrintable(message));
    return 2;
}

} // namespace

// Works in a fixed order: the options are declared and parsed, turned into the settings and the
// fault plan that the vehicle is constructed with, then the remaining setup goes through the
// vehicle's setters. The ports open last, just before the vehicle starts, so bad arguments end the
// program before a client can connect.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("skyvane-sim"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Simulated MAVLink plane on 127.0.0.1"));
    cli.addHelpOption();
    const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("Listen for TCP clients on PORT (0: any)."),
                                 QStringLiteral("PORT"));
    const QCommandLineOption udp(QStringLiteral("udp"), QStringLiteral("Bind UDP PORT; answer the last sender."),
                                 QStringLiteral("PORT"));
    const QCommandLineOption udpPeer(QStringLiteral("udp-peer"),
                                     QStringLiteral("Send UDP to 127.0.0.1:PORT before anyone has written."),
                                     QStringLiteral("PORT"));
    const QCommandLineOption dropRate(QStringLiteral("drop-rate"),
                                      QStringLiteral("Lose this share of frames in each direction (0..1)."),
                                      QStringLiteral("X"));
    const QCommandLineOption dropRateUp(QStringLiteral("drop-rate-up"),
                                        QStringLiteral("Lose this share of frames to the vehicle."),
                                        QStringLiteral("X"));
    const QCommandLineOption dropRateDown(QStringLiteral("drop-rate-down"),
                                          QStringLiteral("Lose this share of frames from the vehicle."),
                                          QStringLiteral("X"));
    const QCommandLineOption dropEvery(QStringLiteral("drop-every"),
                                       QStringLiteral("Lose every Nth frame in each direction."), QStringLiteral("N"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the random losses."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption dropParam(QStringLiteral("drop-param"),
                                       QStringLiteral("Lose PARAM_VALUE of NAME on its first N sends."),
                                       QStringLiteral("NAME:N"));
    const QCommandLineOption dropItem(QStringLiteral("drop-item"),
                                      QStringLiteral("Lose mission item SEQ on its first N trips."),
                                      QStringLiteral("SEQ:N"));
    const QCommandLineOption readOnlyParam(QStringLiteral("read-only-param"),
                                           QStringLiteral("Refuse writes to NAME: the answer carries the old value; "
                                                          "repeatable."),
                                           QStringLiteral("NAME"));
    const QCommandLineOption unansweredParam(QStringLiteral("unanswered-param"),
                                             QStringLiteral("Leave writes to NAME unanswered and unapplied; "
                                                            "repeatable."),
                                             QStringLiteral("NAME"));
    cli.addOptions({readOnlyParam, unansweredParam});
    const QCommandLineOption ackError(QStringLiteral("mission-ack-error"),
                                      QStringLiteral("End uploads with MISSION_ACK of this type."),
                                      QStringLiteral("TYPE"));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Send nothing, answer nothing."));
    const QCommandLineOption params(QStringLiteral("params"), QStringLiteral("Parameter list CSV (name,value,type)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption mission(QStringLiteral("mission"), QStringLiteral("Start with a mission of N items."),
                                     QStringLiteral("N"));
    const QCommandLineOption sysid(QStringLiteral("sysid"), QStringLiteral("MAVLink system id."), QStringLiteral("N"),
                                   QStringLiteral("1"));
    const QCommandLineOption replyItem(QStringLiteral("reply-mission-item"),
                                       QStringLiteral("Answer item requests with MISSION_ITEM."));
    const QCommandLineOption requestLegacy(QStringLiteral("request-mission-request"),
                                           QStringLiteral("Ask for uploaded items with MISSION_REQUEST."));
    const QCommandLineOption noTelemetry(QStringLiteral("no-telemetry"), QStringLiteral("Stream no telemetry."));
    const QCommandLineOption noBatteryRemaining(QStringLiteral("no-battery-remaining"),
                                                QStringLiteral("Report the remaining charge as not measured (-1)."));
    cli.addOption(noBatteryRemaining);
    const QCommandLineOption armed(QStringLiteral("armed"), QStringLiteral("Start armed."));
    const QCommandLineOption modeAfter(QStringLiteral("mode-after"),
                                       QStringLiteral("Switch to flight mode NUMBER after MS milliseconds "
                                                      "(plane: 10 AUTO, 5 FBWA, 11 RTL); repeatable."),
                                       QStringLiteral("MS:NUMBER"));
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"), QStringLiteral("Exit after MS milliseconds."),
                                       QStringLiteral("MS"));
    const QCommandLineOption compassCalMs(QStringLiteral("compass-cal-ms"),
                                          QStringLiteral("An onboard compass calibration takes MS milliseconds."),
                                          QStringLiteral("MS"));
    const QCommandLineOption rcSweep(QStringLiteral("rc-sweep"),
                                     QStringLiteral("Send RC_CHANNELS with the first N sticks sweeping end to end."),
                                     QStringLiteral("N"));
    cli.addOption(rcSweep);
    const QCommandLineOption rc(QStringLiteral("rc"),
                                QStringLiteral("Send RC_CHANNELS (8 channels at 1500) with channel CH at PWM; "
                                               "repeatable."),
                                QStringLiteral("CH:PWM"));
    const QCommandLineOption rcAfter(QStringLiteral("rc-after"),
                                     QStringLiteral("Set channel CH to PWM after MS milliseconds; repeatable."),
                                     QStringLiteral("MS:CH:PWM"));
    const QCommandLineOption vehicleType(QStringLiteral("vehicle-type"),
                                         QStringLiteral("HEARTBEAT vehicle type (MAV_TYPE; 1 plane, 2 quadrotor)."),
                                         QStringLiteral("N"), QStringLiteral("1"));
    cli.addOptions({rc, rcAfter, vehicleType});
    const QCommandLineOption statusTexts(QStringLiteral("status-texts"),
                                         QStringLiteral("Send a sample STATUSTEXT every MS milliseconds."),
                                         QStringLiteral("MS"));
    cli.addOption(statusTexts);
    const QCommandLineOption receivedLog(QStringLiteral("received-log"),
                                         QStringLiteral("Append one line per command and parameter write received "
                                                        "(COMMAND_LONG, COMMAND_INT, PARAM_SET) to FILE."),
                                         QStringLiteral("FILE"));
    cli.addOption(receivedLog);
    // The default values of the options below come from the settings struct itself, so the help
    // text and the simulator agree when one of them changes.
    const sim::Options defaults;
    const QCommandLineOption listRate(QStringLiteral("list-rate"),
                                      QStringLiteral("Stream the full parameter list at N values a second."),
                                      QStringLiteral("N"), QString::number(defaults.paramStreamRate));
    const QCommandLineOption readRate(QStringLiteral("read-rate"),
                                      QStringLiteral("Answer single parameter reads at N a second (0: no limit)."),
                                      QStringLiteral("N"), QString::number(defaults.paramReadRate));
    const QCommandLineOption readQueue(QStringLiteral("read-queue"),
                                       QStringLiteral("Queue N single reads; drop the ones beyond (0: no limit)."),
                                       QStringLiteral("N"), QString::number(defaults.paramReadQueueDepth));
    const QCommandLineOption readDelay(QStringLiteral("read-delay"),
                                       QStringLiteral("Answer a single read no sooner than MS milliseconds after it "
                                                      "came."),
                                       QStringLiteral("MS"), QString::number(defaults.paramReadDelayMs));
    cli.addOptions({listRate, readRate, readQueue, readDelay});
    cli.addOptions({tcp,           udp,         udpPeer,  dropRate,  dropRateUp, dropRateDown, dropEvery, seed,
                    dropParam,     dropItem,    ackError, silent,    params,     mission,      sysid,     replyItem,
                    requestLegacy, noTelemetry, armed,    modeAfter, quitAfter,  compassCalMs});
    // Every option has to be registered by now: process() ends the program with an error on an
    // unknown one, and after printing the text for --help.
    cli.process(app);

    // Either transport will do and both may run together, but with neither nobody could reach the
    // vehicle.
    if (!cli.isSet(tcp) && !cli.isSet(udp))
        return fail(QStringLiteral("give --tcp PORT and/or --udp PORT"));

    sim::Options options;
    options.systemId = static_cast<uint8_t>(cli.value(sysid).toInt());
    options.streamTelemetry = !cli.isSet(noTelemetry);
    bool typeOk = false;
    const int type = cli.value(vehicleType).toInt(&typeOk);
    // The range is checked before the narrowing below, where 256 would turn into 0.
    if (!typeOk || type < 0 || type > 255)
        return fail(QStringLiteral("--vehicle-type wants 0..255"));
    options.vehicleType = uint8_t(type);
    options.reportBatteryRemaining = !cli.isSet(noBatteryRemaining);
    // Without the option the text is empty and converts to 0.
    options.statusTextIntervalMs = cli.value(statusTexts).toLongLong();
    options.replyWithMissionItem = cli.isSet(replyItem);
    options.requestWithMissionRequest = cli.isSet(requestLegacy);
    bool ok = true;
    // Folds the check of each value into the shared flag, so several options can be read in a row
    // and tested once. A bad value is still returned and must not be used before that test.
    auto number = [&](const QCommandLineOption &option) {
        bool good = false;
        const int n = cli.value(option).toInt(&good);
        ok = ok && good && n >= 0;
        return n;
    };
    options.paramStreamRate = number(listRate);
    options.paramReadRate = number(readRate);
    options.paramReadQueueDepth = number(readQueue);
    options.paramReadDelayMs = number(readDelay);
    // Zero is allowed for the other three, where it means no limit or no delay, but a list
    // streamed at 0 values a second would never arrive.
    if (!ok || options.paramStreamRate == 0)
        return fail(QStringLiteral("--list-rate, --read-rate, --read-queue and --read-delay want a whole number "
                                   "(--list-rate above 0)"));

    sim::FaultPlan faults;
    faults.seed = cli.value(seed).toUInt();
    const double both = cli.value(dropRate).toDouble();
    // A rate for one direction wins over the common one, even when it is 0: --drop-rate 0.1 with
    // --drop-rate-up 0 loses a tenth of the frames from the vehicle and none to it.
    faults.dropRateUp = cli.isSet(dropRateUp) ? cli.value(dropRateUp).toDouble() : both;
    faults.dropRateDown = cli.isSet(dropRateDown) ? cli.value(dropRateDown).toDouble() : both;
    faults.dropEveryNthUp = faults.dropEveryNthDown = cli.value(dropEvery).toInt();
    faults.silent = cli.isSet(silent);
    // Set only on request, so that the plan's own default stands otherwise; 0 is itself a valid
    // MISSION_ACK type, meaning accepted.
    if (cli.isSet(ackError))
        faults.missionAckError = cli.value(ackError).toInt();
    // Parameters are keyed by name, so the key passes through unchanged; the mission items below
    // are keyed by sequence number and convert theirs.
    if (!parsePairs(cli.values(dropParam), faults.dropParamFirstSends, [](const QString &s) { return s; }))
        return fail(QStringLiteral("--drop-param wants NAME:N"));
    for (const QString &name : cli.values(readOnlyParam))
        faults.readOnlyParams.insert(name);
    for (const QString &name : cli.values(unansweredParam))
        faults.unansweredParamSets.insert(name);
    if (!parsePairs(cli.values(dropItem), faults.dropMissionItemFirstSends, [](const QString &s) { return s.toInt(); }))
        return fail(QStringLiteral("--drop-item wants SEQ:N"));

    // Settings and faults must be complete here, as they are handed over in the constructor.
    sim::Vehicle vehicle(options, faults);
    if (cli.isSet(params)) {
        QFile file(cli.value(params));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read ") + cli.value(params));
        // The list is replaced before the vehicle starts, so a client does not see the built-in
        // list first.
        vehicle.setParameters(sim::parseParameterCsv(file.readAll()));
    }
    // Otherwise the calibration keeps its default of 6000 ms.
    if (cli.isSet(compassCalMs))
        vehicle.compassCalibration().setRunMs(cli.value(compassCalMs).toLongLong());
    if (cli.isSet(rcSweep))
        vehicle.sensorCalibration().setRcSweep(cli.value(rcSweep).toInt());
    // RC_CHANNELS is always sent (8 channels at 1500 unless told otherwise).
    auto rcInput = std::make_shared<std::vector<uint16_t>>(8, uint16_t(1500));
    // The channel values are shared between this function and the delayed changes below, so each
    // change builds on the earlier ones. Channels count from 1. Setting channel 10 first grows the
    // list from 8 to 10 entries and leaves channel 9 at 1500.
    const auto setChannel = [rcInput](int channel, int pwm) {
        // RC_CHANNELS has 18 channel fields of 16 bits each, which gives both ranges.
        if (channel < 1 || channel > 18 || pwm < 0 || pwm > 65535)
            return false;
        if (rcInput->size() < size_t(channel))
            rcInput->resize(size_t(channel), uint16_t(1500));
        (*rcInput)[size_t(channel - 1)] = uint16_t(pwm);
        return true;
    };
    for (const QString &value : cli.values(rc)) {
        const QStringList parts = value.split(u':');
        bool okChannel = false, okPwm = false;
        // Text that is no number converts to 0. setChannel refuses that as a channel but takes it
        // as a PWM value, so the conversion flags have to be tested too. Both are set by the time
        // setChannel runs, because its arguments are evaluated first.
        if (parts.size() != 2 || !setChannel(parts.at(0).toInt(&okChannel), parts.at(1).toInt(&okPwm)) || !okChannel ||
            !okPwm)
            return fail(QStringLiteral("--rc wants CH:PWM (CH 1..18)"));
    }
    // A sweep computes its own channel values on each send, so the fixed ones are handed over only
    // without it.
    if (!cli.isSet(rcSweep))
        vehicle.sensorCalibration().setRcInput(*rcInput);
    for (const QString &value : cli.values(rcAfter)) {
        const QStringList parts = value.split(u':');
        // With a wrong number of parts no conversion runs and the flags stay false, so the test
        // below covers that case as well.
        bool ok[3] = {false, false, false};
        const int ms = parts.size() == 3 ? parts.at(0).toInt(&ok[0]) : 0;
        const int channel = parts.size() == 3 ? parts.at(1).toInt(&ok[1]) : 0;
        const int pwm = parts.size() == 3 ? parts.at(2).toInt(&ok[2]) : 0;
        // Everything is checked now, because a bad value could no longer be reported once the
        // timer fires; the callback can then ignore what setChannel returns.
        if (!ok[0] || !ok[1] || !ok[2] || ms < 0 || channel < 1 || channel > 18 || pwm < 0 || pwm > 65535)
            return fail(QStringLiteral("--rc-after wants MS:CH:PWM (CH 1..18)"));
        // The loop's values are captured by copy, as they are gone when the timer fires. Passing
        // the vehicle as context drops the call if it has been destroyed by then. "5000:3:1900"
        // puts channel 3 at 1900 after five seconds.
        QTimer::singleShot(ms, &vehicle, [&vehicle, rcInput, setChannel, channel, pwm] {
            setChannel(channel, pwm);
            // The vehicle holds its own copy of the channels, so the changed list has to be handed
            // over again.
            vehicle.sensorCalibration().setRcInput(*rcInput);
        });
    }
    // The sample items are laid out from the vehicle's home position, taken from the same settings
    // it was built with.
    if (cli.isSet(mission))
        vehicle.setMission(sim::sampleMission(cli.value(mission).toInt(), options.homeLatitude, options.homeLongitude));

    // Declared outside the branch because the log callback keeps a reference to it for as long as
    // the event loop runs.
    QFile receivedFile;
    if (cli.isSet(receivedLog)) {
        receivedFile.setFileName(cli.value(receivedLog));
        // Appending keeps the lines of earlier runs, so a reader that wants only this run has to
        // start from a new file.
        if (!receivedFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return fail(QStringLiteral("cannot write ") + cli.value(receivedLog));
        vehicle.setReceivedLog([&receivedFile](const QString &line) {
            receivedFile.write((line + u'\n').toUtf8());
            // Each line reaches the file at once, so a test can read it while the simulator runs
            // and nothing is lost in the buffer when the process is killed.
            receivedFile.flush();
        });
    }

    vehicle.setArmed(cli.isSet(armed));
    // The delay is the key, so two switches with the same delay text leave only the later one. The
    // map has no fixed order, which does not matter, since each entry gets its own timer.
    QHash<QString, int> modeSwitches;
    if (!parsePairs(cli.values(modeAfter), modeSwitches, [](const QString &s) { return s; }))
        return fail(QStringLiteral("--mode-after wants MS:NUMBER"));
    for (auto it = modeSwitches.cbegin(); it != modeSwitches.cend(); ++it) {
        const uint32_t mode = uint32_t(it.value());
        // "5000:10" switches to mode 10 after five seconds. The callback runs from the event loop,
        // so even a delay of 0 takes effect only after the setup below is done.
        QTimer::singleShot(it.key().toInt(), &vehicle, [&vehicle, mode] { vehicle.setCustomMode(mode); });
    }

    // Declared after the vehicle it refers to, so it is destroyed before it.
    sim::Server server(vehicle);
    if (cli.isSet(tcp)) {
        if (!server.listenTcp(quint16(cli.value(tcp).toUInt())))
            return fail(QStringLiteral("cannot listen on TCP port ") + cli.value(tcp));
        // Prints the port actually bound, which differs from the argument when that was 0. The
        // wording is a contract: AppSimFixture matches this line to find the port.
        std::printf("skyvane-sim tcp 127.0.0.1:%u\n", unsigned(server.tcpPort()));
    }
    if (cli.isSet(udp)) {
        // Without --udp-peer the peer port is 0, from the empty text.
        if (!server.listenUdp(quint16(cli.value(udp).toUInt()), quint16(cli.value(udpPeer).toUInt())))
            return fail(QStringLiteral("cannot bind UDP port ") + cli.value(udp));
        std::printf("skyvane-sim udp 127.0.0.1:%u\n", unsigned(server.udpPort()));
    }
    // Output to a pipe is buffered in blocks, so without this a parent process waiting for the
    // port line would not see it while the simulator runs.
    std::fflush(stdout);

    // Comes after all setup, so the first frames already show the chosen parameters, mission, mode
    // settings and arming state.
    vehicle.start();
    // Limits the lifetime when nobody stops the process: AppSimFixture passes 240000, so a
    // simulator left behind by a test ends after four minutes.
    if (cli.isSet(quitAfter))
        QTimer::singleShot(cli.value(quitAfter).toInt(), &app, &QCoreApplication::quit);
    return app.exec();
}
