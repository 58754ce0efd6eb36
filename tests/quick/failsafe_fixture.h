#pragma once

#include <QObject>
#include <QVariantMap>

#include <memory>

class FailsafeSettingsController;
namespace paramtest {
struct Harness;
}

// The Qt Quick tests' failsafe tab controller over a stand-in vehicle whose parameter list the
// test sets; writes are recorded and confirmed. QML: `import Skyvane.Test`, singleton FailsafeFixture.
class FailsafeFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *controller READ controller NOTIFY installed)

public:
    explicit FailsafeFixture(QObject *parent = nullptr);
    ~FailsafeFixture() override;

    QObject *controller() const;

    // A vehicle reporting `params` (name -> value), and a started tab over it.
    Q_INVOKABLE void install(const QVariantMap &params);
    Q_INVOKABLE void uninstall();
    Q_INVOKABLE void report(const QString &name, double value);
    Q_INVOKABLE int writeCount() const;
    // The last value written to `name`, or NaN.
    Q_INVOKABLE double lastWrite(const QString &name) const;
    // Lets finished writes report back.
    Q_INVOKABLE void settle();

signals:
    void installed();

private:
    std::unique_ptr<paramtest::Harness> m_harness;
    FailsafeSettingsController *m_controller = nullptr;
};
