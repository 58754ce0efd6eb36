#pragma once

#include "pages/fc_settings/fc_tab_controller.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One entry of a choice table: the value sent to the vehicle and the translation key of its text.
struct FailsafeOption {
    Q_GADGET
    Q_PROPERTY(int value MEMBER value)
    Q_PROPERTY(QString key MEMBER key)
public:
    int value = 0;
    QString key;
};

// The failsafe tab: what the vehicle does when the ground-station link, the throttle signal or the
// battery fails, and after how long a failsafe counts as short or long.
//
// Eleven values, each known by one or more names (firmware families spell some differently). A
// value is read from, and written to, the first of its names the vehicle has. While the vehicle
// has none of them a write goes to the first name, except for the three battery values, which then
// go to their last (current firmware's) name.
//
// Copy or request: when the record holds any of requestNames() the fields read it at once,
// otherwise those 21 names are requested one by one. Writes take the adapter path; a failed write
// is logged with the value's own text and the field keeps the vehicle's value. A number outside
// the documented range is written only after the user confirms it.
class FailsafeSettingsController : public FcTabController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the flight-controller settings page")
    // False until the first copy from a list that holds any of the tab's names (or any later
    // change of the list); the GCS action waits for it.
    Q_PROPERTY(bool isParametersLoaded READ isParametersLoaded NOTIFY isParametersLoadedChanged)
    // Choice tables (FailsafeOption) in display order; the view translates the keys. A plane's
    // firmware gives the GCS, throttle, battery and long-failsafe numbers other meanings than the
    // other families, so those tables follow the detected family.
    Q_PROPERTY(QVariantList gcsActionOptions READ gcsActionOptions NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList throttleEnableOptions READ throttleEnableOptions NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList batteryActionOptions READ batteryActionOptions NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList longActionOptions READ longActionOptions NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList shortActionOptions READ shortActionOptions CONSTANT)

public:
    explicit FailsafeSettingsController(ParamFieldEnv env, QObject *parent = nullptr);

    bool isParametersLoaded() const { return m_loaded; }
    QVariantList gcsActionOptions() const;
    QVariantList throttleEnableOptions() const;
    QVariantList batteryActionOptions() const;
    QVariantList longActionOptions() const;
    static QVariantList shortActionOptions();
    // True once the vehicle is known to run plane firmware (its tables are shown).
    bool planeTables() const { return m_planeTables; }

    // The 21 names a load asks for, in order (three of them are asked for but neither shown nor
    // written).
    static const QStringList &failsafeParamNames();

    // The name a write of field `id` goes to now (see the class comment); empty for an unknown id.
    QString writeName(const QString &id) const;
    // Writes field `id`. Completes when the write ended, never with an error: a failure is logged
    // and leaves the field as it was.
    QFuture<void> write(const QString &id, double value);
    // A typed entry of a number field: when the text reads and passes the field's entry rule, the
    // write starts and true is returned; otherwise nothing happens and false is returned (the
    // view then keeps the typed text).
    Q_INVOKABLE bool submitText(const QString &id, const QString &text);

    Q_INVOKABLE void setGcsFailsafeAction(int value);
    Q_INVOKABLE void setGcsTimeout(double value);
    Q_INVOKABLE void setThrottleFailsafeEnable(int value);
    Q_INVOKABLE void setThrottleFailsafeValue(int value);
    Q_INVOKABLE void setBatteryFailsafeAction(int value);
    Q_INVOKABLE void setBatteryLowVoltage(double value);
    Q_INVOKABLE void setBatteryLowMah(int value);
    Q_INVOKABLE void setLongAction(int value);
    Q_INVOKABLE void setLongTimeout(double value);
    Q_INVOKABLE void setShortAction(int value);
    Q_INVOKABLE void setShortTimeout(double value);

signals:
    void isParametersLoadedChanged();
    void optionsChanged();

protected:
    QStringList requestNames() const override { return failsafeParamNames(); }
    bool isOwnName(const QString &name) const override { return failsafeParamNames().contains(name); }
    void copy() override;

private:
    void detectFamily();

    bool m_loaded = false;
    bool m_copiedOnce = false;
    bool m_planeTables = false;
    bool m_followingIdentity = false;
};

Q_DECLARE_METATYPE(FailsafeOption)
