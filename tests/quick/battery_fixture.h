#pragma once

#include <QObject>

#include <memory>

namespace batterytest {
struct Harness;
}
class BatteryMonitoringController;

// The battery tab's controller over a stand-in vehicle: an analog monitor with custom scaling on
// the link the test names, live values the test sets, writes recorded and confirmed.
// QML: `import Skyvane.Test` and the singleton BatteryFixture.
class BatteryFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *controller READ controller NOTIFY installed)

public:
    explicit BatteryFixture(QObject *parent = nullptr);
    ~BatteryFixture() override;

    QObject *controller() const;

    // `protocol`: "mavlink", "msp" or "crsf"; `monitorType`: BATT_MONITOR. `level`: the
    // vehicle's remaining charge, -1 when it does not report one.
    Q_INVOKABLE void install(const QString &protocol, int monitorType, double volts, double amps, int level, int cells);
    Q_INVOKABLE void uninstall();
    Q_INVOKABLE void report(const QString &name, double value);
    Q_INVOKABLE void battery(double volts, double amps, int level);
    Q_INVOKABLE int writeCount() const;
    Q_INVOKABLE double lastWrite(const QString &name) const;
    Q_INVOKABLE void settle();
    Q_INVOKABLE bool captureScreen(const QString &path) const;

signals:
    void installed();

private:
    std::unique_ptr<batterytest::Harness> m_harness;
    std::unique_ptr<BatteryMonitoringController> m_controller;
};
