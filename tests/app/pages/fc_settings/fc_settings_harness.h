#pragma once

// The settings page's surroundings for tests: a TelemetryService of its own whose adapter records
// every request and write with the (manual) clock's time and answers writes as the test says, a
// link that is up or down, and the vehicle's parameter list, filled through the record's writer.

#include "support/fake_adapter.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"

#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "widgets/params/param_field.h"

#include <reactive/scheduler.h>

#include <QCoreApplication>
#include <QList>
#include <QStringList>

#include <memory>

namespace fctest {

enum class Answer { confirm, refuse };

struct Call {
    QString what; // "requestParameters", "requestParameter NAME", "setParameter NAME VALUE"
    int64_t atMs;
    bool operator==(const Call &o) const { return what == o.what && atMs == o.atMs; }
};

class RecordingAdapter : public NullAdapter {
public:
    RecordingAdapter(TelemetryWriter &d, const Answer &answer, QList<Call> &calls)
        : NullAdapter(d, QStringLiteral("mavlink")), m_answer(answer), m_calls(calls) {}

protected:
    QFuture<void> doRequestParameters(const ProgressCallback &) override { return record("requestParameters"); }
    QFuture<void> doRequestParameter(const QString &name) override {
        return record(QStringLiteral("requestParameter ") + name);
    }
    QFuture<void> doSetParameter(const QString &name, double value) override {
        record(QStringLiteral("setParameter ") + name + QLatin1Char(' ') + QString::number(value));
        if (m_answer == Answer::refuse)
            return QtFuture::makeExceptionalFuture(AdapterError(QStringLiteral("value differs")));
        return done();
    }

private:
    QFuture<void> record(const QString &what) {
        m_calls.append({what, sv::Scheduler::current().nowMs()});
        return done();
    }
    const Answer &m_answer;
    QList<Call> &m_calls;
};

struct Harness {
    Harness() {
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        telemetry =
            std::make_unique<TelemetryService>(writer,
                                               [this](const QString &name, TelemetryWriter &d,
                                                      const LinkSender &link) -> std::unique_ptr<ProtocolAdapter> {
                                                   if (name == QLatin1String("mavlink"))
                                                       return std::make_unique<RecordingAdapter>(d, answer, calls);
                                                   return TelemetryService::createAdapter(name, d, link);
                                               });
        telemetry->setAdapter(QStringLiteral("mavlink"));
    }
    ParamFieldEnv env() {
        return {telemetry.get(), [this] { return linkUp; }};
    }
    void set(const QString &name, double value) { writer.updateParameter(Parameter(name, value, QString(), 0, 0, 9)); }
    // The calls' texts, without their times.
    QStringList calledNames() const {
        QStringList names;
        for (const Call &c : calls)
            names << c.what;
        return names;
    }
    int64_t now() const { return clock.clock.nowMs(); }
    // Lets finished futures report back, then moves the clock, repeatedly.
    void run(int64_t ms, int64_t step = 10) {
        pump();
        for (int64_t t = 0; t < ms; t += step) {
            clock.clock.advance(step);
            pump();
        }
    }
    static void pump() {
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
    }

    sv::ScopedManualClock clock;
    TelemetryWriter writer;
    std::unique_ptr<TelemetryService> telemetry;
    Answer answer = Answer::confirm;
    QList<Call> calls;
    bool linkUp = true;
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
};

} // namespace fctest
