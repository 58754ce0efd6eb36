#pragma once

#include "pages/fc_settings/fc_parameter_map.h"
#include "pages/fc_settings/fc_tab_controller.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class SerialSettingsController;

// One serial port of the flight controller as its card shows it: the selected entries of the
// baud-rate and protocol tables (-1: the vehicle's value is no code of the table, or the vehicle
// does not report the parameter at all).
class SerialPortSetting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the serial ports tab")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString baudName READ baudName CONSTANT)
    Q_PROPERTY(QString protocolName READ protocolName CONSTANT)
    Q_PROPERTY(int baudIndex READ baudIndex NOTIFY changed)
    Q_PROPERTY(int protocolIndex READ protocolIndex NOTIFY changed)
    Q_PROPERTY(bool baudPresent READ baudPresent NOTIFY changed)
    Q_PROPERTY(bool protocolPresent READ protocolPresent NOTIFY changed)
    // What the drop-down shows while it has no selected entry: "Unknown" for a parameter the
    // vehicle does not report, "Unknown (n)" for a value that is no code of the table.
    Q_PROPERTY(QString baudFallback READ baudFallback NOTIFY changed)
    Q_PROPERTY(QString protocolFallback READ protocolFallback NOTIFY changed)

public:
    SerialPortSetting(SerialSettingsController *tab, int number);

    const QString &name() const { return m_name; }
    QString baudName() const { return m_name + QStringLiteral("_BAUD"); }
    QString protocolName() const { return m_name + QStringLiteral("_PROTOCOL"); }
    int baudIndex() const;
    int protocolIndex() const;
    bool baudPresent() const;
    bool protocolPresent() const;
    QString baudFallback() const;
    QString protocolFallback() const;

    // The user picked entry `index` of a table: written to the vehicle (see
    // SerialSettingsController::updateParameter); the selection follows once it is confirmed.
    Q_INVOKABLE void chooseBaud(int index);
    Q_INVOKABLE void chooseProtocol(int index);

signals:
    void changed();

private:
    QString fallback(const QString &parameter) const;

    SerialSettingsController *m_tab;
    QString m_name;
};

// The serial ports tab: baud rate and protocol of SERIAL1..SERIAL7. It reads what the parameter
// list holds and never asks the vehicle (the page's full list brings the names). It keeps every
// SERIALn_BAUD / SERIALn_PROTOCOL the vehicle reports (SERIAL0 and ports above 7 included) in a
// map by name; writes go through TelemetryService::setParameter, and a failed one is shown as
// the tab's error toast.
class SerialSettingsController : public FcTabController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the flight-controller settings page")
    // ParamOption lists, in table order; the labels are the same in every language.
    Q_PROPERTY(QVariantList baudOptions READ baudOptions CONSTANT)
    Q_PROPERTY(QVariantList protocolOptions READ protocolOptions CONSTANT)
    // SERIAL1..SERIAL7 (SerialPortSetting), in that order.
    Q_PROPERTY(QList<QObject *> ports READ ports CONSTANT)

public:
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 7;

    explicit SerialSettingsController(ParamFieldEnv env, QObject *parent = nullptr);

    static QVariantList baudOptions();
    static QVariantList protocolOptions();
    static const QList<qint64> &baudCodes();
    static const QList<qint64> &protocolCodes();
    // The entry of `code` in a table, or -1. A vehicle value is truncated toward zero first
    // (57.9 selects 57); not-a-number and infinities select nothing.
    static int indexOf(const QList<qint64> &codes, double value);
    // "SERIAL" followed by the number.
    static QString serialName(int number);
    // Whether a parameter of this name is kept: "SERIAL…_BAUD" or "SERIAL…_PROTOCOL".
    static bool isSerialName(const QString &name);

    QList<QObject *> ports() const { return m_ports; }
    // The kept parameter of a name, or none.
    std::optional<Parameter> parameter(const QString &name) const { return m_parameters.get(name); }
    const QHash<QString, Parameter> &parameters() const { return m_parameters.all(); }

    // Writes `value` to `name`, which the vehicle must report; on success the map holds a record
    // of the write (the new value, no description, bounds 0, type 9: a 32-bit real). A failure shows "fc.error.update_param" with the error's text and goes on to the
    // caller; the map keeps the previous value.
    QFuture<void> updateParameter(const QString &name, double value);

signals:
    void parametersChanged();

protected:
    bool isOwnName(const QString &name) const override { return isSerialName(name); }
    void copy() override;

private:
    FcParameterMap m_parameters;
    QList<QObject *> m_ports;
};
