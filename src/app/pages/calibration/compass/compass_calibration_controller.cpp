/*
 * Connects the compass page to a field set that reads and writes vehicle parameters, a run object
 * that carries out the calibration, and functions that detect compasses from parameter values.
 * After onStart(), each change of the parameter list reloads the properties and ends with a new
 * detection. Telemetry progress and reports are passed to the run only while it is calibrating,
 * and the run's signals are forwarded to the page. Edits go the other way, through
 * updateParameter(), which leaves the properties alone: they follow the parameter list. onClose()
 * ends the subscriptions, the field set and the run's time limit.
 */
#include "compass_calibration_controller.h"

#include "compass_constants.h"
#include "compass_fields.h"
#include "compass_result_lines_model.h"
#include "compass_slots.h"

#include "pages/calibration/calibration_common.h"
#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/ui_util.h"

#include <reactive/service_registry.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

QString trKey(const char *key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// Works on its own copy of the text, so calls can be nested to fill several placeholders one after
// another.
QString fill(QString text, const char *placeholder, const QString &value) {
    return text.replace(QString::fromLatin1(placeholder), value);
}

} // namespace

// ---- Construction and lifecycle

CompassCalibrationController::Environment CompassCalibrationController::defaultEnvironment() {
    // Takes the telemetry service and the link test from the parameter fields' defaults, so the
    // controller and its fields look at the same link.
    Environment env;
    const ParamFieldEnv fields = ParamFieldEnv::defaults();
    env.telemetry = fields.telemetry;
    env.isLinkUp = fields.isLinkUp;
    return env;
}

CompassCalibrationController::CompassCalibrationController(QObject *parent)
    : CompassCalibrationController(defaultEnvironment(), parent) {}

// m_telemetry is read from m_env, not from the parameter that was moved away, so m_env has to be
// declared before it in the class.
CompassCalibrationController::CompassCalibrationController(Environment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment)), m_telemetry(m_env.telemetry) {
    m_fields = new ParamFieldSet({m_telemetry, m_env.isLinkUp}, CompassFields::table(), this);
    m_run = new CompassCalibrationRun(
        {m_telemetry,
         [this] {
             // Evaluated when the run asks, so it gets the enable switches as they are then and
             // not as they were at construction.
             return std::array<bool, 3>{compass1Enabled(), compass2Enabled(), compass3Enabled()};
         }},
        this);
    using Run = CompassCalibrationRun;
    using Self = CompassCalibrationController;
    // Pairs each signal of the run with the controller signal of the same name. A new run signal
    // needs a row here, otherwise the page is not told about the change.
    const std::pair<void (Run::*)(), void (Self::*)()> forwarded[] = {
        {&Run::isCalibratingChanged, &Self::isCalibratingChanged},
        {&Run::calibrationProgressChanged, &Self::calibrationProgressChanged},
        {&Run::statusMessageChanged, &Self::statusMessageChanged},
        {&Run::calibrationCompletedChanged, &Self::calibrationCompletedChanged},
        {&Run::showAcceptButtonChanged, &Self::showAcceptButtonChanged},
        {&Run::showCancelButtonChanged, &Self::showCancelButtonChanged},
        {&Run::compass1ProgressChanged, &Self::compass1ProgressChanged},
        {&Run::compass2ProgressChanged, &Self::compass2ProgressChanged},
        {&Run::compass3ProgressChanged, &Self::compass3ProgressChanged},
        {&Run::calStatusChanged, &Self::calStatusChanged},
    };
    for (const auto &[from, to] : forwarded)
        connect(m_run, from, this, to);
    // The lines model and the signal connected below both work on the run's own result list, so
    // m_run has to exist by now.
    m_resultLines = new CompassResultLinesModel(m_run->results(), this);
    connect(m_run->results().notifier(), &sv::ObservableListSignals::changed, this,
            &CompassCalibrationController::calibrationResultsChanged);

    // Everything the configuration check and the summaries read.
    for (auto signal : {&CompassCalibrationController::compass1EnabledChanged,
                        &CompassCalibrationController::compass2EnabledChanged,
                        &CompassCalibrationController::compass3EnabledChanged,
                        &CompassCalibrationController::compass2VisibleChanged,
                        &CompassCalibrationController::compass3VisibleChanged,
                        &CompassCalibrationController::primaryCompassChanged,
                        &CompassCalibrationController::primaryCompassVisibleChanged,
                        &CompassCalibrationController::compass1OffsetXChanged,
                        &CompassCalibrationController::compass1OffsetYChanged,
                        &CompassCalibrationController::compass1OffsetZChanged,
                        &CompassCalibrationController::compass2OffsetXChanged,
                        &CompassCalibrationController::compass2OffsetYChanged,
                        &CompassCalibrationController::compass2OffsetZChanged,
                        &CompassCalibrationController::compass3OffsetXChanged,
                        &CompassCalibrationController::compass3OffsetYChanged,
                        &CompassCalibrationController::compass3OffsetZChanged,
                        &CompassCalibrationController::compass1ExternalChanged,
                        &CompassCalibrationController::compass1OrientationChanged,
                        &CompassCalibrationController::detectedCompassesChanged,
                        &CompassCalibrationController::detectionCompleteChanged})
        connect(this, signal, this, &CompassCalibrationController::summaryChanged);
    // Three sources share one signal, so a property that depends on any of them needs a single
    // notifier.
    for (auto signal :
         {&CompassCalibrationController::isCalibratingChanged, &CompassCalibrationController::showAcceptButtonChanged,
          &CompassCalibrationController::showCancelButtonChanged})
        connect(this, signal, this, &CompassCalibrationController::buttonsChanged);
    connect(this, &CompassCalibrationController::declinationDegreesChanged, this,
            &CompassCalibrationController::declinationDegreesTextChanged);
    // The flag needs its own connection: going from 0 to -0 the number stays 0, and only the text
    // changes.
    connect(this, &CompassCalibrationController::declinationNegativeChanged, this,
            &CompassCalibrationController::declinationDegreesTextChanged);
}

CompassCalibrationController::~CompassCalibrationController() = default;

// Subscribes to telemetry and then loads what is already there. Without a telemetry service only
// the subscriptions are skipped. The connections are kept in m_workers for onClose(); a second
// call without an onClose() in between would connect each handler twice.
void CompassCalibrationController::onStart() {
    if (m_telemetry) {
        TelemetryData *data = &m_telemetry->telemetryData();
        m_workers << connect(data, &TelemetryData::magCalProgressChanged, this, [this, data] {
            if (isCalibrating())
                updateCalibrationProgress(data->magCalProgress());
        });
        // Like progress, a report that arrives outside a run is ignored, so a late one cannot
        // alter the results of a finished calibration.
        m_workers << connect(data, &TelemetryData::magCalReportChanged, this, [this, data] {
            if (isCalibrating())
                handleCalibrationReport(data->magCalReport());
        });
        m_workers << connect(data, &TelemetryData::statusTextChanged, this, [this, data] {
            const QString text = data->statusText();
            if (isCalibrating())
                handleStatusMessage(text);
            // Not tied to a run: while the page is started, a text with "compass" in any letter
            // case can add details to the detected records.
            if (text.toLower().contains(QLatin1String("compass")))
                parseCompassInfoFromStatusText(text);
        });
        // Fires on each change of the list, so the load has to cope with a list that is still
        // filling up.
        m_workers << connect(data->parameters().notifier(), &sv::ObservableListSignals::changed, this, [this] {
            LogUtil::d(QStringLiteral("检测到参数变化，更新罗盘参数和检测信息"));
            loadCompassParameters();
        });
    }
    // The connection above reports only later changes; parameters received before the page opened
    // are picked up here.
    loadCompassParameters();
    checkFirmwareCapabilities();
}

// The connections go first, so telemetry arriving later can no longer start a reload or reach the
// run.
void CompassCalibrationController::onClose() {
    for (const QMetaObject::Connection &c : std::as_const(m_workers))
        disconnect(c);
    m_workers.clear();
    m_fields->stop();
    // A run in progress goes on in the flight controller; only our time limit stops.
    m_run->stopTimeLimit();
}

// ---- Parameters

CompassCalibrationController::Values CompassCalibrationController::parameterValues() const {
    return m_fields->presentValues();
}

// True only for a parameter that is in the field table and also present on the vehicle.
// updateParameter() relies on this: after a true answer it uses the result of byName() without a
// null check.
bool CompassCalibrationController::isParameterSupported(const QString &name) const {
    const ParamField *field = m_fields->byName(name);
    return field && field->present();
}

void CompassCalibrationController::loadCompassParameters() {
    const Values values = parameterValues();
    // This parameter stands for the whole compass group. Until it has arrived nothing is changed,
    // so the properties keep their earlier values.
    if (!values.contains(QStringLiteral("COMPASS_OFS_X"))) {
        LogUtil::e(QStringLiteral("COMPASS_OFS_X 参数不存在，罗盘功能可能不可用"));
        return;
    }
    try {
        // A value that is not finite stops the load before anything changes.
        for (const ParamField *field : m_fields->fields())
            if (field->present())
                (void)compassWholeNumber(field->value());
        // Reads from the snapshot taken at the top, so the properties set below come from one
        // state of the parameter list.
        const CompassParameterReader r{values};
        for (const ParamFieldSpec &spec : CompassFields::table()) {
            const char *id = spec.id;
            // Declination is one parameter spread over three properties (degrees, minutes and
            // sign), so it is split by hand after the loop.
            if (qstrcmp(id, CompassFields::kDeclination) == 0)
                continue;
            // The id finds the field and also names the property to set; the name used for reading
            // the value comes from the field.
            const ParamField *field = m_fields->field(QString::fromLatin1(id));
            const QString &name = field->name();
            QVariant value;
            switch (spec.type) {
                case ParamField::Switch: value = r.flag(name, spec.initial != 0); break;
                case ParamField::Real: value = r.real(name); break;
                default: value = r.whole(name, int(spec.initial)); break;
            }
            // setProperty() answers false for an undeclared property and adds a dynamic one, so a
            // table row without its property would go unnoticed. The call stays outside the
            // assertion because release builds compile the assertion out, and the property must be
            // set there too.
            [[maybe_unused]] const bool known = setProperty(id, value);
            Q_ASSERT_X(known, id, "a compass field without its property");
        }
        if (r.has(QStringLiteral("COMPASS_DEC"))) {
            // The parameter is in radians. 0.2182 is about 12.502 degrees and becomes 12 degrees
            // 30 minutes. -0.0087266 is -0.5 degrees: truncation leaves 0 degrees, the minutes
            // become 30, and the flag set below carries the minus.
            const double degrees = r.real(QStringLiteral("COMPASS_DEC")) * 180.0 / M_PI;
            const double whole = std::trunc(degrees);
            const int minutes = int(std::round(std::abs(degrees - whole) * 60.0));
            setDeclinationDegrees(compassWholeNumber(whole));
            setDeclinationMinutes(minutes);
            // The sign lives in the degrees, except between -1° and 0°, where only this flag has it.
            setDeclinationNegative(degrees < 0 && (whole != 0 || minutes != 0));
        }
        updateCompassVisibility(values);
        // disableMask() is read back from the property, so this has to follow the loop that sets
        // the properties.
        setSupportedCompassTypes(CompassDriverUtils::updateSupportedCompassTypes(disableMask()));
        setCompass1DiaVisible(r.has(QStringLiteral("COMPASS_DIA_X")));
        setCompass2DiaVisible(r.has(QStringLiteral("COMPASS_DIA2_X")));
        setCompass3DiaVisible(r.has(QStringLiteral("COMPASS_DIA3_X")));
        LogUtil::d(QStringLiteral("罗盘参数加载完成"));
        showRelevantFields();
        checkFirmwareFeatureSupport();
        // Comes last and takes its own snapshot of the values. An exception in any earlier step
        // skips it, and the previous detection result then stays.
        detectCompassDevices();
    } catch (const std::exception &e) {
        // The error goes no further than the log. Properties set before the exception keep their
        // new values.
        LogUtil::e(QStringLiteral("加载罗盘参数失败: ") + QString::fromUtf8(e.what()));
    }
}

// Presence decides, not the value: with COMPASS_EXTERN2 at 0 the second compass is still visible.
// The first compass has no visibility flag, and checkedSettings() passes true for it.
void CompassCalibrationController::updateCompassVisibility(const Values &values) {
    setCompass2Visible(values.contains(QStringLiteral("COMPASS_EXTERN2")));
    setCompass3Visible(values.contains(QStringLiteral("COMPASS_EXTERN3")));
    setPrimaryCompassVisible(values.contains(QStringLiteral("COMPASS_PRIMARY")));
    setCompass1MotVisible(values.contains(QStringLiteral("COMPASS_MOT_X")));
    setCompass2MotVisible(values.contains(QStringLiteral("COMPASS_MOT2_X")));
    setCompass3MotVisible(values.contains(QStringLiteral("COMPASS_MOT3_X")));
}

// Changes nothing on the page; it only logs the flags. It runs after updateCompassVisibility() so
// that the log shows the new visibility.
void CompassCalibrationController::showRelevantFields() {
    const auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    LogUtil::d(QStringLiteral("罗盘启用: ") + b(compass1Enabled()) + QStringLiteral(", ") + b(compass2Enabled()) +
               QStringLiteral(", ") + b(compass3Enabled()) + QStringLiteral("; 外部: ") + b(compass1External()) +
               QStringLiteral(", ") + b(compass2External()) + QStringLiteral(", ") + b(compass3External()) +
               QStringLiteral("; 可见: ") + b(compass2Visible()) + QStringLiteral(", ") + b(compass3Visible()));
}

void CompassCalibrationController::checkFirmwareFeatureSupport() {
    struct Check {
        const char *name;
        void (CompassCalibrationController::*set)(bool);
    };
    // A name added here must also be in CompassFields::table(), because isParameterSupported()
    // answers false for any other.
    static const Check checks[] = {
        {"MAG_ENABLE", &CompassCalibrationController::setMagEnableSupported},
        {"COMPASS_AUTODEC", &CompassCalibrationController::setAutoDeclinationSupported},
        {"COMPASS_DEC", &CompassCalibrationController::setDeclinationSupported},
        {"COMPASS_LEARN", &CompassCalibrationController::setCompassLearnSupported},
        {"COMPASS_PRIMARY", &CompassCalibrationController::setPrimaryCompassSupported},
        {"COMPASS_CAL_FIT", &CompassCalibrationController::setCalFitnessSupported},
    };
    QString summary = QStringLiteral("参数支持检查完成 - ");
    bool first = true;
    for (const Check &c : checks) {
        const QString name = QString::fromLatin1(c.name);
        const bool supported = isParameterSupported(name);
        (this->*c.set)(supported);
        if (!supported)
            LogUtil::w(QStringLiteral("当前固件不支持 ") + name + QStringLiteral(" 参数"));
        summary += (first ? QString() : QStringLiteral(", ")) + name + QStringLiteral(": ") +
                   (supported ? QStringLiteral("true") : QStringLiteral("false"));
        first = false;
    }
    LogUtil::d(summary);
}

// The vehicle and firmware details are only logged; the flag does not depend on them and is set
// without telemetry too.
void CompassCalibrationController::checkFirmwareCapabilities() {
    if (m_telemetry) {
        const TelemetryData &d = m_telemetry->telemetryData();
        LogUtil::d(QStringLiteral("检查固件能力 - 载具类型: ") + d.vehicleType() + QStringLiteral(", 飞控类型: ") +
                   d.autopilotType() + QStringLiteral(", 固件版本: ") + d.firmwareVersion());
    }
    // Every ArduPilot vehicle and version we talk to calibrates its compasses onboard.
    setOnboardCalibrationSupported(true);
    LogUtil::d(QStringLiteral("固件支持板载罗盘校准: true"));
}

// ---- Detection

void CompassCalibrationController::detectCompassDevices() {
    LogUtil::d(QStringLiteral("开始检测罗盘设备"));
    // Starting empty drops compasses that are no longer in the parameters. Details merged in from
    // earlier status texts are lost with the old records.
    m_detected.clear();
    // Sent for the empty list as well as for the filled one below, so the page does not show old
    // records beside an unfinished detection.
    emit detectedCompassesChanged();
    setDetectionComplete(false);
    try {
        const Values values = parameterValues();
        // A slot without a compass adds nothing, so a position in the list is not a slot number:
        // with slots 0 and 2 found, slot 2 is at index 1.
        for (int slot = 0; slot < CompassSlots::kCount; ++slot)
            if (const std::optional<CompassDetectionRecord> found = CompassDetection::detectSlot(slot, values))
                m_detected.append(*found);
        setDetectedCompassCount(int(m_detected.size()));
        LogUtil::d(QStringLiteral("罗盘检测完成，发现 ") + QString::number(m_detected.size()) +
                   QStringLiteral(" 个罗盘"));
        for (const CompassDetectionRecord &r : std::as_const(m_detected))
            LogUtil::d(QStringLiteral("检测到罗盘: ") + r.name + QStringLiteral(" - ") + r.type +
                       QStringLiteral(" (ID: ") + QString::number(r.deviceId) + QLatin1Char(')'));
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("检测罗盘设备失败: ") + QString::fromUtf8(e.what()));
    }
    // Reached after an exception too: the page then gets the slots found so far, and the detection
    // does not stay open.
    emit detectedCompassesChanged();
    setDetectionComplete(true);
}

// Each call builds a new list of copies, so a list handed out earlier does not follow later
// changes to m_detected.
QVariantList CompassCalibrationController::detectedCompassesVariant() const {
    QVariantList list;
    for (const CompassDetectionRecord &r : m_detected)
        list.append(QVariant::fromValue(r));
    return list;
}

void CompassCalibrationController::parseCompassInfoFromStatusText(const QString &text) {
    // Changed in place: readers see it at the list's next change.
    CompassDetection::applyStatusText(m_detected, text);
}

// ---- Writes

void CompassCalibrationController::updateParameter(const QString &name, const QVariant &value) {
    // Used only in the messages about an unsupported parameter; it is empty without a telemetry
    // service.
    const QString autopilot = m_telemetry ? m_telemetry->telemetryData().autopilotType() : QString();
    if (!isParameterSupported(name)) {
        UiUtil::showErrorSnackBar(fill(fill(trKey("page.compass_calibration.parameter_not_supported"), "%param%", name),
                                       "%firmware%", autopilot));
        LogUtil::w(QStringLiteral("参数 ") + name + QStringLiteral(" 在当前固件 ") + autopilot +
                   QStringLiteral(" 中不支持"));
        return;
    }
    double real = 0;
    // Numbers are taken as they are, anything else is parsed as text: " 12.5 " gives 12.5, while
    // an empty text or "12,5" is refused.
    if (CompassUtils::isNumberValue(value)) {
        real = value.toDouble();
    } else {
        bool ok = false;
        real = value.toString().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(real)) {
            // Never write a value the user did not give.
            UiUtil::showErrorSnackBar(trKey("page.compass_calibration.invalid_number"));
            LogUtil::w(QStringLiteral("参数 ") + name + QStringLiteral(" 的值不是数字: ") + value.toString());
            return;
        }
    }
    // Asks first when the value is outside the documented range; a "no" writes nothing and says nothing.
    whenFinished(m_fields->byName(name)->writeAsking(real), this, [name, real](QFuture<void> f) {
        const QString error = futureErrorText(f);
        if (!error.isEmpty()) {
            // The user's "no" comes back as an OutOfRange failure, so it has to be told apart from
            // a write that went wrong.
            if (ParamWriteError::reasonOf(f) == ParamWriteError::OutOfRange)
                return;
            LogUtil::e(QStringLiteral("更新参数失败: ") + error);
            UiUtil::showErrorSnackBar(fill(
                fill(trKey("page.compass_calibration.parameter_update_failed"), "%param%", name), "%error%", error));
            return;
        }
        LogUtil::d(QStringLiteral("更新参数 ") + name + QStringLiteral(" = ") + QString::number(real));
    });
}

// Builds the parameter from the three declination properties and takes no arguments, so callers
// set the properties first. Degrees and minutes are checked separately, before they are combined.
void CompassCalibrationController::updateDeclination() {
    const int d = declinationDegrees();
    // Widened to 64 bits because readWholeNumber() can give the smallest int, whose absolute value
    // does not fit in an int.
    if (std::abs(int64_t(d)) > 180) {
        UiUtil::showErrorSnackBar(trKey("page.compass_calibration.declination_degree_range"));
        return;
    }
    const int m = declinationMinutes();
    if (m < 0 || m > 59) {
        UiUtil::showErrorSnackBar(trKey("page.compass_calibration.declination_minute_range"));
        return;
    }
    // With 0 degrees the number has no sign, so the flag decides; with any other number the flag
    // is ignored.
    const bool negative = d < 0 || (d == 0 && declinationNegative());
    // Minutes count away from zero: -12 degrees 30 minutes is -(12 + 0.5) = -12.5, about -0.2182
    // radians. Simply adding them would give -11.5.
    const double degrees = negative ? -(std::abs(d) + m / 60.0) : d + m / 60.0;
    const double radians = M_PI * degrees / 180.0;
    updateParameter(QStringLiteral("COMPASS_DEC"), radians);
    // Records only the value asked for; updateParameter() reports how the write ended.
    LogUtil::d(QStringLiteral("更新磁偏角: ") + QString::number(degrees) + QStringLiteral("度 (") +
               QString::number(radians) + QStringLiteral("弧度)"));
}

namespace {
// An incomplete text is passed over silently because the user may still be typing, an invalid one
// brings an error message, and a number goes on to the range check.
enum class Typed { incomplete, invalid, number };
// A declination field's text: a whole number with an optional sign, blanks around it ignored.
Typed readWholeNumber(const QString &text, int &value, bool &negative) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+"))
        return Typed::incomplete;
    // "-12" passes, "1.5" and "--3" do not. Since only digits and one sign get through, a failed
    // conversion below is taken to mean too many digits.
    static const QRegularExpression whole(QStringLiteral(R"(^[+-]?\d+$)"));
    if (!whole.match(t).hasMatch())
        return Typed::invalid;
    // Taken from the text because the number cannot show it: "-0" converts to 0, and the minus
    // would be lost.
    negative = t.startsWith(QLatin1Char('-'));
    bool ok = false;
    // Two cases overflow: 5000000000 converts but does not fit in an int, and a text of thirty
    // digits fails to convert. Both become the largest int, or the smallest with a minus.
    const qlonglong v = t.toLongLong(&ok);
    // Beyond any range check anyway: keep the sign, let the range check refuse it.
    if (!ok || v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        value = negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    else
        value = int(v);
    return Typed::number;
}
} // namespace

void CompassCalibrationController::editDeclinationDegrees(const QString &text) {
    int value = 0;
    bool negative = false;
    switch (readWholeNumber(text, value, negative)) {
        // Nothing is changed or written, so the last number entered stays in force.
        case Typed::incomplete: return;
        case Typed::invalid:
            UiUtil::showErrorSnackBar(trKey("page.compass_calibration.declination_whole_number"));
            return;
        case Typed::number: break;
    }
    // Flag and number are both set before updateDeclination(), which reads them from the
    // properties. After "-0", minutes of 30 give -0.5 degrees.
    setDeclinationNegative(negative);
    setDeclinationDegrees(value);
    updateDeclination();
}

// The sign read here is not used, since the degrees decide it. "-5" arrives as -5 and is refused
// by the minute check in updateDeclination().
void CompassCalibrationController::editDeclinationMinutes(const QString &text) {
    int value = 0;
    bool negative = false;
    switch (readWholeNumber(text, value, negative)) {
        case Typed::incomplete: return;
        case Typed::invalid:
            UiUtil::showErrorSnackBar(trKey("page.compass_calibration.declination_whole_number"));
            return;
        case Typed::number: break;
    }
    setDeclinationMinutes(value);
    updateDeclination();
}

// Shows the minus that the number 0 cannot carry, so the text read back matches what was typed.
QString CompassCalibrationController::declinationDegreesText() const {
    if (declinationDegrees() == 0 && declinationNegative())
        return QStringLiteral("-0");
    return QString::number(declinationDegrees());
}

// Compasses are counted from 1 here; a number other than 2 or 3 gets the first compass's colour.
QColor CompassCalibrationController::compassColor(int number) const {
    switch (number) {
        case 2: return greenColor();
        case 3: return orangeColor();
        default: return blueColor();
    }
}

QVariantList CompassCalibrationController::orientationOptions() const {
    return CompassConstants::orientationOptionsVariant();
}

// ---- Configuration check and summaries

CompassChecks::Settings CompassCalibrationController::checkedSettings() const {
    // Collects the current properties for the checks. A property added here also needs its change
    // signal in the summaryChanged list of the constructor, or the page keeps showing an old
    // result.
    CompassChecks::Settings s;
    // Indexes 0 to 2 hold compasses 1 to 3. The values go by position: enabled, visible, then the
    // X, Y and Z offsets.
    s.compasses[0] = {compass1Enabled(), true, compass1OffsetX(), compass1OffsetY(), compass1OffsetZ()};
    s.compasses[1] = {compass2Enabled(), compass2Visible(), compass2OffsetX(), compass2OffsetY(), compass2OffsetZ()};
    s.compasses[2] = {compass3Enabled(), compass3Visible(), compass3OffsetX(), compass3OffsetY(), compass3OffsetZ()};
    s.primaryListed = primaryCompassVisible();
    s.primary = primaryCompass();
    s.compass1External = compass1External();
    s.compass1Orientation = compass1Orientation();
    return s;
}

QStringList CompassCalibrationController::validateCompassConfiguration() const {
    return CompassChecks::configurationIssues(checkedSettings());
}

CompassCalibrationController::CalibrationSummary CompassCalibrationController::getCompassCalibrationSummary() const {
    return CompassChecks::calibrationSummary(checkedSettings());
}

CompassCalibrationController::DetectionSummary CompassCalibrationController::getCompassDetectionSummary() const {
    // The records are passed as they stand now, including details that status texts have merged in
    // since the last change signal.
    return CompassDetection::summarize(m_detected, detectedCompassCount(), detectionComplete());
}

QVariantMap CompassCalibrationController::detectionSummaryVariant() const {
    const DetectionSummary s = getCompassDetectionSummary();
    // Readers find these entries by key text, so a renamed key gives them an empty value and no
    // compile error.
    return {{QStringLiteral("total_detected"), s.totalDetected},
            {QStringLiteral("enabled_count"), s.enabledCount},
            {QStringLiteral("calibrated_count"), s.calibratedCount},
            {QStringLiteral("external_count"), s.externalCount},
            {QStringLiteral("healthy_count"), s.healthyCount},
            {QStringLiteral("detection_complete"), s.detectionComplete}};
}

// ---- The calibration run

void CompassCalibrationController::startCalibration() {
    LogUtil::d(QStringLiteral("开始罗盘校准"));
    // The switch counts only where the vehicle has MAG_ENABLE; without that parameter its value
    // says nothing and must not block the calibration.
    if (magEnableSupported() && !magEnable()) {
        UiUtil::showErrorSnackBar(trKey("page.compass_calibration.mag_disabled"));
        return;
    }
    // One enabled compass is enough to go on; the run asks for the three switches itself through
    // the function given to it at construction.
    if (!compass1Enabled() && !compass2Enabled() && !compass3Enabled()) {
        UiUtil::showErrorSnackBar(trKey("page.compass_calibration.no_compass_enabled"));
        return;
    }
    // The link test is checked for being set before it is called; a missing one counts as not
    // connected.
    if (!m_env.isLinkUp || !m_env.isLinkUp()) {
        UiUtil::showErrorSnackBar(trKey("page.compass_calibration.not_connected"));
        return;
    }
    m_run->start();
}

// The outcome is not returned here: it reaches the page through the run signals forwarded in the
// constructor.
void CompassCalibrationController::acceptCalibration() { m_run->accept(); }

void CompassCalibrationController::cancelCalibration() { m_run->cancel(); }

// The page learns of the cleared list through the list notifier connected in the constructor.
void CompassCalibrationController::clearCalibrationResults() { m_run->clearResults(); }

// The isCalibrating() check is in the onStart() handler and not here, so a direct call reaches the
// run even when none is in progress.
void CompassCalibrationController::updateCalibrationProgress(const QVariantMap &progress) {
    m_run->updateProgress(progress);
}

void CompassCalibrationController::handleCalibrationReport(const QVariantMap &report) { m_run->handleReport(report); }

// Covers only the run's use of a status text; compass details are picked out separately by
// parseCompassInfoFromStatusText().
void CompassCalibrationController::handleStatusMessage(const QString &text) { m_run->handleStatusText(text); }
