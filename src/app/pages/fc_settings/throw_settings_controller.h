#pragma once

#include "pages/fc_settings/fc_parameter_map.h"
#include "pages/fc_settings/fc_tab_controller.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The takeoff tab: the automatic (hand or catapult) takeoff parameters, all named "TKOFF_…". It
// keeps every TKOFF_ parameter the vehicle reports in a map by name (also those without a field,
// such as TKOFF_THR_ENABLE), shows ten of them as number fields, and writes through the protocol
// adapter. When the parameter list holds no TKOFF_ name it asks the vehicle for eleven, one by
// one.
//
// A typed value is checked before it is written: a text that is no number writes nothing; a value
// the documented range excludes is refused outright when it is zero or negative (a count of 0
// acceleration events, a negative altitude) and otherwise written only after the user confirmed.
class ThrowSettingsController : public FcTabController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the flight-controller settings page")
    Q_PROPERTY(int parameterCount READ parameterCount NOTIFY parametersChanged)

public:
    explicit ThrowSettingsController(ParamFieldEnv env, QObject *parent = nullptr);

    // The names a load asks for, in order.
    static const QStringList &throwParamNames();
    static bool isThrowName(const QString &name) { return name.startsWith(QLatin1String("TKOFF_")); }

    int parameterCount() const { return int(m_parameters.size()); }
    std::optional<Parameter> parameter(const QString &name) const { return m_parameters.get(name); }
    const QHash<QString, Parameter> &parameters() const { return m_parameters.all(); }

    // Why submit() wrote nothing: not a number, or a zero or negative value the range excludes.
    enum class Check { Ok, NotANumber, NotPositive };
    Check check(const QString &fieldId, const QString &text) const;

    // The user submitted `text` in the field `fieldId` (its parameter's name): checked as the
    // class comment says, then written through the field (which asks before writing outside the
    // range and shows a failure). False when nothing was written; a text that is no number stays
    // as typed.
    Q_INVOKABLE bool submit(const QString &fieldId, const QString &text);

signals:
    void parametersChanged();

protected:
    QStringList requestNames() const override { return throwParamNames(); }
    bool isOwnName(const QString &name) const override { return isThrowName(name); }
    void copy() override;

private:
    FcParameterMap m_parameters;
};
