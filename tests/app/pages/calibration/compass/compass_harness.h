/*
 * Builds a TelemetryService around a writer the test owns and gives it an adapter that notes each
 * request and answers it with success or with a failure set beforehand. Data flows two ways:
 * parameters and feedback go in through writer, and the requests of the code under test come out
 * in calls. Both calls and failures belong to the harness and are shared by reference with each
 * adapter, so they carry on across a change of adapter. Answers travel through the event loop,
 * which is why settle() belongs between an action and the check of its outcome.
 */
#pragma once

// The compass page's surroundings for tests: a TelemetryService of its own with a recording
// MAVLink stand-in adapter, a link that is up or down as the test says, a parameter list the test
// fills, the toasts shown and the confirmation questions asked.

#include "support/fake_adapter.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"

#include "pages/calibration/compass/compass_calibration_controller.h"
#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/storage_util.h"

#include <reactive/scheduler.h>

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace compasstest {

// One request as the adapter saw it. Only setParameter fills name and value; the other entries
// leave them empty and 0.
struct Call {
    QString what;
    QString name;
    double value = 0;
};

// Keeps references to the harness's call list and failure table, so both have to outlive the
// adapter.
class RecordingAdapter : public NullAdapter {
public:
    RecordingAdapter(TelemetryWriter &d, QString name, QList<Call> &calls, QHash<QString, QString> &failures)
        : NullAdapter(d, std::move(name)), m_calls(calls), m_failures(failures) {}
    // Decides by the adapter's name instead of agreeing to everything. That is how a test that
    // selects "msp" gets its calibration start refused.
    bool supports(Operation op) const override { return realAdapterSupports(m_name, op); }
    QFuture<void> doSetParameter(const QString &name, double value) override {
        m_calls << Call{QStringLiteral("setParameter"), name, value};
        return answer(QStringLiteral("setParameter"));
    }

protected:
    void onCall(const QString &what) override { m_calls << Call{what, {}, 0}; }

private:
    // A failure is keyed by the request's name, such as "magAccept", and its text becomes the
    // message of the exception in the returned future. The entry stays in the table, so later
    // requests of that name fail too until the test removes it.
    QFuture<void> answer(const QString &what) {
        if (m_failures.contains(what))
            return QtFuture::makeExceptionalFuture<void>(
                std::make_exception_ptr(std::runtime_error(m_failures.value(what).toStdString())));
        return done();
    }

protected:
    QFuture<void> doRebootAutopilot() override { return record("reboot"); }
    QFuture<void> doStartMagCalibration() override { return record("magStart"); }
    QFuture<void> doAcceptMagCalibration() override { return record("magAccept"); }
    QFuture<void> doCancelMagCalibration() override { return record("magCancel"); }

private:
    // Notes the call before choosing the answer, so a request that fails is counted as well.
    QFuture<void> record(const char *what) {
        m_calls << Call{QLatin1String(what), {}, 0};
        return answer(QLatin1String(what));
    }
    QList<Call> &m_calls;
    QHash<QString, QString> &m_failures;
};

class CompassHarness {
public:
    // The locale is fixed because tests compare English texts, and the storage path is moved into
    // the temporary directory to keep stored settings out of the real ones. Both are done before
    // the service is built.
    CompassHarness() {
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
        // Whatever name is asked for, the factory returns a recording adapter that knows that
        // name, so switching adapters never loses the recording.
        telemetry = std::make_unique<TelemetryService>(
            writer, [this](const QString &name, TelemetryWriter &d, const LinkSender &) {
                return std::make_unique<RecordingAdapter>(d, name, calls, failures);
            });
        telemetry->setAdapter(QStringLiteral("mavlink"));
        writer.setAutopilotType(QStringLiteral("ArduPilot"));
    }
    // The controller goes first because its environment holds the raw telemetry pointer. A
    // question still open is then answered with no, and the service follows. The storage override
    // is lifted last, while dir still exists.
    ~CompassHarness() {
        controller.reset();
        ui.answerOpen(false);
        telemetry.reset();
        StorageUtil::setFilePathOverride(QString());
    }

    // Plays a parameter arriving from the vehicle. It does not pass through the adapter, so it
    // stays apart from writes(), which lists what was requested of the vehicle.
    void setParam(const QString &name, double value) {
        writer.updateParameter(Parameter(name, value, QString(), 0, 0, 9));
    }
    void setParams(const std::vector<std::pair<const char *, double>> &params) {
        for (const auto &[name, value] : params)
            setParam(QString::fromLatin1(name), value);
    }
    // A healthy two-compass vehicle: compass 1 external, compass 2 internal.
    void setTwoCompassVehicle() {
        // The first two priority ids repeat the device ids of compasses 1 and 2, and each value of
        // the third compass is 0. A test changes single values with a later setParam.
        setParams({{"COMPASS_USE", 1},
                   {"COMPASS_USE2", 1},
                   {"COMPASS_USE3", 0},
                   {"COMPASS_EXTERNAL", 1},
                   {"COMPASS_EXTERN2", 0},
                   {"COMPASS_EXTERN3", 0},
                   {"COMPASS_ORIENT", 0},
                   {"COMPASS_ORIENT2", 0},
                   {"COMPASS_ORIENT3", 0},
                   {"COMPASS_OFS_X", 43.4},
                   {"COMPASS_OFS_Y", 110.4},
                   {"COMPASS_OFS_Z", -140.1},
                   {"COMPASS_OFS2_X", -19.1},
                   {"COMPASS_OFS2_Y", 88.8},
                   {"COMPASS_OFS2_Z", 57.6},
                   {"COMPASS_OFS3_X", 0},
                   {"COMPASS_OFS3_Y", 0},
                   {"COMPASS_OFS3_Z", 0},
                   {"COMPASS_DEV_ID", 97539},
                   {"COMPASS_DEV_ID2", 131874},
                   {"COMPASS_DEV_ID3", 0},
                   {"COMPASS_PRIO1_ID", 97539},
                   {"COMPASS_PRIO2_ID", 131874},
                   {"COMPASS_PRIO3_ID", 0},
                   {"COMPASS_PRIMARY", 0},
                   {"COMPASS_AUTODEC", 1},
                   {"COMPASS_DEC", 0.2},
                   {"COMPASS_LEARN", 0},
                   {"MAG_ENABLE", 1},
                   {"COMPASS_CAL_FIT", 16},
                   {"COMPASS_DISBLMSK", 0},
                   {"COMPASS_MOT_X", 0},
                   {"COMPASS_MOT_Y", 0},
                   {"COMPASS_MOT_Z", 0},
                   {"COMPASS_DIA_X", 1},
                   {"COMPASS_DIA_Y", 1},
                   {"COMPASS_DIA_Z", 1}});
    }

    // The link state is read at each call, so a test may change linkUp after the page has started.
    CompassCalibrationController::Environment environment() {
        CompassCalibrationController::Environment env;
        env.telemetry = telemetry.get();
        env.isLinkUp = [this] { return linkUp; };
        return env;
    }
    // A second call destroys the previous controller, so a reference returned earlier must not be
    // used after it.
    CompassCalibrationController &start() {
        controller = std::make_unique<CompassCalibrationController>(environment());
        controller->onStart();
        return *controller;
    }
    // Lets finished requests report back.
    static void settle() {
        // Several passes, because handling one answer can queue further work that a later pass has
        // to deliver.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    void answer(bool confirmed) {
        ui.answer(confirmed);
        settle();
    }

    QStringList callNames() const {
        QStringList names;
        for (const Call &c : calls)
            names << c.what;
        return names;
    }
    int count(const char *what) const { return int(callNames().count(QLatin1String(what))); }
    // Keeps order and repeats: a parameter written twice appears twice.
    QList<Call> writes() const {
        QList<Call> w;
        for (const Call &c : calls)
            if (c.what == QLatin1String("setParameter"))
                w << c;
        return w;
    }

    // The order of these members matters. The clock is in place before the service and the
    // controller exist, and calls, failures and writer come before telemetry, which refers to
    // them, so they are also destroyed after it.
    QTemporaryDir dir;
    sv::ScopedManualClock clock;
    QList<Call> calls;
    QHash<QString, QString> failures;
    // The one writer of the service's record: the test plays the vehicle through it.
    TelemetryWriter writer;
    std::unique_ptr<TelemetryService> telemetry;
    std::unique_ptr<CompassCalibrationController> controller;
    bool linkUp = true;
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
};

} // namespace compasstest
