#pragma once

#include <QObject>

#include <memory>

class ParamFieldSet;
namespace paramtest {
struct Harness;
}

// The Qt Quick tests' parameter fields: a set of fields over a stand-in vehicle whose parameter
// list the test sets, and whose writes are recorded (and confirmed unless told otherwise).
// QML: `import Skyvane.Test` and the singleton ParamFieldFixture.
class ParamFieldFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *fields READ fields NOTIFY installed)

public:
    explicit ParamFieldFixture(QObject *parent = nullptr);
    ~ParamFieldFixture() override;

    QObject *fields() const;

    // A vehicle with a throttle limit, a climb rate, two serial protocols (the second not among
    // the documented values), a log mask with unnamed bits set and a stall prevention switch;
    // the fields "throttle", "climb", "serial1", "serial2", "log", "stall" and "absent".
    Q_INVOKABLE void install();
    Q_INVOKABLE void uninstall();
    // The vehicle reports a value.
    Q_INVOKABLE void report(const QString &name, double value);
    // Writes from now on are refused (true) or confirmed.
    Q_INVOKABLE void refuseWrites(bool refuse);
    Q_INVOKABLE int writeCount() const;
    Q_INVOKABLE double lastWrite(const QString &name) const;
    // Lets finished writes report back.
    Q_INVOKABLE void settle();
    Q_INVOKABLE void answerQuestion(bool yes);
    Q_INVOKABLE bool captureScreen(const QString &path) const;

signals:
    void installed();

private:
    std::unique_ptr<paramtest::Harness> m_harness;
    ParamFieldSet *m_fields = nullptr;
};
