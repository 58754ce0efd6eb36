/*
 * Connects ten takeoff number fields to the tab's own map of TKOFF_ records. Vehicle data enters
 * the map through copy(), a successful write enters it from the field's submitted signal, and both
 * paths announce parametersChanged. Typed text goes through check() first; submit() then refuses
 * it or hands the parsed number to the field, whose outcome comes back through that signal.
 */
#include "throw_settings_controller.h"

#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/log_util.h"
#include "utils/number_format_util.h"
#include "utils/ui_util.h"

#include <array>

namespace {

// The ten fields of the tab, in screen order (basic card, then advanced card).
const std::array kFields{
    ParamFieldSpec{"TKOFF_ALT", {"TKOFF_ALT"}, ParamField::Real},
    ParamFieldSpec{"TKOFF_DIST", {"TKOFF_DIST"}, ParamField::Real},
    ParamFieldSpec{"TKOFF_THR_MAX", {"TKOFF_THR_MAX"}, ParamField::Real},
    ParamFieldSpec{"TKOFF_ACCEL_CNT", {"TKOFF_ACCEL_CNT"}, ParamField::Real},
    ParamFieldSpec{"TKOFF_THR_MINACC", {"TKOFF_THR_MINACC"}, ParamField::Real},
    ParamFieldSpec{"TKOFF_THR_DELAY", {"TKOFF_THR_DELAY"}, ParamField::Real},
    ParamFieldSpec{"TKOFF_THR_MINSPD", {"TKOFF_THR_MINSPD"}, ParamField::Real},
    ParamFieldSpec{"TKOFF_TIMEOUT", {"TKOFF_TIMEOUT"}, ParamField::Real},
    ParamFieldSpec{"TKOFF_THR_MAX_T", {"TKOFF_THR_MAX_T"}, ParamField::Real},
    ParamFieldSpec{"TKOFF_THR_SLEW", {"TKOFF_THR_SLEW"}, ParamField::Real},
};

} // namespace

// The base class receives kFields, so the fields already exist when this body connects to them.
// Each connection captures its own field.
ThrowSettingsController::ThrowSettingsController(ParamFieldEnv env, QObject *parent)
    : FcTabController(std::move(env), kFields,
                      {Fill::CopyOrRequest, WritePath::Adapter, QStringLiteral("加载投掷设置错误: ")}, parent) {
    for (ParamField *field : fields()->fields()) {
        connect(field, &ParamField::submitted, this, [this, field](bool ok, const QString &error) {
            if (ok) {
                // The record of the write, until the vehicle's own report replaces it.
                const QString name = field->name();
                // Only the value is new; description, range and type carry over from the record
                // already held. Without one, the fallback supplies an empty description, a range
                // of 0 to 0 and type 9.
                const Parameter old = m_parameters.get(name).value_or(Parameter(name, 0, {}, 0, 0, 9));
                m_parameters.put(Parameter(name, field->value(), old.description(), old.min(), old.max(), old.type()));
                emit parametersChanged();
            } else if (!error.isEmpty()) {
                // A failed write leaves the map as it was; one without an error text is not logged
                // either.
                LogUtil::d(QStringLiteral("更新参数失败: ") + error);
            }
        });
    }
}

// Built on the first call and kept, so the returned reference stays valid. It holds the ten names
// of kFields plus TKOFF_THR_ENABLE; a new field needs its name here too, or a load will not ask
// for it.
const QStringList &ThrowSettingsController::throwParamNames() {
    static const QStringList names{
        QStringLiteral("TKOFF_THR_ENABLE"), QStringLiteral("TKOFF_ALT"),        QStringLiteral("TKOFF_DIST"),
        QStringLiteral("TKOFF_ACCEL_CNT"),  QStringLiteral("TKOFF_THR_MINACC"), QStringLiteral("TKOFF_THR_DELAY"),
        QStringLiteral("TKOFF_THR_MINSPD"), QStringLiteral("TKOFF_TIMEOUT"),    QStringLiteral("TKOFF_THR_MAX"),
        QStringLiteral("TKOFF_THR_MAX_T"),  QStringLiteral("TKOFF_THR_SLEW"),
    };
    return names;
}

void ThrowSettingsController::copy() {
    if (telemetry() && m_parameters.copyFrom(telemetry()->telemetryData().parameters(), &isThrowName))
        emit parametersChanged();
}

// An unknown field id gives NotANumber, just like unreadable text. With a minimum of 1, "0" gives
// NotPositive; with a minimum of 0 it is Ok. With a minimum of 10, "5" is also Ok here, because
// positive values outside the range are left to the field.
ThrowSettingsController::Check ThrowSettingsController::check(const QString &fieldId, const QString &text) const {
    const ParamField *field = fields()->field(fieldId);
    const std::optional<double> value = ParamField::parse(text, ParamField::Real);
    if (!field || !value)
        return Check::NotANumber;
    // Zero or below where the range starts above it: no confirmation makes such a value sensible.
    if (*value <= 0 && field->hasRange() && *value < field->min())
        return Check::NotPositive;
    return Check::Ok;
}

bool ThrowSettingsController::submit(const QString &fieldId, const QString &text) {
    ParamField *field = fields()->field(fieldId);
    switch (check(fieldId, text)) {
        case Check::NotANumber: return false;
        case Check::NotPositive:
            field->setEditing(false); // back to the vehicle's value
            UiUtil::showErrorSnackBar(AppTranslations::trParams(
                QStringLiteral("fc.throw.below_range"),
                {{QStringLiteral("name"), field->name()}, {QStringLiteral("range"), field->rangeText()}}));
            return false;
        case Check::Ok: break;
    }
    // Past the switch the field exists and the text parses, since check() has just established
    // both for the same input.
    field->submit(*ParamField::parse(text, ParamField::Real));
    return true;
}
