#pragma once

// The calibration pages' surroundings for tests: a TelemetryService of their own whose adapter
// records every operation (and fails the ones a test names), a confirmation host the test answers,
// and the toasts raised meanwhile.

#include "support/fake_adapter.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "models/telemetry_writer.h"
#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include <memory>

namespace caltest {

// Records "name" or "name:argument" per call; operations named in failing finish with an error.
class RecordingAdapter : public NullAdapter {
public:
    RecordingAdapter(TelemetryWriter &d, QString name, QStringList *calls, const QSet<QString> *failing)
        : NullAdapter(d, std::move(name)), m_calls(calls), m_failing(failing) {}
    bool supports(Operation op) const override { return realAdapterSupports(m_name, op); }

protected:
    QFuture<void> doSendAccelCalPosition(int position) override {
        return record(QStringLiteral("accelPos:%1").arg(position), QStringLiteral("accelPos"));
    }
    QFuture<void> doSetParameter(const QString &name, double value) override {
        return record(QStringLiteral("set:%1=%2").arg(name).arg(value), QStringLiteral("setParameter"));
    }

    QFuture<void> doRebootAutopilot() override { return record(QStringLiteral("reboot"), QStringLiteral("reboot")); }
    QFuture<void> doStartAccelerometerCalibration() override {
        return record(QStringLiteral("accel"), QStringLiteral("accel"));
    }
    QFuture<void> doStartBoardLevelCalibration() override {
        return record(QStringLiteral("level"), QStringLiteral("level"));
    }
    QFuture<void> doStartAirspeedCalibration() override {
        return record(QStringLiteral("airspeed"), QStringLiteral("airspeed"));
    }

    void onCall(const QString &what) override { m_calls->append(what); }

private:
    QFuture<void> record(const QString &entry, const QString &op) {
        m_calls->append(entry);
        return outcome(op);
    }
    QFuture<void> outcome(const QString &op) {
        if (m_failing->contains(op))
            return QtFuture::makeExceptionalFuture<void>(AdapterError(QStringLiteral("boom ") + op));
        return done();
    }
    QStringList *m_calls;
    const QSet<QString> *m_failing;
};

class Harness {
public:
    explicit Harness(const QString &protocol = QStringLiteral("mavlink")) {
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        telemetry = std::make_unique<TelemetryService>(
            writer, [this](const QString &name, TelemetryWriter &d, const LinkSender &) {
                return std::make_unique<RecordingAdapter>(d, name, &calls, &failing);
            });
        if (!protocol.isEmpty())
            telemetry->setAdapter(protocol);
    }
    ~Harness() {
        // Questions left open are dismissed.
        ui.answerOpen(false);
        settle();
    }

    TelemetryData &data() { return telemetry->telemetryData(); }
    static void settle() {
        for (int i = 0; i < 100; ++i)
            QCoreApplication::processEvents();
    }
    // Answers the newest open question.
    void answer(bool yes) {
        ui.answer(yes);
        settle();
    }

    QStringList calls;
    QSet<QString> failing;
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
    QObject ctx;
    // The one writer of the service's record: the test plays the vehicle through it.
    TelemetryWriter writer;
    std::unique_ptr<TelemetryService> telemetry;
};

} // namespace caltest
