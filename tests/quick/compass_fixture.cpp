/*
 * Gives QML tests a compass calibration controller from one of two sources: an in-process harness
 * fed by hand, or a controller linked over TCP to a simulator process. For the simulator,
 * connectSim starts the process and the link, simReady turns true once the parameter list is
 * complete, and startSimController then builds the controller. While that controller exists it
 * hides the harness's one. The installed signal tells QML to read the controller again.
 */
#include "compass_fixture.h"

#include "support/sim_process.h"

#include "services/connection/connection_service.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"
#include "utils/storage_util.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QtMath>

CompassFixture::~CompassFixture() {
    uninstall();
    disconnectSim();
}

QObject *CompassFixture::controller() const {
    if (m_simController)
        return m_simController.get();
    return m_harness ? m_harness->controller.get() : nullptr;
}

void CompassFixture::install() {
    m_harness.reset();
    // The harness starts in English; the page keeps the language the test chose.
    const QString locale = AppTranslations::instance().localeName();
    m_harness = std::make_unique<compasstest::CompassHarness>();
    if (!locale.isEmpty())
        AppTranslations::instance().setLocaleName(locale);
    // In the parameters set next, the two priority ids repeat the two device ids in the same
    // order, so the first priority slot names the first compass and the second slot the second.
    m_harness->setTwoCompassVehicle();
    // A declination to enter by hand, and a priority slot set for compass 3.
    // An external QMC5883L on I2C bus 1 and an internal AK09916, as the simulated vehicle has them.
    m_harness->setParams({{"COMPASS_AUTODEC", 0},
                          {"COMPASS_DEC", -0.0765},
                          {"COMPASS_MOT_X", 12},
                          {"COMPASS_MOT_Y", -3},
                          {"COMPASS_MOT_Z", 7},
                          {"COMPASS_DEV_ID", 855305},
                          {"COMPASS_DEV_ID2", 592897},
                          {"COMPASS_PRIO1_ID", 855305},
                          {"COMPASS_PRIO2_ID", 592897}});
    m_harness->start();
    emit installed();
}

void CompassFixture::uninstall() {
    if (!m_harness)
        return;
    m_harness.reset();
    emit installed();
}

// Builds a progress message as the vehicle would send it, with a completion mask and a direction
// derived from the percentage. It needs an installed harness.
void CompassFixture::progress(int compassId, int percent, int status, int attempt) {
    QVariantList mask;
    // The mask has ten groups of eight bits, filled from the lowest bit up. At 35 %, filled is 28:
    // three groups become 255, the fourth gets 28 - 24 = 4 bits, which is 15, and the rest are 0.
    const int filled = percent * 80 / 100;
    for (int i = 0; i < 10; ++i)
        mask << ((1 << std::clamp(filled - i * 8, 0, 8)) - 1);
    // The angle is in radians, so the direction turns slightly more than once around, to about
    // 6.67, by 100 %.
    const double angle = percent / 15.0;
    m_harness->writer.setMagCalProgress({{QStringLiteral("compass_id"), compassId},
                                         {QStringLiteral("completion_pct"), percent},
                                         {QStringLiteral("cal_status"), status},
                                         {QStringLiteral("attempt"), attempt},
                                         {QStringLiteral("cal_mask"), 3},
                                         {QStringLiteral("completion_mask"), mask},
                                         {QStringLiteral("direction_x"), qCos(angle)},
                                         {QStringLiteral("direction_y"), qSin(angle)},
                                         {QStringLiteral("direction_z"), -0.35}});
}

// The offsets depend on the compass id, so a mix-up between compasses shows: x is 48.2 for id 0
// and -21.8 for id 1.
void CompassFixture::report(int compassId, int status, int autosaved, double fitness) {
    m_harness->writer.setMagCalReport({{QStringLiteral("compass_id"), compassId},
                                       {QStringLiteral("cal_status"), status},
                                       {QStringLiteral("autosaved"), autosaved},
                                       {QStringLiteral("fitness"), fitness},
                                       {QStringLiteral("ofs_x"), 48.2 - 70 * compassId},
                                       {QStringLiteral("ofs_y"), 102.7 - 10 * compassId},
                                       {QStringLiteral("ofs_z"), -133.9 + 195 * compassId}});
}

void CompassFixture::statusText(const QString &text) { m_harness->writer.updateStatusText(text, 6); }

void CompassFixture::settle() { compasstest::CompassHarness::settle(); }

void CompassFixture::answerRestart(bool restartNow) { m_harness->answer(restartNow); }

int CompassFixture::sent(const QString &what) const { return m_harness ? int(m_harness->callNames().count(what)) : 0; }

double CompassFixture::lastWrite(const QString &name) const {
    if (!m_harness)
        return qQNaN();
    // Held in a local so that both iterators below belong to the same container.
    const auto writes = m_harness->writes();
    for (auto it = writes.crbegin(); it != writes.crend(); ++it)
        if (it->name == name)
            return it->value;
    return qQNaN();
}

bool CompassFixture::captureScreen(const QString &path) const {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    return QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}) == 0;
}

// Returns false when the simulator does not start. True means only that a connection was
// requested, so the caller still has to wait for simReady.
bool CompassFixture::connectSim(int port, int calibrationMs) {
    disconnectSim();
    m_sim = std::make_unique<QProcess>();
    // The port that comes back replaces the requested one and is used for the link below; a
    // negative value means failure.
    port = testenv::startSimulator(*m_sim, QStringLiteral(SKYVANE_SIM_EXE),
                                   {QStringLiteral("--tcp"), QString::number(port), QStringLiteral("--compass-cal-ms"),
                                    QString::number(calibrationMs), QStringLiteral("--quit-after"),
                                    QStringLiteral("300000")});
    if (port < 0)
        return false;
    m_store = std::make_unique<QTemporaryDir>();
    // Redirected before the state and services are created, so what they store goes to the
    // temporary directory.
    StorageUtil::setFilePathOverride(m_store->filePath(QStringLiteral("store.ini")));
    m_state = std::make_unique<ConnectionState>();
    m_state->onStart();
    m_telemetry = std::make_unique<TelemetryService>();
    // The connection service's callback keeps this raw pointer, so the telemetry service must
    // outlive the connection service.
    TelemetryService *telemetry = m_telemetry.get();
    m_connection = std::make_unique<ConnectionService>(*m_state, [telemetry] { return telemetry; });
    m_connection->onStart(); // its frames go out through this link
    m_connection->updateTcpHost(QStringLiteral("127.0.0.1"));
    m_connection->updateTcpPort(QString::number(port));
    (void)m_connection->connectTcp();
    return true;
}

bool CompassFixture::simReady() const { return m_telemetry && m_telemetry->telemetryData().parameterListComplete(); }

// Needs a successful connectSim first: the environment takes raw pointers to its telemetry and
// connection services.
void CompassFixture::startSimController() {
    CompassCalibrationController::Environment env;
    env.telemetry = m_telemetry.get();
    ConnectionService *connection = m_connection.get();
    env.isLinkUp = [connection] {
        // There may be no current connection, so the pointer is tested before it is asked for its
        // state.
        return connection->currentConnection() && connection->currentConnection()->isConnected();
    };
    m_simController = std::make_unique<CompassCalibrationController>(env);
    m_simController->onStart();
    emit installed();
}

// Takes things down from user to used: the controller first, then the connection, the telemetry
// service and the state it refers to. Each step checks for null or tolerates it, so this may run
// when nothing is connected, as it does at the start of connectSim.
void CompassFixture::disconnectSim() {
    if (m_simController) {
        m_simController->onClose();
        m_simController.reset();
        emit installed();
    }
    if (m_connection)
        (void)m_connection->disconnect();
    m_connection.reset();
    m_telemetry.reset();
    m_state.reset();
    if (m_store) {
        // The override is cleared before its directory is deleted, so storage never points at a
        // removed path.
        StorageUtil::setFilePathOverride(QString());
        m_store.reset();
    }
    if (m_sim) {
        m_sim->kill();
        // Waits up to three seconds for the killed process to end before its QProcess object is
        // destroyed.
        m_sim->waitForFinished(3000);
        m_sim.reset();
    }
}
