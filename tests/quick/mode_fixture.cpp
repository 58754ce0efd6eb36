/*
 * Builds a pretend vehicle for the flight modes tab and runs a real ModeSettingsController against
 * it. install() fills in the vehicle's parameters and radio channels first and only then starts
 * the controller. The controller's writes end at an adapter that logs each one and then confirms
 * or refuses it. The vehicle holds the clock, the telemetry service and the log, so the controller
 * has to go before it does. While nothing is installed, the calls that change the vehicle do
 * nothing.
 */
#include "mode_fixture.h"

#include "support/fake_adapter.h"

#include "pages/fc_settings/mode_settings_controller.h"

#include <reactive/scheduler.h>

#include <QCoreApplication>
#include <QList>
#include <QPair>

namespace {

class ConfirmingAdapter : public NullAdapter {
public:
    // The flag is held by reference, so refuseWrites() also affects an adapter that already
    // exists.
    ConfirmingAdapter(TelemetryWriter &d, const bool &refuse, QList<QPair<QString, double>> &writes)
        : NullAdapter(d, QStringLiteral("mavlink")), m_refuse(refuse), m_writes(writes) {}

protected:
    QFuture<void> doSetParameter(const QString &name, double value) override {
        // Logged before the refusal check, so writeCount() and lastWrite() include writes that
        // were refused.
        m_writes.append({name, value});
        if (m_refuse)
            return QtFuture::makeExceptionalFuture(AdapterError(QStringLiteral("read-only")));
        return done();
    }

private:
    const bool &m_refuse;
    QList<QPair<QString, double>> &m_writes;
};

} // namespace

struct ModeFixtureVehicle {
    ModeFixtureVehicle() {
        telemetry =
            std::make_unique<TelemetryService>(writer, [this](const QString &, TelemetryWriter &d, const LinkSender &) {
                return std::make_unique<ConfirmingAdapter>(d, refuse, writes);
            });
        telemetry->setAdapter(QStringLiteral("mavlink"));
    }
    void set(const char *name, double value) {
        writer.updateParameter(Parameter(QString::fromLatin1(name), value, QString(), 0, 0, 9));
    }

    // Declared first, so the manual clock is in place before the writer and the service are built
    // and goes after them.
    sv::ScopedManualClock clock;
    TelemetryWriter writer;
    std::unique_ptr<TelemetryService> telemetry;
    bool refuse = false;
    QList<QPair<QString, double>> writes;
    std::vector<int> rc = std::vector<int>(8, 1500);
};

ModeFixture::ModeFixture(QObject *parent) : QObject(parent) {}

ModeFixture::~ModeFixture() { uninstall(); }

QObject *ModeFixture::controller() const { return m_controller; }

void ModeFixture::install(const QString &kind) {
    uninstall();
    m_vehicle = std::make_unique<ModeFixtureVehicle>();
    ModeFixtureVehicle &v = *m_vehicle;
    if (kind == QLatin1String("plane")) {
        v.writer.setVehicleType(QStringLiteral("ArduPlane"));
        v.writer.setAutopilotType(QStringLiteral("ArduPilot"));
        // Index n fills FLTMODE n + 1: FLTMODE1 becomes 5 and FLTMODE6 becomes 0.
        const double modes[] = {5, 6, 11, 12, 10, 0};
        for (int n = 0; n < 6; ++n)
            v.set(QStringLiteral("FLTMODE%1").arg(n + 1).toLatin1().constData(), modes[n]);
        v.set("FLTMODE_CH", 8);
    } else if (kind == QLatin1String("copter")) {
        v.writer.setVehicleType(QStringLiteral("ArduCopter"));
        v.writer.setAutopilotType(QStringLiteral("ArduPilot"));
        const double modes[] = {0, 2, 5, 6, 16, 9};
        for (int n = 0; n < 6; ++n)
            v.set(QStringLiteral("FLTMODE%1").arg(n + 1).toLatin1().constData(), modes[n]);
        v.set("FLTMODE_CH", 5);
        // 37 is binary 100101, so bits 0, 2 and 5 are set: switch positions 1, 3 and 6.
        v.set("SIMPLE", 37);
        v.set("SUPER_SIMPLE", 0);
    }
    // A kind that matches neither branch arrives here without type or parameters, but still gets
    // its radio channels.
    v.writer.setRcChannels(v.rc);
    m_controller = new ModeSettingsController(ParamFieldEnv{v.telemetry.get(), [] { return true; }}, this);
    m_controller->start(false);
    emit installed();
}

void ModeFixture::uninstall() {
    // The controller works on the vehicle's telemetry service through a raw pointer, so it is
    // closed and deleted before the vehicle is released. A repeated call finds null pointers and
    // changes nothing.
    if (m_controller)
        m_controller->close();
    delete m_controller;
    m_controller = nullptr;
    m_vehicle.reset();
}

void ModeFixture::setRc(int channel, int pwm) {
    if (!m_vehicle || channel < 1 || channel > 18)
        return;
    // Channels are 1-based. Setting channel 10 on the initial eight grows the list to ten, leaves
    // channel 9 at 1500 and stores the value at index 9.
    if (m_vehicle->rc.size() < size_t(channel))
        m_vehicle->rc.resize(size_t(channel), 1500);
    m_vehicle->rc[size_t(channel - 1)] = pwm;
    m_vehicle->writer.setRcChannels(m_vehicle->rc);
}

void ModeFixture::advance(int ms) {
    if (m_vehicle)
        m_vehicle->clock.clock.advance(ms);
}

void ModeFixture::refuseWrites(bool refuse) {
    if (m_vehicle)
        m_vehicle->refuse = refuse;
}

int ModeFixture::writeCount() const { return m_vehicle ? int(m_vehicle->writes.size()) : 0; }

double ModeFixture::lastWrite(const QString &name) const {
    // Searches from the newest entry back, so the latest of several writes to one name wins; -1
    // means there was none.
    if (m_vehicle)
        for (auto it = m_vehicle->writes.crbegin(); it != m_vehicle->writes.crend(); ++it)
            if (it->first == name)
                return it->second;
    return -1;
}

void ModeFixture::settle() {
    // Handling one event can post another, hence several rounds; eight is a fixed bound, not a
    // wait for an empty queue.
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}
