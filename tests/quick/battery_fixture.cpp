/*
 * Drives a battery controller for QML tests on top of a harness that plays the vehicle. Installing
 * builds a new harness, fills in its values and then opens the controller; later calls feed new
 * values or read back what was written. With nothing installed, feeding does nothing and the reads
 * give 0 or NaN.
 */
#include "battery_fixture.h"

#include "app/pages/fc_settings/battery_harness.h"

#include <QProcess>

BatteryFixture::BatteryFixture(QObject *parent) : QObject(parent) {}

BatteryFixture::~BatteryFixture() { uninstall(); }

QObject *BatteryFixture::controller() const { return m_controller.get(); }

void BatteryFixture::install(const QString &protocol, int monitorType, double volts, double amps, int level,
                             int cells) {
    // This already emits installed with a null controller, so QML lets go of the old one before
    // the new one is announced.
    uninstall();
    m_harness = std::make_unique<batterytest::Harness>(protocol);
    m_harness->analogPlane(10.1, 17);
    m_harness->set("BATT_MONITOR", monitorType);
    m_harness->app->updateBatteryCells(cells);
    m_harness->writer.updateBattery(level, volts, amps);
    m_controller = m_harness->open();
    emit installed();
}

void BatteryFixture::uninstall() {
    if (m_controller)
        m_controller->close();
    // The controller goes first because it was opened on the harness.
    m_controller.reset();
    m_harness.reset();
    emit installed();
}

void BatteryFixture::report(const QString &name, double value) {
    if (m_harness)
        m_harness->set(name, value);
}

void BatteryFixture::battery(double volts, double amps, int level) {
    if (m_harness)
        m_harness->writer.updateBattery(level, volts, amps);
}

int BatteryFixture::writeCount() const { return m_harness ? int(m_harness->writes.size()) : 0; }

double BatteryFixture::lastWrite(const QString &name) const {
    // Searches from the newest write back, so a repeated name gives its latest value.
    if (m_harness)
        for (auto it = m_harness->writes.crbegin(); it != m_harness->writes.crend(); ++it)
            if (it->first == name)
                return it->second;
    return qQNaN();
}

void BatteryFixture::settle() { batterytest::Harness::pump(); }

bool BatteryFixture::captureScreen(const QString &path) const {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    return QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}) == 0;
}
