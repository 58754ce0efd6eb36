#pragma once

#include "models/parameter.h"
#include "pages/fc_settings/fc_tab_controller.h"
#include "pages/fc_settings/servo_function_table.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ServoSettingsController;

// One servo output's card: its five parameters as the card shows them, its function search, and
// the user's edits, which go to the controller.
class ServoOutput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the servo settings tab")
    Q_PROPERTY(int number READ number CONSTANT)
    // SERVOn_FUNCTION: present, its value truncated, its name ("Unknown (n)" outside the table).
    Q_PROPERTY(bool hasFunction READ hasFunction NOTIFY valuesChanged)
    Q_PROPERTY(int functionValue READ functionValue NOTIFY valuesChanged)
    Q_PROPERTY(QString functionName READ functionName NOTIFY valuesChanged)
    // The row of the function in the filtered list, -1 when filtered out or unknown.
    Q_PROPERTY(int functionRow READ functionRow NOTIFY functionRowChanged)
    // SERVOn_REVERSED truncated (0 when missing).
    Q_PROPERTY(int reversed READ reversed NOTIFY valuesChanged)
    // SERVOn_MIN / _TRIM / _MAX as the fields show them: truncated, "1500" when missing.
    Q_PROPERTY(QString minText READ minText NOTIFY valuesChanged)
    Q_PROPERTY(QString trimText READ trimText NOTIFY valuesChanged)
    Q_PROPERTY(QString maxText READ maxText NOTIFY valuesChanged)
    Q_PROPERTY(bool searchOpen READ searchOpen NOTIFY searchChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged)
    Q_PROPERTY(ServoFunctionModel *functions READ functions CONSTANT)

public:
    enum Slot { Function, Reversed, Min, Trim, Max, SlotCount };
    Q_ENUM(Slot)

    ServoOutput(ServoSettingsController *owner, int number);

    int number() const { return m_number; }
    static QString parameterName(int number, Slot slot);
    QString parameterName(Slot slot) const { return parameterName(m_number, slot); }

    bool hasFunction() const;
    int functionValue() const;
    QString functionName() const;
    int functionRow() const;
    int reversed() const;
    QString minText() const { return numberText(Min); }
    QString trimText() const { return numberText(Trim); }
    QString maxText() const { return numberText(Max); }
    bool searchOpen() const { return m_searchOpen; }
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    ServoFunctionModel *functions() const { return m_functions; }

    // Opens the search, or closes it and empties its text.
    Q_INVOKABLE void toggleSearch();
    // Picks a row of the filtered list: writes its function.
    Q_INVOKABLE void chooseFunctionRow(int row);
    Q_INVOKABLE void chooseReversed(int value);
    // Enter in the MIN, TRIM or MAX field.
    Q_INVOKABLE void submitNumber(ServoOutput::Slot slot, const QString &text);

    // The controller's copy changed: re-read the five values, tell the card if any moved.
    void refresh();

signals:
    void valuesChanged();
    void searchChanged();
    void functionRowChanged();

private:
    std::optional<double> valueOf(Slot slot) const;
    QString numberText(Slot slot) const;

    ServoSettingsController *m_owner;
    int m_number;
    ServoFunctionModel *m_functions;
    bool m_searchOpen = false;
    QString m_searchText;
    QList<std::optional<double>> m_seen;
};

// The servo outputs tab: 16 cards, or 32 while the vehicle's SERVO_32_ENABLE is above 0.
//
// Copy only: it reads every "SERVO" parameter of the record into its own map (on start and on
// every change of the list) and never asks the vehicle itself. Writes go through
// TelemetryService::setParameter and succeed once the vehicle confirmed; the written value is
// then kept in the map until the vehicle reports the parameter again. A failure is logged
// ("fc.error.update_param") and shown as an error toast. MIN/TRIM/MAX outside 500..2500 are
// refused; outside the usual 800..2200 the user is asked first.
//
// Each output's search (open flag and text) outlives list updates; only a change of the card
// count drops the searches of the cards that go.
class ServoSettingsController : public FcTabController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the flight-controller settings page")
    Q_PROPERTY(int servoCount READ servoCount NOTIFY servoCountChanged)
    Q_PROPERTY(QList<ServoOutput *> outputs READ outputs NOTIFY servoCountChanged)

public:
    static constexpr int kHardMin = 500;
    static constexpr int kHardMax = 2500;
    static constexpr int kUsualMin = 800;
    static constexpr int kUsualMax = 2200;

    explicit ServoSettingsController(ParamFieldEnv env, QObject *parent = nullptr);

    int servoCount() const { return int(m_outputs.size()); }
    QList<ServoOutput *> outputs() const { return m_outputs; }
    ServoOutput *output(int number) const;
    // The tab's copy of a parameter (not the record's).
    std::optional<Parameter> getParameter(const QString &name) const;

    // Writes one servo parameter; on success keeps the written record. Fails with a
    // ParamWriteError; the failure is logged and shown.
    QFuture<void> updateParameter(const QString &name, double value);
    // Enter in a MIN/TRIM/MAX field: the bounds above, then updateParameter.
    QFuture<void> submitPulse(const QString &name, double value);

signals:
    void servoCountChanged();

protected:
    bool isOwnName(const QString &name) const override;
    void copy() override;

private:
    void checkServoCount();
    static Parameter localRecord(const QString &name, double value);

    QHash<QString, Parameter> m_local;
    QList<ServoOutput *> m_outputs;
};
