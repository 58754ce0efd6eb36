#pragma once

#include "app/pages/calibration/compass/compass_harness.h"

#include <QObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

class ConnectionService;
class ConnectionState;
class TelemetryService;
class CompassCalibrationController;

// The Qt Quick tests' compass vehicle: a controller over a recording MAVLink stand-in with a
// two-compass parameter list, and ways to play the vehicle's side of a calibration run.
// QML: `import Skyvane.Test` and the singleton CompassFixture.
class CompassFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *controller READ controller NOTIFY installed)

public:
    using QObject::QObject;
    ~CompassFixture() override;

    QObject *controller() const;

    Q_INVOKABLE void install();
    Q_INVOKABLE void uninstall();
    // The vehicle's feedback during a run.
    Q_INVOKABLE void progress(int compassId, int percent, int status, int attempt);
    Q_INVOKABLE void report(int compassId, int status, int autosaved, double fitness);
    Q_INVOKABLE void statusText(const QString &text);
    // Lets finished requests report back.
    Q_INVOKABLE void settle();
    // Answers the open restart question.
    Q_INVOKABLE void answerRestart(bool restartNow);
    // Commands the controller sent, by name ("magStart", "magAccept", "setParameter"...).
    Q_INVOKABLE int sent(const QString &what) const;
    Q_INVOKABLE double lastWrite(const QString &name) const;
    // Look-by-eye harness: the whole X screen into a PNG (ImageMagick's import, DISPLAY from the
    // environment); false when that is not possible.
    Q_INVOKABLE bool captureScreen(const QString &path) const;

    // The real thing: starts skyvane-sim on 127.0.0.1:port, links to it over TCP with the
    // application's own services, and once the parameter list is complete makes the controller
    // (controller then refers to it). False when the simulator does not come up.
    Q_INVOKABLE bool connectSim(int port, int calibrationMs);
    Q_INVOKABLE bool simReady() const;
    Q_INVOKABLE void startSimController();
    Q_INVOKABLE void disconnectSim();

signals:
    void installed();

private:
    std::unique_ptr<compasstest::CompassHarness> m_harness;
    // The simulator run.
    std::unique_ptr<QProcess> m_sim;
    // The link's stored settings go to a file of their own, not the other pages' tests' store.
    std::unique_ptr<QTemporaryDir> m_store;
    std::unique_ptr<ConnectionState> m_state;
    std::unique_ptr<TelemetryService> m_telemetry;
    std::unique_ptr<ConnectionService> m_connection;
    std::unique_ptr<CompassCalibrationController> m_simController;
};
