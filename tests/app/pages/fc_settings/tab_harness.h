#pragma once

#include "support/future_wait.h"

// Surroundings of a settings tab in tests: a telemetry service whose adapter plays the vehicle
// (a write is confirmed by the value coming back into the record, held until the test releases
// it, or refused for a name the test lists), a link that is up unless the test says otherwise, a
// manual clock, and the toasts and questions raised meanwhile.

#include "models/parameter.h"
#include "models/telemetry_writer.h"
#include "services/telemetry/telemetry_service.h"
#include "support/fake_adapter.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "widgets/params/param_field.h"

#include <reactive/scheduler.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tabtest {

struct Vehicle {
    QStringList calls;         // "set:NAME=VALUE", "request"
    QSet<QString> refused;     // names whose writes fail
    bool holdWrites = false;   // writes wait for release()
    bool requestFails = false; // the full-list request fails
    std::vector<std::function<void()>> held;
};

class VehicleAdapter : public NullAdapter {
public:
    VehicleAdapter(TelemetryWriter &w, Vehicle *vehicle)
        : NullAdapter(w, QStringLiteral("mavlink")), m_writer(w), m_vehicle(vehicle) {}

protected:
    QFuture<void> doSetParameter(const QString &name, double value) override {
        m_vehicle->calls.append(QStringLiteral("set:%1=%2").arg(name).arg(value));
        if (m_vehicle->refused.contains(name))
            return QtFuture::makeExceptionalFuture<void>(AdapterError(QStringLiteral("refused ") + name));
        Completer<void> done;
        auto confirm = [this, done, name, value]() mutable {
            const int index = m_writer.data().parameterIndex(name);
            const Parameter old = index >= 0 ? m_writer.data().parameters().at(index) : Parameter(name, 0, {}, 0, 0, 9);
            m_writer.updateParameter(Parameter(name, value, old.description(), old.min(), old.max(), old.type()));
            done.complete();
        };
        if (m_vehicle->holdWrites)
            m_vehicle->held.push_back(confirm);
        else
            confirm();
        return done.future();
    }
    QFuture<void> doRequestParameters(const ProgressCallback &) override {
        m_vehicle->calls.append(QStringLiteral("request"));
        if (m_vehicle->requestFails)
            return QtFuture::makeExceptionalFuture<void>(AdapterError(QStringLiteral("link busy")));
        return done();
    }

private:
    TelemetryWriter &m_writer;
    Vehicle *m_vehicle;
};

class Harness {
public:
    // `withAdapter` false: no protocol is set up (nothing is ever sent).
    explicit Harness(bool withAdapter = true) {
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        telemetry =
            std::make_unique<TelemetryService>(writer, [this](const QString &, TelemetryWriter &w, const LinkSender &) {
                return std::make_unique<VehicleAdapter>(w, &vehicle);
            });
        if (withAdapter)
            telemetry->setAdapter(QStringLiteral("mavlink"));
        vehicle.calls.clear();
    }
    ~Harness() { ui.answerOpen(false); }

    ParamFieldEnv env() {
        ParamFieldEnv e;
        e.telemetry = telemetry.get();
        e.isLinkUp = [this] { return linkUp; };
        return e;
    }
    void param(const QString &name, double value) { writer.updateParameter(Parameter(name, value, {}, 0, 0, 9)); }
    // Confirms every held write.
    void release() {
        auto held = std::move(vehicle.held);
        vehicle.held.clear();
        for (auto &confirm : held)
            confirm();
        settle();
    }
    // Turns the event loop (and the manual clock) a little.
    void settle(int rounds = 20) {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            time.clock.advance(10);
        }
    }
    template <typename T>
    QFuture<T> run(QFuture<T> f) {
        return ::settle(std::move(f), [this] { time.clock.advance(10); });
    }
    QStringList writes() const { return vehicle.calls.filter(QStringLiteral("set:")); }
    int requests() const { return int(vehicle.calls.count(QStringLiteral("request"))); }

    sv::ScopedManualClock time;
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
    TelemetryWriter writer;
    Vehicle vehicle;
    std::unique_ptr<TelemetryService> telemetry;
    bool linkUp = true;
};

} // namespace tabtest
