#pragma once

#include "support/future_wait.h"

// The parameter list page's surroundings for tests: a telemetry service whose adapter plays the
// vehicle (a write is confirmed by the value coming back into the record, unless the test
// names it as failing), a link state, a database in a temporary folder, a manual clock, and the
// toasts and questions raised meanwhile.

#include "models/parameter.h"
#include "models/telemetry_writer.h"
#include "pages/parameters/parameters_controller.h"
#include "services/database/database_service.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"
#include "support/fake_adapter.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "translations/app_translations.h"

#include <reactive/scheduler.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace paramtest {

// Records "set:NAME=VALUE" and "request"; a write of a name in `failing` fails, any other is
// answered by the vehicle with the written value.
class VehicleAdapter : public EchoingAdapter {
public:
    VehicleAdapter(TelemetryWriter &w, QStringList *calls, const QSet<QString> *failing, const bool *requestFails)
        : EchoingAdapter(w, calls, failing), m_requestFails(requestFails) {}

protected:
    QFuture<void> doRequestParameters(const ProgressCallback &) override {
        m_calls->append(QStringLiteral("request"));
        if (*m_requestFails)
            return QtFuture::makeExceptionalFuture<void>(AdapterError(QStringLiteral("link busy")));
        return done();
    }

private:
    const bool *m_requestFails;
};

class Harness {
public:
    Harness() {
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        telemetry =
            std::make_unique<TelemetryService>(writer, [this](const QString &, TelemetryWriter &w, const LinkSender &) {
                return std::make_unique<VehicleAdapter>(w, &calls, &failing, &requestFails);
            });
        telemetry->setAdapter(QStringLiteral("mavlink"));
        calls.clear();
        connection.setIsConnected(true);
        database = std::make_unique<DatabaseService>(dir.filePath(QStringLiteral("flight_records.db")));
    }
    ~Harness() {
        if (controller)
            controller->onClose();
        controller.reset();
        ui.answerOpen(false);
        database->waitForIdle();
    }

    ParametersController &open() {
        controller = std::make_unique<ParametersController>(telemetry.get(), &connection, database.get());
        controller->onStart();
        return *controller;
    }
    void param(const QString &name, double value, const QString &description = {}) {
        writer.updateParameter(Parameter(name, value, description, 0, 0, 9));
    }
    // Turns the event loop and the manual clock until the future has finished.
    template <typename T>
    QFuture<T> run(QFuture<T> f) {
        return ::settle(std::move(f), [this] { time.clock.advance(10); });
    }
    // Turns the event loop until `done` or a question is open.
    void until(const std::function<bool()> &done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        EXPECT_TRUE(done());
    }
    QStringList writes() const { return calls.filter(QStringLiteral("set:")); }

    sv::ScopedManualClock time;
    QTemporaryDir dir;
    QStringList calls;
    QSet<QString> failing;
    bool requestFails = false;
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
    TelemetryWriter writer;
    std::unique_ptr<TelemetryService> telemetry;
    ConnectionState connection;
    std::unique_ptr<DatabaseService> database;
    std::unique_ptr<ParametersController> controller;
};

} // namespace paramtest
