/*
 * Keeps a local map of the vehicle's SERVO parameters and presents it as 16 or 32 output objects,
 * each with its own function search. Outputs read through the owner's map and remember the last
 * values seen only to decide when to signal. Edits go from an output to updateParameter, pulse
 * widths first passing the range checks of submitPulse. The map changes only after a write
 * succeeds, and the outputs concerned are then refreshed. When copying from telemetry, the map is
 * filled before outputs are added, because a new output reads its values while it is constructed.
 */
#include "servo_settings_controller.h"

#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/number_format_util.h"
#include "utils/ui_util.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Indexed by Slot, so the order here must follow that enum; otherwise an output would read and
// write the wrong parameter.
constexpr std::array<const char *, ServoOutput::SlotCount> kEndings = {"_FUNCTION", "_REVERSED", "_MIN", "_TRIM",
                                                                      "_MAX"};

// Truncates, then clamps so that the narrowing cast cannot overflow: 3000000000 becomes
// 2147483647.
int toInt(double value) {
    return int(std::clamp<qint64>(NumberFormatUtil::truncToInt(value), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

QFuture<void> failed(ParamWriteError::Reason reason) {
    return QtFuture::makeExceptionalFuture(ParamWriteError(reason, QString()));
}

} // namespace

// ---- One output

ServoOutput::ServoOutput(ServoSettingsController *owner, int number)
    : QObject(owner), m_owner(owner), m_number(number), m_functions(new ServoFunctionModel(this)) {
    // Records the starting values in slot order, so that refresh signals only what changes later.
    // The owner's map must already exist, which holds because outputs are created in its
    // constructor body or afterwards.
    for (int s = 0; s < SlotCount; ++s)
        m_seen.append(valueOf(Slot(s)));
}

QString ServoOutput::parameterName(int number, Slot slot) {
    return QStringLiteral("SERVO") + QString::number(number) + QLatin1String(kEndings[std::size_t(slot)]);
}

std::optional<double> ServoOutput::valueOf(Slot slot) const {
    const std::optional<Parameter> p = m_owner->getParameter(parameterName(slot));
    return p ? std::optional<double>(p->value()) : std::nullopt;
}

bool ServoOutput::hasFunction() const { return valueOf(Function).has_value(); }

// A missing parameter reads as 0, which is also "Disabled"; hasFunction tells the two apart.
int ServoOutput::functionValue() const { return toInt(valueOf(Function).value_or(0)); }

QString ServoOutput::functionName() const {
    if (!hasFunction())
        return QString();
    const int value = functionValue();
    // Looks in the full table and not in the filtered model, so a search never changes the name
    // shown.
    if (const std::optional<QString> name = ServoFunctionTable::nameOf(value))
        return *name;
    return AppTranslations::trParams(QStringLiteral("param_field.unknown_value"),
                                     {{QStringLiteral("value"), QString::number(value)}});
}

// Also -1 when the current search hides the function, although the parameter is there.
int ServoOutput::functionRow() const { return hasFunction() ? m_functions->rowOf(functionValue()) : -1; }

int ServoOutput::reversed() const { return toInt(valueOf(Reversed).value_or(0)); }

QString ServoOutput::numberText(Slot slot) const {
    const std::optional<double> v = valueOf(slot);
    // The fraction is dropped, so 1500.7 shows as 1500. The same text appears for a parameter that
    // is not in the map.
    return v ? QString::number(NumberFormatUtil::truncToInt(*v)) : QStringLiteral("1500");
}

void ServoOutput::setSearchText(const QString &text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    // The filter must run before the signals, because their readers ask for the row in the new
    // list. With Motor1 selected, searching "motor" moves it from row 28 to row 0.
    m_functions->setQuery(text);
    emit searchChanged();
    emit functionRowChanged();
}

void ServoOutput::toggleSearch() {
    m_searchOpen = !m_searchOpen;
    emit searchChanged();
    // Closing the search clears its text, which brings the full list back and signals again if
    // there was any text.
    if (!m_searchOpen)
        setSearchText(QString());
}

void ServoOutput::chooseFunctionRow(int row) {
    // The row refers to the filtered list. Without this check, valueAt would turn a bad row into 0
    // and "Disabled" would be written.
    if (row < 0 || row >= m_functions->count())
        return;
    m_owner->updateParameter(parameterName(Function), m_functions->valueAt(row));
}

void ServoOutput::chooseReversed(int value) {
    if (value == 0 || value == 1)
        m_owner->updateParameter(parameterName(Reversed), value);
}

void ServoOutput::submitNumber(Slot slot, const QString &text) {
    // Function and reversed have their own setters; only the three pulse widths may be entered as
    // free text.
    if (slot != Min && slot != Trim && slot != Max)
        return;
    const std::optional<double> value = ParamField::parse(text, ParamField::Real);
    if (!value) {
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("param_field.invalid_value")));
        return;
    }
    m_owner->submitPulse(parameterName(slot), *value);
}

void ServoOutput::refresh() {
    bool moved = false;
    for (int s = 0; s < SlotCount; ++s) {
        const std::optional<double> v = valueOf(Slot(s));
        // Optionals are compared, so a parameter that appears counts as a change too. Several
        // changed slots still lead to a single round of signals.
        if (v != m_seen[s]) {
            m_seen[s] = v;
            moved = true;
        }
    }
    if (moved) {
        emit valuesChanged();
        emit functionRowChanged();
    }
}

// ---- The tab

ServoSettingsController::ServoSettingsController(ParamFieldEnv env, QObject *parent)
    : FcTabController(std::move(env), std::span<const ParamFieldSpec>(), {Fill::CopyOnly, WritePath::Service, {}},
                      parent) {
    // Starts with 16 outputs; checkServoCount adjusts the number when parameters are copied.
    for (int n = 1; n <= 16; ++n)
        m_outputs.append(new ServoOutput(this, n));
}

// Wider than the outputs' own parameters: SERVO_32_ENABLE is kept as well.
bool ServoSettingsController::isOwnName(const QString &name) const { return name.startsWith(QLatin1String("SERVO")); }

// Numbers start at 1 while the list starts at 0; anything outside gives null.
ServoOutput *ServoSettingsController::output(int number) const {
    return number >= 1 && number <= m_outputs.size() ? m_outputs.at(number - 1) : nullptr;
}

std::optional<Parameter> ServoSettingsController::getParameter(const QString &name) const {
    const auto it = m_local.constFind(name);
    return it == m_local.cend() ? std::nullopt : std::optional<Parameter>(*it);
}

void ServoSettingsController::copy() {
    if (!telemetry())
        return;
    // Entries are added or replaced but not removed, so a name absent from this copy keeps its
    // earlier record.
    for (const Parameter &p : telemetry()->telemetryData().parameters())
        if (isOwnName(p.name()))
            m_local.insert(p.name(), p);
    checkServoCount();
    for (ServoOutput *o : std::as_const(m_outputs))
        o->refresh();
}

// Needs a telemetry service, which copy has checked before calling. A missing flag, or one of 0 or
// less, means 16 outputs.
void ServoSettingsController::checkServoCount() {
    const std::optional<Parameter> flag = telemetry()->telemetryData().parameter(QStringLiteral("SERVO_32_ENABLE"));
    const int count = flag && flag->value() > 0 ? 32 : 16;
    if (count == servoCount())
        return;
    // Removing from the end keeps number = index + 1 for the rest. Deletion waits for the event
    // loop, so code still running on an output can finish.
    while (m_outputs.size() > count)
        m_outputs.takeLast()->deleteLater();
    // With 16 in the list, the next output gets number 17.
    while (m_outputs.size() < count)
        m_outputs.append(new ServoOutput(this, int(m_outputs.size()) + 1));
    emit servoCountChanged();
}

// Stands in for the vehicle's own record until copy replaces it. The function bounds -1 and 179
// are the first and last values of the function table, and a name with none of the tested endings
// is treated as a maximum.
Parameter ServoSettingsController::localRecord(const QString &name, double value) {
    if (name.endsWith(QLatin1String("_FUNCTION")))
        return Parameter(name, value, QStringLiteral("舵机功能设置"), -1, 179, 3);
    if (name.endsWith(QLatin1String("_REVERSED")))
        return Parameter(name, value, QStringLiteral("舵机反向设置"), 0, 1, 3);
    if (name.endsWith(QLatin1String("_MIN")))
        return Parameter(name, value, QStringLiteral("舵机最小值"), kHardMin, kHardMax, 3);
    if (name.endsWith(QLatin1String("_TRIM")))
        return Parameter(name, value, QStringLiteral("舵机中位值"), kHardMin, kHardMax, 3);
    return Parameter(name, value, QStringLiteral("舵机最大值"), kHardMin, kHardMax, 3);
}

QFuture<void> ServoSettingsController::updateParameter(const QString &name, double value) {
    Completer<void> done;
    whenFinished(writeParameter(name, value), this, [this, done, name, value](QFuture<void> f) mutable {
        if (const std::exception_ptr error = futureException(f)) {
            const QString text = ParamWriteError::textOf(error);
            LogUtil::d(FcErrorHandler::message(text));
            FcErrorHandler::handleError(text);
            done.fail(error);
            return;
        }
        // Confirmed: the card shows the written value until the vehicle reports it again.
        m_local.insert(name, localRecord(name, value));
        // The trailing underscore keeps SERVO1 from matching SERVO10_MIN.
        for (ServoOutput *o : std::as_const(m_outputs))
            if (name.startsWith(QStringLiteral("SERVO") + QString::number(o->number()) + QLatin1Char('_')))
                o->refresh();
        done.complete();
    });
    return done.future();
}

QFuture<void> ServoSettingsController::submitPulse(const QString &name, double value) {
    // Not-a-number fails every comparison below and would end up at the confirmation dialog, so it
    // is rejected first, without a message.
    if (!std::isfinite(value))
        return failed(ParamWriteError::Invalid);
    const auto params = [&] {
        return AppTranslations::Params{{QStringLiteral("name"), name},
                                       {QStringLiteral("value"), NumberFormatUtil::shortest(value)}};
    };
    if (value < kHardMin || value > kHardMax) {
        UiUtil::showErrorSnackBar(AppTranslations::trParams(QStringLiteral("fc.servo.pulse.refused"), params()));
        return failed(ParamWriteError::OutOfRange);
    }
    // Both ends of the usual range count as usual and are written without asking. What remains
    // lies within the hard limits but outside this range.
    if (value >= kUsualMin && value <= kUsualMax)
        return updateParameter(name, value);
    Completer<void> done;
    whenFinished(UiUtil::showConfirmDialog(AppTranslations::tr(QStringLiteral("fc.servo.pulse.confirm_title")),
                                           AppTranslations::trParams(QStringLiteral("fc.servo.pulse.confirm"), params())),
                 this, [this, done, name, value](QFuture<bool> answer) mutable {
                     // The future is tested for a result before result() is called, since a dialog
                     // may end without one. That counts as a no: nothing is written and the caller
                     // gets OutOfRange.
                     if (!answer.isValid() || answer.resultCount() == 0 || !answer.result()) {
                         done.fail(ParamWriteError(ParamWriteError::OutOfRange, QString()));
                         return;
                     }
                     // The caller's future waits for the write itself, not just the answer.
                     // updateParameter has already shown any error, so here it is only passed on.
                     whenFinished(updateParameter(name, value), this, [done](QFuture<void> f) mutable {
                         if (const std::exception_ptr error = futureException(f))
                             done.fail(error);
                         else
                             done.complete();
                     });
                 });
    return done.future();
}
