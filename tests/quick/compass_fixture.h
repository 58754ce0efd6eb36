#pragma once

#include "app/compass_page/compass_harness.h"

#include <QObject>

#include <memory>

// The Qt Quick tests' compass vehicle: a controller over a recording MAVLink stand-in with a
// two-compass parameter list, and ways to play the vehicle's side of a calibration run.
// QML: `import Skyvane.Test` and the singleton CompassFixture.
class CompassFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *controller READ controller NOTIFY installed)

public:
    using QObject::QObject;
    ~CompassFixture() override;

    QObject *controller() const { return m_harness ? m_harness->controller.get() : nullptr; }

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

signals:
    void installed();

private:
    std::unique_ptr<compasstest::CompassHarness> m_harness;
};
