/*
 * Keeps one vehicle parameter in step between the telemetry record, an entry's text and the user's
 * writes. refresh() picks the name in use and passes the record's value to setValue(), which
 * updates the label and, outside an edit, the text. Writes run in layers: submitText() parses,
 * submit() gives the feedback, writeAsking() asks about the range, and write() checks and sends. A
 * confirmed write returns through setValue(), like a report from the vehicle.
 */
#include "param_field.h"

#include "services/connection/connection_service.h"
#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/number_format_util.h"
#include "utils/ui_util.h"

#include <reactive/service_registry.h>

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

QString trKey(const char *key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// Switch, Choice and Bitmask count as whole too, so they are parsed and shown as integers.
bool isWholeType(ParamField::Type type) { return type != ParamField::Real; }

} // namespace

// ---- Environment

bool ParamFieldEnv::connectionIsUp() {
    ConnectionService *service = ConnectionService::to();
    // A missing service or transport counts as no link, so this can be called before either
    // exists.
    return service && service->currentConnection() && service->currentConnection()->isConnected();
}

ParamFieldEnv ParamFieldEnv::defaults() {
    ParamFieldEnv env;
    // `send` stays empty here, so write() goes through TelemetryService::setParameter.
    env.telemetry = sv::ServiceRegistry::instance().find<TelemetryService>();
    env.isLinkUp = &ParamFieldEnv::connectionIsUp;
    return env;
}

// ---- Write errors

ParamWriteError::ParamWriteError(Reason reason, QString detail)
    : m_reason(reason), m_detail(std::move(detail)), m_utf8((m_detail.isEmpty() ? text() : m_detail).toUtf8()) {}

// Waits for the write to end, so pass a finished future unless blocking is acceptable.
// waitForFinished() rethrows the stored exception; success and foreign exceptions both give an
// empty result.
std::optional<ParamWriteError::Reason> ParamWriteError::reasonOf(QFuture<void> write) {
    try {
        write.waitForFinished();
    } catch (const ParamWriteError &e) {
        return e.reason();
    } catch (...) {
    }
    return std::nullopt;
}

// Needs a non-null pointer, as std::rethrow_exception requires; submit() calls it only after
// testing the error. The ParamWriteError handler must stay ahead of std::exception, its base, or
// the translated text would give way to what(). A thrown object of another kind gives an empty
// text.
QString ParamWriteError::textOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const ParamWriteError &e) {
        return e.text();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QString();
}

QString ParamWriteError::text() const {
    QString reason;
    switch (m_reason) {
        case NotPresent: reason = trKey("param_field.not_present"); break;
        case Invalid: reason = trKey("param_field.not_a_number"); break;
        case OutOfRange: reason = trKey("param_field.out_of_range"); break;
        case NotConnected: reason = trKey("param_field.not_connected"); break;
        case Refused: reason = trKey("param_field.refused"); break;
        case Unconfirmed: reason = trKey("param_field.unconfirmed"); break;
    }
    // The adapter's own text tells what the vehicle answered.
    if ((m_reason == Refused || m_reason == Unconfirmed) && !m_detail.isEmpty())
        reason += QStringLiteral(" (") + m_detail + QLatin1Char(')');
    return reason;
}

// ---- The field

ParamField::ParamField(ParamFieldEnv env, QString id, QStringList names, Type type, double initial, QObject *parent)
    : QObject(parent), m_env(std::move(env)), m_id(std::move(id)), m_names(std::move(names)), m_type(type),
      m_value(initial) {
    // From here on there is at least one name, which the first() calls here and in resolve() rely
    // on.
    if (m_names.isEmpty())
        m_names << m_id;
    m_name = m_names.first();
    // Looked up here because resolve() returns early, without setting the metadata, while the
    // vehicle has none of the names.
    m_meta = ParameterMetadata::find(m_name);
    m_text = formatted();
    refresh();
    // "Unknown (n)" is composed here.
    connect(&AppTranslations::instance(), &AppTranslations::localeChanged, this, &ParamField::valueLabelChanged);
}

ParamField::~ParamField() { stop(); }

void ParamField::follow() {
    // The handle tests true while connected, so a second call does not wire refresh() twice. After
    // stop() it tests false and the field can follow again.
    if (!m_env.telemetry || m_follow)
        return;
    m_follow = connect(m_env.telemetry->telemetryData().parameters().notifier(), &sv::ObservableListSignals::changed,
                       this, &ParamField::refresh);
}

// Has no effect if follow() never connected.
void ParamField::stop() { disconnect(m_follow); }

void ParamField::resolve() {
    QString name = m_names.first();
    bool present = false;
    if (m_env.telemetry) {
        const TelemetryData &data = m_env.telemetry->telemetryData();
        // The order of the names is their priority. With names A and B and a vehicle that reports
        // just B, the field uses B; if A turns up later, the next refresh() moves to A.
        for (const QString &candidate : std::as_const(m_names)) {
            if (data.parameterIndex(candidate) >= 0) {
                name = candidate;
                present = true;
                break;
            }
        }
    }
    // Both parts are compared, because the first name can become present without the name
    // changing, and nameChanged also announces `present`.
    if (name == m_name && present == m_present)
        return;
    m_name = name;
    m_present = present;
    m_meta = ParameterMetadata::find(m_name);
    emit nameChanged();
    emit valueLabelChanged(); // the labels may differ between names
}

void ParamField::refresh() {
    resolve();
    if (!m_present)
        return; // a name the vehicle does not report keeps the last value
    // m_present is true only when resolve() found the name through the telemetry service, so the
    // pointer is set and the index is not negative.
    const TelemetryData &data = m_env.telemetry->telemetryData();
    setValue(data.parameters().at(data.parameterIndex(m_name)).value());
}

void ParamField::setValue(double value) {
    // Bitwise comparison: a NaN that stays NaN is no change, and 0.0 / -0.0 are told apart.
    if (std::memcmp(&value, &m_value, sizeof value) == 0)
        return;
    // Read before m_value changes, since the label is derived from it. Going from 2.1 to 2.9 keeps
    // key 2 and its label, so only valueChanged goes out.
    const QString oldLabel = valueLabel();
    m_value = value;
    emit valueChanged();
    if (valueLabel() != oldLabel)
        emit valueLabelChanged();
    // A new value need not mean a new text: for a Real field 0.9 and 0.8999999761581421 both show
    // as "0.9".
    if (!m_editing && m_text != formatted()) {
        m_text = formatted();
        emit textChanged();
    }
}

qint64 ParamField::wholeValue() const { return NumberFormatUtil::truncToInt(m_value); }

QString ParamField::formatted() const {
    // A value that is not finite skips the integer form, where truncToInt would show not-a-number
    // as 0.
    if (isWholeType(m_type) && std::isfinite(m_value))
        return QString::number(wholeValue());
    // Vehicles hold real parameters as 32-bit floats: 0.9 arrives as 0.8999999761581421. Show the
    // shortest text that reads back as the same float, so an edit starts from "0.9".
    return NumberFormatUtil::shortestFloat(m_value);
}

// Changes the text alone; the value moves only with a vehicle report or a confirmed write.
void ParamField::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void ParamField::setEditing(bool editing) {
    if (editing == m_editing)
        return;
    m_editing = editing;
    emit editingChanged();
    // Vehicle updates during the edit changed only m_value, so the text is rebuilt now, and
    // whatever was typed is dropped.
    if (!m_editing)
        setText(formatted());
}

// ---- Documentation

QString ParamField::description() const { return m_meta ? QString::fromUtf8(m_meta->description) : QString(); }

// An entry can exist without units, in which case its pointer is null.
QString ParamField::units() const { return m_meta && m_meta->units ? QString::fromUtf8(m_meta->units) : QString(); }

QString ParamField::rangeText() const {
    if (!hasRange())
        return {};
    return NumberFormatUtil::shortest(min()) + QStringLiteral(" - ") + NumberFormatUtil::shortest(max());
}

QVariantList ParamField::options() const {
    QVariantList list;
    if (!m_meta)
        return list;
    for (const ParameterMetadataValue &v : m_meta->valueList())
        list.append(QVariant::fromValue(ParamOption{v.key, QString::fromUtf8(v.label)}));
    return list;
}

QVariantList ParamField::bits() const {
    QVariantList list;
    if (!m_meta)
        return list;
    for (const ParameterMetadataBit &b : m_meta->bitList())
        list.append(QVariant::fromValue(ParamOption{b.bit, QString::fromUtf8(b.label)}));
    return list;
}

QString ParamField::labelOf(double value) const {
    // The lookup uses the truncated number: 2.7 gets the label of 2, or "Unknown (2)" if 2 has
    // none.
    const qint64 key = NumberFormatUtil::truncToInt(value);
    if (m_meta)
        if (const char *label = m_meta->labelOf(key))
            return QString::fromUtf8(label);
    return AppTranslations::trParams(QStringLiteral("param_field.unknown_value"),
                                     {{QStringLiteral("value"), QString::number(key)}});
}

bool ParamField::isOutOfRange(double value) const {
    if (!hasRange())
        return false;
    return !(value >= min() && value <= max()); // NaN is outside too
}

bool ParamField::bitSet(int bit) const {
    // Must come before the shift, as shifting a 64-bit number by a negative count or by more than
    // 63 is undefined.
    if (bit < 0 || bit > 63)
        return false;
    return (static_cast<quint64>(wholeValue()) >> bit) & 1u;
}

// Works from the value, not the typed text. With the value 5 (101), flipping bit 1 gives 7 (111)
// and flipping bit 0 gives 4 (100). A bit outside 0..63 returns the whole value unflipped.
double ParamField::withBitToggled(int bit) const {
    const quint64 mask = static_cast<quint64>(wholeValue());
    if (bit < 0 || bit > 63)
        return double(static_cast<qint64>(mask));
    return double(static_cast<qint64>(mask ^ (quint64(1) << bit)));
}

std::optional<double> ParamField::parse(const QString &text, Type type) {
    const QString t = text.trimmed();
    if (isWholeType(type)) {
        // Only digits after an optional sign pass, so "3.0" and "1e3" are refused for whole-number
        // types.
        static const QRegularExpression whole(QStringLiteral(R"(^[+-]?\d+$)"));
        if (!whole.match(t).hasMatch())
            return std::nullopt;
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        // Digits that do not fit 64 bits fail here instead of being clamped.
        if (!ok)
            return std::nullopt;
        return double(v);
    }
    static const QRegularExpression real(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!real.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // "1e999" matches the pattern but overflows, so it is refused here.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// ---- Writes

QFuture<void> ParamField::write(double value, bool rangeConfirmed) {
    // Hands back a future that has already failed, so callers treat an early refusal like a write
    // that fails later.
    const auto failed = [](ParamWriteError::Reason reason, const QString &detail = {}) {
        return QtFuture::makeExceptionalFuture(ParamWriteError(reason, detail));
    };
    // The first failing check names the reason, so an out-of-range value without a link reports
    // OutOfRange, not NotConnected. The name passed as detail shows up in what(); text() leaves it
    // out for this reason.
    if (!m_present || !m_env.telemetry)
        return failed(ParamWriteError::NotPresent, m_name);
    if (!std::isfinite(value))
        return failed(ParamWriteError::Invalid);
    if (!rangeConfirmed && isOutOfRange(value))
        return failed(ParamWriteError::OutOfRange);
    if (m_env.isLinkUp && !m_env.isLinkUp())
        return failed(ParamWriteError::NotConnected);

    Completer<void> done;
    // Writes can overlap, hence a count. Two at once run through 1, 2, 1, 0, and writingChanged
    // goes out only at the first and last step.
    ++m_writes;
    if (m_writes == 1)
        emit writingChanged();
    // Kept from the moment of sending, because the name in use may change before the answer. The
    // confirmed value then belongs to another parameter and must not enter this field.
    const QString name = m_name;
    whenFinished(m_env.send ? m_env.send(name, value) : m_env.telemetry->setParameter(name, value), this,
                 [this, done, name, value](QFuture<void> f) mutable {
                     if (--m_writes == 0)
                         emit writingChanged();
                     const std::exception_ptr error = futureException(f);
                     if (!error) {
                         // Confirmed: the field shows the written value until the vehicle reports again.
                         if (name == m_name)
                             setValue(value);
                         done.complete();
                         return;
                     }
                     try {
                         // The order of the handlers matters: UnconfirmedWrite has to come ahead
                         // of the general ones, which would report a missing answer as Refused.
                         std::rethrow_exception(error);
                     } catch (const ParamWriteError &e) {
                         done.fail(e); // the path's own reason (not connected) stays what it is
                     } catch (const UnconfirmedWrite &e) {
                         done.fail(ParamWriteError(ParamWriteError::Unconfirmed, e.message()));
                     } catch (const std::exception &e) {
                         done.fail(ParamWriteError(ParamWriteError::Refused, QString::fromUtf8(e.what())));
                     } catch (...) {
                         done.fail(ParamWriteError(ParamWriteError::Refused, QString()));
                     }
                 });
    return done.future();
}

QFuture<void> ParamField::writeAsking(double value) {
    // Needs no question: the value is in range, or write() will refuse it anyway because the
    // parameter is absent or the number is not finite.
    if (!m_present || !std::isfinite(value) || !isOutOfRange(value))
        return write(value);
    const QString message = AppTranslations::trParams(QStringLiteral("param_field.out_of_range_message"),
                                                      {{QStringLiteral("name"), m_name},
                                                       {QStringLiteral("value"), NumberFormatUtil::shortest(value)},
                                                       {QStringLiteral("min"), NumberFormatUtil::shortest(min())},
                                                       {QStringLiteral("max"), NumberFormatUtil::shortest(max())}});
    Completer<void> done;
    whenFinished(UiUtil::showConfirmDialog(trKey("param_field.out_of_range_title"), message), this,
                 [this, done, value](QFuture<bool> answer) mutable {
                     // A dialog that ends without an answer counts as a "no". result() needs a
                     // stored result, so the first two tests must come before it.
                     if (!answer.isValid() || answer.resultCount() == 0 || !answer.result()) {
                         done.fail(ParamWriteError(ParamWriteError::OutOfRange, QString()));
                         return;
                     }
                     // The flag skips only the range check; presence and link are tested again,
                     // since either may have gone while the dialog was open.
                     whenFinished(write(value, true), this, [done](QFuture<void> f) mutable {
                         if (const std::exception_ptr error = futureException(f))
                             done.fail(error);
                         else
                             done.complete();
                     });
                 });
    return done.future();
}

void ParamField::submit(double value) {
    // Copied now, so the messages name the parameter that was submitted even if resolve() switches
    // names meanwhile.
    const QString name = m_name;
    whenFinished(writeAsking(value), this, [this, name](QFuture<void> f) {
        const std::exception_ptr error = futureException(f);
        if (!error) {
            // write() has already put the confirmed value into the field if its name is unchanged,
            // so ending the edit shows that value before submitted goes out.
            setEditing(false);
            if (rebootRequired())
                UiUtil::showInfoSnackBar(AppTranslations::trParams(QStringLiteral("param_field.reboot_required"),
                                                                   {{QStringLiteral("name"), name}}));
            emit submitted(true, QString());
            return;
        }
        // The user's own "no" to an out-of-range value needs no message.
        if (ParamWriteError::reasonOf(f) == ParamWriteError::OutOfRange) {
            // The declined number is dropped and the entry shows the current value again.
            setEditing(false);
            emit submitted(false, QString());
            return;
        }
        const QString text = ParamWriteError::textOf(error);
        LogUtil::w(QStringLiteral("写入参数失败: ") + name + QStringLiteral(" ") + text);
        UiUtil::showErrorSnackBar(
            AppTranslations::trParams(QStringLiteral("param_field.write_failed"),
                                      {{QStringLiteral("name"), name}, {QStringLiteral("reason"), text}}));
        setEditing(false);
        emit submitted(false, text);
    });
}

void ParamField::submitText(const QString &text) {
    // An empty argument stands for the field's own text, so passing an empty string submits m_text
    // and is not an error in itself.
    const std::optional<double> value = parse(text.isEmpty() ? m_text : text, m_type);
    if (!value) {
        UiUtil::showErrorSnackBar(trKey("param_field.invalid_value"));
        // Leaves without emitting submitted, which only reports calls that got as far as submit().
        return;
    }
    // The typed text stays until the write ends (then the field shows what the vehicle holds).
    submit(*value);
}
