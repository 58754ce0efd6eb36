/*
 * Holds one alert as editable text and turns it back into a CustomAlert. startNew and startEdit
 * both load the fields through reset, the setters then change them one at a time, and finish
 * checks everything again and builds the result without altering the working copy. The threshold
 * stays text until then, so half-typed input can be kept, and parseThreshold decides both at the
 * field's confirmation and in finish.
 */
#include "custom_alert_editor.h"

#include "models/custom_alert_parameters.h"
#include "translations/app_translations.h"
#include "utils/number_format_util.h"
#include "utils/ui_util.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

CustomAlertEditor::CustomAlertEditor(QObject *parent) : QObject(parent) {}

void CustomAlertEditor::startNew() {
    CustomAlert alert;
    alert.name = AppTranslations::tr(QStringLiteral("voice.settings.default_alert_name"));
    alert.parameter = AppTranslations::tr(QStringLiteral("dialog.air_speed"));
    alert.message = AppTranslations::tr(QStringLiteral("voice.settings.default_alert_message"));
    reset(alert, false);
    // Must follow reset, which fills the threshold with the formatted number of the alert; this
    // replaces it with a plain "0".
    setThreshold(QStringLiteral("0"));
}

void CustomAlertEditor::startEdit(const CustomAlert &alert) { reset(alert, true); }

void CustomAlertEditor::reset(const CustomAlert &alert, bool editing) {
    m_editing = editing;
    m_enabled = alert.enabled;
    m_name = alert.name;
    // The names of the interface language of this moment: a chosen entry is stored in it.
    m_parameterOptions = CustomAlertParameters::displayNames();
    // Text and position are kept apart: the stored name is left as it is, while the position only
    // tells the drop-down which entry to mark.
    m_selectedParameter = alert.parameter;
    m_parameterIndex = CustomAlertParameters::positionOf(alert.parameter);
    m_type = alert.type;
    m_threshold = NumberFormatUtil::shortest(alert.threshold);
    m_message = alert.message;
    emit changed();
}

void CustomAlertEditor::setName(const QString &v) {
    // All properties share the changed() signal, so each emission makes every binding on them read
    // again; unchanged text therefore emits nothing.
    if (m_name == v)
        return;
    m_name = v;
    emit changed();
}

void CustomAlertEditor::setParameterIndex(int index) {
    // Choosing the entry already marked also stops here, so a name stored in another language is
    // not rewritten by picking the same parameter again.
    if (index < 0 || index >= m_parameterOptions.size() || index == m_parameterIndex)
        return;
    m_parameterIndex = index;
    m_selectedParameter = m_parameterOptions.at(index);
    emit changed();
}

void CustomAlertEditor::setTypeIndex(int index) {
    // equals serves as the upper bound, so a type added after it would be refused until this check
    // is widened.
    if (index < 0 || index > static_cast<int>(CustomAlertType::equals) || index == typeIndex())
        return;
    m_type = static_cast<CustomAlertType>(index);
    emit changed();
}

void CustomAlertEditor::setThreshold(const QString &v) {
    if (m_threshold == v)
        return;
    m_threshold = v;
    emit changed();
}

void CustomAlertEditor::setMessage(const QString &v) {
    if (m_message == v)
        return;
    m_message = v;
    emit changed();
}

bool CustomAlertEditor::confirmName() const {
    if (!m_name.isEmpty())
        return true;
    UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("voice.settings.name_required")));
    return false;
}

bool CustomAlertEditor::confirmThreshold() const {
    if (parseThreshold(m_threshold))
        return true;
    UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("parameters.invalid_value")));
    return false;
}

bool CustomAlertEditor::confirmMessage() const {
    if (!m_message.isEmpty())
        return true;
    UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("voice.settings.message_required")));
    return false;
}

std::optional<CustomAlert> CustomAlertEditor::finish() const {
    // Empty fields are caught first to get their own message. A threshold of blanks only passes
    // this test and is refused by the parse below.
    if (m_name.isEmpty() || m_threshold.isEmpty() || m_message.isEmpty()) {
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("voice.settings.all_fields_required")));
        return std::nullopt;
    }
    const std::optional<double> threshold = parseThreshold(m_threshold);
    if (!threshold) {
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("parameters.invalid_value")));
        return std::nullopt;
    }
    CustomAlert alert;
    alert.name = m_name;
    alert.parameter = m_selectedParameter;
    alert.type = m_type;
    alert.threshold = *threshold;
    alert.message = m_message;
    // The dialog's fields do not include the on/off state, so an edited alert gets back the one
    // saved by reset, and a new alert starts switched on.
    alert.enabled = m_editing ? m_enabled : true;
    return alert;
}

std::optional<double> CustomAlertEditor::parseThreshold(const QString &text) {
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The C locale fixes the point as decimal sign whatever the interface language. "1e999" fits
    // the pattern but exceeds a double, so the check that follows refuses it.
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString CustomAlertEditor::describe(const CustomAlert &alert) {
    QString op;
    switch (alert.type) {
        case CustomAlertType::greaterThan: op = QStringLiteral("> "); break;
        case CustomAlertType::lessThan: op = QStringLiteral("< "); break;
        case CustomAlertType::equals: op = QStringLiteral("= "); break;
    }
    return alert.parameter + QLatin1Char(' ') + op + NumberFormatUtil::shortest(alert.threshold);
}
