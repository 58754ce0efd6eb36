/*
 * Keeps a number, its text and an editing flag in step for an entry field. Values from the owner
 * arrive through setRecordValue(), the user's through commit(), step() and choose(). Only the
 * user's path emits changed, so a record value is not reported back to its owner.
 */
#include "parameter_item_state.h"

#include "utils/number_format_util.h"
#include "widgets/params/param_field.h"

#include <cmath>

ParameterItemState::ParameterItemState(QObject *parent) : QObject(parent) {}

qint64 ParameterItemState::wholeValue() const { return NumberFormatUtil::truncToInt(m_value); }

QString ParameterItemState::format(double value) {
    // The bound and the finite check keep the cast to qint64 in range: 3.0 becomes "3", while 1e15
    // itself takes the one-decimal form.
    if (std::isfinite(value) && value == std::nearbyint(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return NumberFormatUtil::fixed(value, 1);
}

void ParameterItemState::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void ParameterItemState::setValue(double value) {
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

void ParameterItemState::setEditing(bool editing) {
    if (editing == m_editing)
        return;
    m_editing = editing;
    emit editingChanged();
}

void ParameterItemState::setRecordValue(double value) {
    // The first record value is taken even if it equals the default 0 or the user is already
    // typing.
    const bool first = !m_hasRecord;
    if (!first && value == m_record)
        return;
    m_hasRecord = true;
    m_record = value;
    emit recordValueChanged();
    if (m_editing && !first)
        return; // the user's text and value stay until the next commit
    setValue(value);
    setText(format(value));
}

void ParameterItemState::beginEdit() { setEditing(true); }

void ParameterItemState::commit() {
    // Cleared before parsing, so the focus loss that follows Enter finds no edit and does not
    // commit twice.
    setEditing(false);
    const std::optional<double> parsed = ParamField::parse(m_text, ParamField::Real);
    if (!parsed) {
        setText(format(m_value));
        return;
    }
    if (*parsed == m_value)
        return;
    setValue(*parsed);
    emit changed(*parsed);
}

void ParameterItemState::focusLost() {
    if (m_editing)
        commit();
}

void ParameterItemState::step(double delta) {
    setValue(m_value + delta);
    setText(format(m_value));
    emit changed(m_value);
}

void ParameterItemState::choose(qint64 code) {
    setValue(double(code));
    setText(format(m_value));
    emit changed(double(code));
}
