#pragma once

// Surroundings of a settings tab in tests: a telemetry service whose adapter plays the vehicle (a
// write comes back into the record unless its name fails; each request and write is recorded with
// the manual clock's time), a link that is up unless the test drops it, and the toasts raised.

#include "models/parameter.h"
#include "models/telemetry_writer.h"
#include "services/telemetry/telemetry_service.h"
#include "support/fake_adapter.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "translations/app_translations.h"
#include "widgets/params/param_field.h"

#include <reactive/scheduler.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace fctabs {

// Writes as EchoingAdapter; each single-parameter request recorded as "get:NAME@MS" (the time
// since the adapter was made), the full-list request as "all".
class VehicleAdapter : public EchoingAdapter {
public:
    VehicleAdapter(TelemetryWriter &w, QStringList *calls, const QSet<QString> *failing)
        : EchoingAdapter(w, calls, failing), m_start(sv::Scheduler::current().nowMs()) {}

protected:
    QFuture<void> doRequestParameter(const QString &name) override {
        m_calls->append(QStringLiteral("get:%1@%2").arg(name).arg(sv::Scheduler::current().nowMs() - m_start));
        return done();
    }
    QFuture<void> doRequestParameters(const ProgressCallback &) override {
        m_calls->append(QStringLiteral("all"));
        return done();
    }

private:
    qint64 m_start;
};

class Vehicle {
public:
    // `protocol`: "mavlink" plays the vehicle above; any other is the real adapter of that name.
    explicit Vehicle(const QString &protocol = QStringLiteral("mavlink")) {
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        telemetry =
            std::make_unique<TelemetryService>(writer,
                                               [this](const QString &name, TelemetryWriter &w,
                                                      const LinkSender &link) -> std::unique_ptr<ProtocolAdapter> {
                                                   if (name == QLatin1String("mavlink"))
                                                       return std::make_unique<VehicleAdapter>(w, &calls, &failing);
                                                   return TelemetryService::createAdapter(name, w, link);
                                               });
        telemetry->setAdapter(protocol);
        calls.clear();
    }

    ParamFieldEnv env() {
        ParamFieldEnv e;
        e.telemetry = telemetry.get();
        e.isLinkUp = [this] { return linkUp; };
        return e;
    }
    void param(const QString &name, double value, int type = 9) {
        writer.updateParameter(Parameter(name, value, {}, 0, 0, type));
    }
    // Turns the event loop (futures finish through it) without moving the clock.
    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Moves the clock in steps of `step` ms, turning the event loop in between.
    void advance(int ms, int step = 10) {
        for (int t = 0; t < ms; t += step) {
            settle();
            time.clock.advance(step);
        }
        settle();
    }
    QStringList writes() const { return calls.filter(QStringLiteral("set:")); }
    QStringList errors() const { return ui.messages(QStringLiteral("error")); }

    sv::ScopedManualClock time;
    QStringList calls;
    QSet<QString> failing;
    bool linkUp = true;
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
    TelemetryWriter writer;
    std::unique_ptr<TelemetryService> telemetry;
};

} // namespace fctabs
