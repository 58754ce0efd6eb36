#pragma once

#include <QObject>
#include <QString>

#include <memory>

class ModeSettingsController;
struct ModeFixtureVehicle;

// The Qt Quick tests' flight modes tab: a tab controller over a stand-in vehicle (plane, copter or
// one of no known family) whose radio channels the test sets and whose writes are confirmed unless
// told otherwise. Time runs on a manual clock while a vehicle is installed.
// QML: `import Skyvane.Test` and the singleton ModeFixture.
class ModeFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *controller READ controller NOTIFY installed)

public:
    explicit ModeFixture(QObject *parent = nullptr);
    ~ModeFixture() override;

    QObject *controller() const;

    // kind: "plane" (FLTMODE_CH 8, modes FBWA/RTL/...), "copter" (FLTMODE_CH 5, SIMPLE 37) or
    // "unknown" (no identity, empty list).
    Q_INVOKABLE void install(const QString &kind);
    Q_INVOKABLE void uninstall();
    Q_INVOKABLE void setRc(int channel, int pwm);
    Q_INVOKABLE void advance(int ms);
    Q_INVOKABLE void refuseWrites(bool refuse);
    Q_INVOKABLE int writeCount() const;
    Q_INVOKABLE double lastWrite(const QString &name) const;
    // Lets finished writes report back.
    Q_INVOKABLE void settle();

signals:
    void installed();

private:
    std::unique_ptr<ModeFixtureVehicle> m_vehicle;
    ModeSettingsController *m_controller = nullptr;
};
