#pragma once

#include <QObject>

#include <memory>

#include "pages/fc_settings/osd_settings_controller.h"
namespace paramtest {
struct Harness;
}

// The Qt Quick tests' OSD settings: a controller over a stand-in vehicle whose OSD parameters the
// test sets and whose writes are recorded (and confirmed unless told otherwise). The vehicle
// holds ALTITUDE at (23, 1), BAT_VOLT at (1, 1), FLTMODE at (45, 3) (beyond the analog grid), all
// enabled, RSSI with "_EN" 2.0 and HORIZON with "_EN" 0.0.
// QML: `import Skyvane.Test` and the singleton OsdFixture.
class OsdFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(OsdSettingsController *controller READ controller NOTIFY installed)

public:
    explicit OsdFixture(QObject *parent = nullptr);
    ~OsdFixture() override;

    OsdSettingsController *controller() const { return m_controller; }

    // withParameters false: the vehicle's list stays empty (the editor waits for it).
    Q_INVOKABLE void install(bool withParameters = true);
    Q_INVOKABLE void uninstall();
    // The vehicle reports a value.
    Q_INVOKABLE void report(const QString &name, double value);
    Q_INVOKABLE void refuseWrites(bool refuse);
    Q_INVOKABLE void refuseWritesOf(const QString &name);
    Q_INVOKABLE void setLinkUp(bool up);
    // The writes so far as "NAME=value" in their order.
    Q_INVOKABLE QStringList writes() const;
    Q_INVOKABLE void settle();
    Q_INVOKABLE QStringList toasts() const;

signals:
    void installed();

private:
    std::unique_ptr<paramtest::Harness> m_harness;
    OsdSettingsController *m_controller = nullptr;
};
