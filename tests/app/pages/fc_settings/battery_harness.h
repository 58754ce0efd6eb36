#pragma once

// The battery tab's surroundings: a TelemetryService of its own whose adapter (named after the
// protocol it plays) records every parameter request, write and store, answers writes as the test
// says and may read a written value back into the record at once; a link that is up or down; a
// manual clock; the cell count of an AppState of its own; and the toasts shown.

#include "support/fake_adapter.h"
#include "support/ui_recorder.h"

#include "pages/fc_settings/battery_monitoring_controller.h"
#include "services/telemetry/telemetry_service.h"
#include "states/app_state.h"
#include "translations/app_translations.h"

#include <reactive/scheduler.h>

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QSet>

#include <memory>

namespace batterytest {

using Write = QPair<QString, double>;

struct Harness;

class TabAdapter : public NullAdapter {
public:
    TabAdapter(TelemetryWriter &d, const QString &name, Harness &h) : NullAdapter(d, name), m_h(h) {}
    bool supports(Operation op) const override;

protected:
    QFuture<void> doRequestParameter(const QString &name) override;
    QFuture<void> doSetParameter(const QString &name, double value) override;
    QFuture<void> doStoreParameters() override;

private:
    Harness &m_h;
};

struct Harness {
    // `protocol`: the adapter installed at once ("mavlink", "msp", "crsf"); empty: none.
    explicit Harness(const QString &protocol = QStringLiteral("mavlink")) {
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        telemetry = std::make_unique<TelemetryService>(
            writer, [this](const QString &name, TelemetryWriter &d, const LinkSender &) {
                return std::make_unique<TabAdapter>(d, name, *this);
            });
        if (!protocol.isEmpty())
            telemetry->setAdapter(protocol);
        app->updateBatteryCells(4);
    }
    ParamFieldEnv env() {
        return {telemetry.get(), [this] { return linkUp; }, {}};
    }
    void set(const char *name, double value) { set(QString::fromLatin1(name), value); }
    void set(const QString &name, double value) { writer.updateParameter(Parameter(name, value, QString(), 0, 0, 9)); }
    // An analog voltage and current monitor on board row 2 with custom scaling, as a plane of
    // this line reports it (BATT_AMP_PERVLT, no BATT_AMP_PERVOLT).
    void analogPlane(double voltMult = 10.1, double ampPerVolt = 17.5) {
        set("BATT_MONITOR", 4);
        set("BATT_CAPACITY", 3300);
        set("BATT_VOLT_PIN", 13);
        set("BATT_CURR_PIN", 12);
        set("BATT_VOLT_MULT", voltMult);
        set("BATT_AMP_PERVLT", ampPerVolt);
    }
    std::unique_ptr<BatteryMonitoringController> open() {
        auto c = std::make_unique<BatteryMonitoringController>(env(), nullptr, app.get());
        c->start(false);
        pump();
        return c;
    }
    // Lets finished writes report back through their continuations.
    static void pump() {
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
    }
    void advance(int64_t ms) {
        clock.clock.advance(ms);
        pump();
    }

    sv::ScopedManualClock clock;
    std::unique_ptr<AppState> app = AppState::createForTest();
    TelemetryWriter writer;
    std::unique_ptr<TelemetryService> telemetry;
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
    bool linkUp = true;
    // Names whose writes the vehicle refuses.
    QSet<QString> refused;
    // The vehicle reports a written value back at once (before the write completes).
    bool readBack = false;
    QList<Write> writes;
    QStringList requests;
    int stores = 0;
};

inline bool TabAdapter::supports(Operation op) const {
    return m_name == QStringLiteral("mavlink") ? NullAdapter::supports(op) : realAdapterSupports(m_name, op);
}

inline QFuture<void> TabAdapter::doRequestParameter(const QString &name) {
    m_h.requests << name;
    return done();
}

inline QFuture<void> TabAdapter::doSetParameter(const QString &name, double value) {
    m_h.writes.append({name, value});
    if (m_h.refused.contains(name))
        return QtFuture::makeExceptionalFuture(AdapterError(QStringLiteral("value differs")));
    if (m_h.readBack)
        m_h.set(name, double(float(value))); // the vehicle's 32-bit real
    return done();
}

inline QFuture<void> TabAdapter::doStoreParameters() {
    ++m_h.stores;
    return done();
}

} // namespace batterytest
