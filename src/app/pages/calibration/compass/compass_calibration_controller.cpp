#include "compass_calibration_controller.h"

#include "compass_constants.h"
#include "compass_result_lines_model.h"

#include "pages/calibration/calibration_common.h"
#include "services/connection/connection_service.h"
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

QString fill(QString text, const char *placeholder, const QString &value) {
    return text.replace(QString::fromLatin1(placeholder), value);
}

QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

// The vehicle counts its compasses from 0; the page's cards, bars and lines count from 1.
QString shownNumber(int64_t compassId) { return QString::number(compassId + 1); }

// A parameter value as a whole number: truncated toward zero, kept within int.
int wholeNumber(double v) {
    if (!std::isfinite(v))
        throw std::runtime_error("parameter value is not a finite number");
    const double t = std::trunc(v);
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

// The three read rules of the parameter mirror.
struct Reader {
    const QHash<QString, double> &values;
    bool has(const QString &name) const { return values.contains(name); }
    int whole(const QString &name, int fallback = 0) const {
        const auto it = values.constFind(name);
        return it == values.cend() ? fallback : wholeNumber(*it);
    }
    bool flag(const QString &name, bool fallback = false) const {
        const auto it = values.constFind(name);
        return it == values.cend() ? fallback : wholeNumber(*it) == 1;
    }
    double real(const QString &name) const {
        const double v = values.value(name, 0.0);
        if (!std::isfinite(v))
            throw std::runtime_error("parameter value is not a finite number");
        return v;
    }
};

// Parameter names of slot 0, 1, 2: compass 1 has no number.
QString slotName(const char *base, int slot) {
    return slot == 0 ? QString::fromLatin1(base) : QString::fromLatin1(base) + QString::number(slot + 1);
}
QString externalName(int slot) {
    return slot == 0 ? QStringLiteral("COMPASS_EXTERNAL")
                     : QStringLiteral("COMPASS_EXTERN") + QString::number(slot + 1);
}
QString offsetName(int slot, char axis) {
    const QString suffix = QStringLiteral("_") + QLatin1Char(axis);
    return slot == 0 ? QStringLiteral("COMPASS_OFS") + suffix
                     : QStringLiteral("COMPASS_OFS") + QString::number(slot + 1) + suffix;
}

QString compassName(int slot) {
    switch (slot) {
        case 0: return trKey("page.compass_calibration.compass_1");
        case 1: return trKey("page.compass_calibration.compass_2");
        default: return trKey("page.compass_calibration.compass_3");
    }
}

bool isIntegerType(const QVariant &v) {
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar: return true;
        default: return false;
    }
}
bool isNumberType(const QVariant &v) {
    return isIntegerType(v) || v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float;
}

// Reads a feedback map's keys; a required key that is missing or of another type throws.
int64_t requiredInt(const QVariantMap &map, const char *key) {
    const QVariant v = map.value(QString::fromLatin1(key));
    if (!isIntegerType(v))
        throw std::runtime_error(std::string("missing or non-integer key ") + key);
    return v.toLongLong();
}
double requiredReal(const QVariantMap &map, const char *key) {
    const QVariant v = map.value(QString::fromLatin1(key));
    if (!isNumberType(v))
        throw std::runtime_error(std::string("missing or non-numeric key ") + key);
    return v.toDouble();
}
int64_t optionalInt(const QVariantMap &map, const char *key) {
    const QVariant v = map.value(QString::fromLatin1(key));
    return isIntegerType(v) ? v.toLongLong() : 0;
}

} // namespace

namespace {

// A calibration command through the shared per-link rules; with no telemetry service nothing can
// go out, which counts as the unsupported-link refusal.
QFuture<void> sendCommand(TelemetryService *telemetry, CalibrationCommand command) {
    if (!telemetry)
        return QtFuture::makeExceptionalFuture<void>(
            CalibrationLinkUnsupported(QString(), AppTranslations::tr(QStringLiteral("page.fc_calibration.no_link"))));
    return CalibrationCommon::send(*telemetry, command);
}

// The error of a finished request, empty when it went out; refusedLink tells the unsupported-link
// refusal apart.
QString requestError(QFuture<void> f, bool *refusedLink = nullptr) {
    try {
        f.waitForFinished();
        return {};
    } catch (const std::exception &e) {
        if (refusedLink)
            *refusedLink = CalibrationCommon::isUnsupportedLink(e);
        return CalibrationCommon::errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

QString CompassDetectionRecord::healthOf(bool enabled, int64_t x, int64_t y, int64_t z) {
    if (!enabled)
        return QStringLiteral("disabled");
    if (x == 0 && y == 0 && z == 0)
        return QStringLiteral("not_calibrated");
    const double m = std::sqrt(double(x) * double(x) + double(y) * double(y) + double(z) * double(z));
    if (m > 600)
        return QStringLiteral("poor_calibration");
    if (m >= 5)
        return QStringLiteral("healthy");
    return QStringLiteral("questionable");
}

// ---- Construction and lifecycle

CompassCalibrationController::Environment CompassCalibrationController::defaultEnvironment() {
    Environment env;
    env.telemetry = sv::ServiceRegistry::instance().find<TelemetryService>();
    env.isLinkUp = [] {
        ConnectionService *service = ConnectionService::to();
        return service && service->currentConnection() && service->currentConnection()->isConnected();
    };
    return env;
}

CompassCalibrationController::CompassCalibrationController(QObject *parent)
    : CompassCalibrationController(defaultEnvironment(), parent) {}

CompassCalibrationController::CompassCalibrationController(Environment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment)), m_telemetry(m_env.telemetry) {
    m_resultLines = new CompassResultLinesModel(m_calibrationResults, this);
    connect(m_calibrationResults.notifier(), &sv::ObservableListSignals::changed, this,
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
    for (auto signal :
         {&CompassCalibrationController::isCalibratingChanged, &CompassCalibrationController::showAcceptButtonChanged,
          &CompassCalibrationController::showCancelButtonChanged})
        connect(this, signal, this, &CompassCalibrationController::buttonsChanged);
    connect(this, &CompassCalibrationController::declinationDegreesChanged, this,
            &CompassCalibrationController::declinationDegreesTextChanged);
    connect(this, &CompassCalibrationController::declinationNegativeChanged, this,
            &CompassCalibrationController::declinationDegreesTextChanged);
}

CompassCalibrationController::~CompassCalibrationController() { m_calibrationTimer.cancel(); }

void CompassCalibrationController::onStart() {
    if (m_telemetry) {
        TelemetryData *data = &m_telemetry->telemetryData();
        m_workers << connect(data, &TelemetryData::magCalProgressChanged, this, [this, data] {
            if (isCalibrating())
                updateCalibrationProgress(data->magCalProgress());
        });
        m_workers << connect(data, &TelemetryData::magCalReportChanged, this, [this, data] {
            if (isCalibrating())
                handleCalibrationReport(data->magCalReport());
        });
        m_workers << connect(data, &TelemetryData::statusTextChanged, this, [this, data] {
            const QString text = data->statusText();
            if (isCalibrating())
                handleStatusMessage(text);
            if (text.toLower().contains(QLatin1String("compass")))
                parseCompassInfoFromStatusText(text);
        });
        m_workers << connect(data->parameters().notifier(), &sv::ObservableListSignals::changed, this, [this] {
            LogUtil::d(QStringLiteral("检测到参数变化，更新罗盘参数和检测信息"));
            loadCompassParameters();
        });
    }
    loadCompassParameters();
    checkFirmwareCapabilities();
}

void CompassCalibrationController::onClose() {
    for (const QMetaObject::Connection &c : std::as_const(m_workers))
        disconnect(c);
    m_workers.clear();
    // A run in progress goes on in the flight controller; only our time limit stops.
    m_calibrationTimer.cancel();
}

// ---- Parameters

CompassCalibrationController::Values CompassCalibrationController::parameterValues() const {
    Values values;
    if (!m_telemetry)
        return values;
    for (const Parameter &p : m_telemetry->telemetryData().parameters())
        values.insert(p.name(), p.value());
    return values;
}

bool CompassCalibrationController::isParameterSupported(const QString &name) const {
    return m_telemetry && m_telemetry->telemetryData().parameterIndex(name) >= 0;
}

void CompassCalibrationController::loadCompassParameters() {
    const Values values = parameterValues();
    if (!values.contains(QStringLiteral("COMPASS_OFS_X"))) {
        LogUtil::e(QStringLiteral("COMPASS_OFS_X 参数不存在，罗盘功能可能不可用"));
        return;
    }
    try {
        const Reader r{values};
        setCompass1Enabled(r.flag(QStringLiteral("COMPASS_USE")));
        setCompass2Enabled(r.flag(QStringLiteral("COMPASS_USE2")));
        setCompass3Enabled(r.flag(QStringLiteral("COMPASS_USE3")));
        setCompass1External(r.flag(QStringLiteral("COMPASS_EXTERNAL")));
        setCompass2External(r.flag(QStringLiteral("COMPASS_EXTERN2")));
        setCompass3External(r.flag(QStringLiteral("COMPASS_EXTERN3")));
        setPrimaryCompass(r.whole(QStringLiteral("COMPASS_PRIMARY")));
        setAutoDeclination(r.flag(QStringLiteral("COMPASS_AUTODEC")));
        if (r.has(QStringLiteral("COMPASS_DEC"))) {
            const double degrees = r.real(QStringLiteral("COMPASS_DEC")) * 180.0 / M_PI;
            const double whole = std::trunc(degrees);
            const int minutes = int(std::round(std::abs(degrees - whole) * 60.0));
            setDeclinationDegrees(wholeNumber(whole));
            setDeclinationMinutes(minutes);
            // The sign lives in the degrees, except between -1° and 0°, where only this flag has it.
            setDeclinationNegative(degrees < 0 && (whole != 0 || minutes != 0));
        }
        setCompassLearn(r.flag(QStringLiteral("COMPASS_LEARN")));
        setMagEnable(r.flag(QStringLiteral("MAG_ENABLE"), true));
        setCalFitness(r.whole(QStringLiteral("COMPASS_CAL_FIT"), 16));
        updateCompassVisibility(values);

        setCompass1OffsetX(r.whole(QStringLiteral("COMPASS_OFS_X")));
        setCompass1OffsetY(r.whole(QStringLiteral("COMPASS_OFS_Y")));
        setCompass1OffsetZ(r.whole(QStringLiteral("COMPASS_OFS_Z")));
        setCompass2OffsetX(r.whole(QStringLiteral("COMPASS_OFS2_X")));
        setCompass2OffsetY(r.whole(QStringLiteral("COMPASS_OFS2_Y")));
        setCompass2OffsetZ(r.whole(QStringLiteral("COMPASS_OFS2_Z")));
        setCompass3OffsetX(r.whole(QStringLiteral("COMPASS_OFS3_X")));
        setCompass3OffsetY(r.whole(QStringLiteral("COMPASS_OFS3_Y")));
        setCompass3OffsetZ(r.whole(QStringLiteral("COMPASS_OFS3_Z")));
        setCompass1MotX(r.whole(QStringLiteral("COMPASS_MOT_X")));
        setCompass1MotY(r.whole(QStringLiteral("COMPASS_MOT_Y")));
        setCompass1MotZ(r.whole(QStringLiteral("COMPASS_MOT_Z")));
        setCompass2MotX(r.whole(QStringLiteral("COMPASS_MOT2_X")));
        setCompass2MotY(r.whole(QStringLiteral("COMPASS_MOT2_Y")));
        setCompass2MotZ(r.whole(QStringLiteral("COMPASS_MOT2_Z")));
        setCompass3MotX(r.whole(QStringLiteral("COMPASS_MOT3_X")));
        setCompass3MotY(r.whole(QStringLiteral("COMPASS_MOT3_Y")));
        setCompass3MotZ(r.whole(QStringLiteral("COMPASS_MOT3_Z")));
        setCompass1Orientation(r.whole(QStringLiteral("COMPASS_ORIENT")));
        setCompass2Orientation(r.whole(QStringLiteral("COMPASS_ORIENT2")));
        setCompass3Orientation(r.whole(QStringLiteral("COMPASS_ORIENT3")));
        setCompass1DevId(r.whole(QStringLiteral("COMPASS_DEV_ID")));
        setCompass2DevId(r.whole(QStringLiteral("COMPASS_DEV_ID2")));
        setCompass3DevId(r.whole(QStringLiteral("COMPASS_DEV_ID3")));
        setPriority1Id(r.whole(QStringLiteral("COMPASS_PRIO1_ID")));
        setPriority2Id(r.whole(QStringLiteral("COMPASS_PRIO2_ID")));
        setPriority3Id(r.whole(QStringLiteral("COMPASS_PRIO3_ID")));
        setDisableMask(r.whole(QStringLiteral("COMPASS_DISBLMSK")));
        setSupportedCompassTypes(CompassDriverUtils::updateSupportedCompassTypes(disableMask()));
        setCompass1DiaX(r.real(QStringLiteral("COMPASS_DIA_X")));
        setCompass1DiaY(r.real(QStringLiteral("COMPASS_DIA_Y")));
        setCompass1DiaZ(r.real(QStringLiteral("COMPASS_DIA_Z")));
        setCompass2DiaX(r.real(QStringLiteral("COMPASS_DIA2_X")));
        setCompass2DiaY(r.real(QStringLiteral("COMPASS_DIA2_Y")));
        setCompass2DiaZ(r.real(QStringLiteral("COMPASS_DIA2_Z")));
        setCompass3DiaX(r.real(QStringLiteral("COMPASS_DIA3_X")));
        setCompass3DiaY(r.real(QStringLiteral("COMPASS_DIA3_Y")));
        setCompass3DiaZ(r.real(QStringLiteral("COMPASS_DIA3_Z")));
        setCompass1DiaVisible(r.has(QStringLiteral("COMPASS_DIA_X")));
        setCompass2DiaVisible(r.has(QStringLiteral("COMPASS_DIA2_X")));
        setCompass3DiaVisible(r.has(QStringLiteral("COMPASS_DIA3_X")));

        LogUtil::d(QStringLiteral("罗盘参数加载完成"));
        showRelevantFields();
        checkFirmwareFeatureSupport();
        detectCompassDevices();
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("加载罗盘参数失败: ") + QString::fromUtf8(e.what()));
    }
}

void CompassCalibrationController::updateCompassVisibility(const Values &values) {
    setCompass2Visible(values.contains(QStringLiteral("COMPASS_EXTERN2")));
    setCompass3Visible(values.contains(QStringLiteral("COMPASS_EXTERN3")));
    setPrimaryCompassVisible(values.contains(QStringLiteral("COMPASS_PRIMARY")));
    setCompass1MotVisible(values.contains(QStringLiteral("COMPASS_MOT_X")));
    setCompass2MotVisible(values.contains(QStringLiteral("COMPASS_MOT2_X")));
    setCompass3MotVisible(values.contains(QStringLiteral("COMPASS_MOT3_X")));
}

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
        void (CompassCalibrationController::*set)(const bool &);
    };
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
    m_detected.clear();
    emit detectedCompassesChanged();
    setDetectionComplete(false);
    try {
        const Values values = parameterValues();
        for (int slot = 0; slot < 3; ++slot)
            detectSingleCompass(slot, values);
        setDetectedCompassCount(int(m_detected.size()));
        LogUtil::d(QStringLiteral("罗盘检测完成，发现 ") + QString::number(m_detected.size()) +
                   QStringLiteral(" 个罗盘"));
        for (const CompassDetectionRecord &r : std::as_const(m_detected))
            LogUtil::d(QStringLiteral("检测到罗盘: ") + r.name + QStringLiteral(" - ") + r.type +
                       QStringLiteral(" (ID: ") + QString::number(r.deviceId) + QLatin1Char(')'));
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("检测罗盘设备失败: ") + QString::fromUtf8(e.what()));
    }
    emit detectedCompassesChanged();
    setDetectionComplete(true);
}

void CompassCalibrationController::detectSingleCompass(int slot, const Values &values) {
    const Reader r{values};
    const QString use = slotName("COMPASS_USE", slot);
    const QString dev = slotName("COMPASS_DEV_ID", slot);
    if (!r.has(use) || !r.has(dev))
        return;
    const int deviceId = r.whole(dev);
    if (deviceId == 0)
        return;
    CompassDetectionRecord rec;
    rec.index = slot;
    rec.name = compassName(slot);
    rec.deviceId = deviceId;
    rec.deviceIdHex = QStringLiteral("0x") + QString::number(deviceId, 16).toUpper();
    rec.type = CompassDeviceUtils::parseArduPilotDeviceId(deviceId);
    rec.isEnabled = r.flag(use);
    rec.isExternal = r.flag(externalName(slot));
    rec.orientation = r.whole(slotName("COMPASS_ORIENT", slot));
    rec.orientationName = CompassUtils::getOrientationName(rec.orientation);
    rec.offsetX = r.whole(offsetName(slot, 'X'));
    rec.offsetY = r.whole(offsetName(slot, 'Y'));
    rec.offsetZ = r.whole(offsetName(slot, 'Z'));
    rec.isCalibrated = rec.offsetX != 0 || rec.offsetY != 0 || rec.offsetZ != 0;
    rec.offsetMagnitude =
        std::sqrt(double(rec.offsetX) * double(rec.offsetX) + double(rec.offsetY) * double(rec.offsetY) +
                  double(rec.offsetZ) * double(rec.offsetZ));
    rec.healthStatus = CompassDetectionRecord::healthOf(rec.isEnabled, rec.offsetX, rec.offsetY, rec.offsetZ);
    rec.healthColor = CompassDeviceUtils::getHealthColor(rec.healthStatus);
    m_detected.append(rec);
}

QVariantList CompassCalibrationController::detectedCompassesVariant() const {
    QVariantList list;
    for (const CompassDetectionRecord &r : m_detected)
        list.append(QVariant::fromValue(r));
    return list;
}

void CompassCalibrationController::parseCompassInfoFromStatusText(const QString &text) {
    CompassStatusTextParser::parseCompassInfoFromStatusText(
        text,
        [this](int64_t number, int64_t id, const QString &info) { updateCompassInfoFromStatusText(number, id, info); });
}

void CompassCalibrationController::updateCompassInfoFromStatusText(int64_t compassNumber, int64_t,
                                                                   const QString &info) {
    // The vehicle numbers its compasses from 1 ("Compass #1" is the first), the records from 0.
    for (CompassDetectionRecord &r : m_detected) {
        if (r.index != compassNumber - 1)
            continue;
        r.hasStatusTextInfo = true;
        r.statusTextInfo = info;
        r.confirmedExternal = info.contains(QLatin1String("external"));
        r.statusTextHealthy = info.contains(QLatin1String("healthy"));
        // Changed in place: readers see it at the list's next change.
        return;
    }
}

// ---- Writes

void CompassCalibrationController::updateParameter(const QString &name, const QVariant &value) {
    const QString autopilot = m_telemetry ? m_telemetry->telemetryData().autopilotType() : QString();
    if (!isParameterSupported(name)) {
        UiUtil::showErrorSnackBar(fill(fill(trKey("page.compass_calibration.parameter_not_supported"), "%param%", name),
                                       "%firmware%", autopilot));
        LogUtil::w(QStringLiteral("参数 ") + name + QStringLiteral(" 在当前固件 ") + autopilot +
                   QStringLiteral(" 中不支持"));
        return;
    }
    double real = 0;
    if (isNumberType(value)) {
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
    whenFinished(m_telemetry->setParameter(name, real), this, [name, real](QFuture<void> f) {
        const QString error = futureErrorText(f);
        if (!error.isEmpty()) {
            LogUtil::e(QStringLiteral("更新参数失败: ") + error);
            UiUtil::showErrorSnackBar(fill(
                fill(trKey("page.compass_calibration.parameter_update_failed"), "%param%", name), "%error%", error));
            return;
        }
        LogUtil::d(QStringLiteral("更新参数 ") + name + QStringLiteral(" = ") + QString::number(real));
    });
}

void CompassCalibrationController::updateDeclination() {
    const int d = declinationDegrees();
    if (std::abs(int64_t(d)) > 180) {
        UiUtil::showErrorSnackBar(trKey("page.compass_calibration.declination_degree_range"));
        return;
    }
    const int m = declinationMinutes();
    if (m < 0 || m > 59) {
        UiUtil::showErrorSnackBar(trKey("page.compass_calibration.declination_minute_range"));
        return;
    }
    const bool negative = d < 0 || (d == 0 && declinationNegative());
    const double degrees = negative ? -(std::abs(d) + m / 60.0) : d + m / 60.0;
    const double radians = M_PI * degrees / 180.0;
    updateParameter(QStringLiteral("COMPASS_DEC"), radians);
    LogUtil::d(QStringLiteral("更新磁偏角: ") + QString::number(degrees) + QStringLiteral("度 (") +
               QString::number(radians) + QStringLiteral("弧度)"));
}

namespace {
enum class Typed { incomplete, invalid, number };
// A declination field's text: a whole number with an optional sign, blanks around it ignored.
Typed readWholeNumber(const QString &text, int &value, bool &negative) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+"))
        return Typed::incomplete;
    static const QRegularExpression whole(QStringLiteral(R"(^[+-]?\d+$)"));
    if (!whole.match(t).hasMatch())
        return Typed::invalid;
    negative = t.startsWith(QLatin1Char('-'));
    bool ok = false;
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
        case Typed::incomplete: return;
        case Typed::invalid:
            UiUtil::showErrorSnackBar(trKey("page.compass_calibration.declination_whole_number"));
            return;
        case Typed::number: break;
    }
    setDeclinationNegative(negative);
    setDeclinationDegrees(value);
    updateDeclination();
}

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

QString CompassCalibrationController::declinationDegreesText() const {
    if (declinationDegrees() == 0 && declinationNegative())
        return QStringLiteral("-0");
    return QString::number(declinationDegrees());
}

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

QStringList CompassCalibrationController::validateCompassConfiguration() const {
    QStringList issues;
    if (!compass1Enabled() && !compass2Enabled() && !compass3Enabled())
        issues << trKey("page.compass_calibration.validation.no_compass_enabled");
    if (primaryCompassVisible()) {
        const int p = primaryCompass();
        if ((p == 0 && !compass1Enabled()) || (p == 1 && !(compass2Enabled() && compass2Visible())) ||
            (p == 2 && !(compass3Enabled() && compass3Visible())))
            issues << trKey("page.compass_calibration.validation.primary_compass_disabled");
    }
    if (compass1Enabled() && compass1OffsetX() == 0 && compass1OffsetY() == 0 && compass1OffsetZ() == 0)
        issues << trKey("page.compass_calibration.validation.compass1_unhealthy");
    if (compass2Enabled() && compass2Visible() && compass2OffsetX() == 0 && compass2OffsetY() == 0 &&
        compass2OffsetZ() == 0)
        issues << trKey("page.compass_calibration.validation.compass2_unhealthy");
    if (compass3Enabled() && compass3Visible() && compass3OffsetX() == 0 && compass3OffsetY() == 0 &&
        compass3OffsetZ() == 0)
        issues << trKey("page.compass_calibration.validation.compass3_unhealthy");
    if (compass1External() && compass1Orientation() == 0)
        LogUtil::w(QStringLiteral("外部罗盘1使用ROTATION_NONE，请确认安装方向正确"));
    return issues;
}

int CompassCalibrationController::enabledCompassCount() const {
    return int(compass1Enabled()) + int(compass2Enabled() && compass2Visible()) +
           int(compass3Enabled() && compass3Visible());
}

int CompassCalibrationController::healthyCompassCount() const {
    const bool c1 = compass1OffsetX() != 0 || compass1OffsetY() != 0 || compass1OffsetZ() != 0;
    const bool c2 = compass2OffsetX() != 0 || compass2OffsetY() != 0 || compass2OffsetZ() != 0;
    const bool c3 = compass3OffsetX() != 0 || compass3OffsetY() != 0 || compass3OffsetZ() != 0;
    return int(compass1Enabled() && c1) + int(compass2Enabled() && compass2Visible() && c2) +
           int(compass3Enabled() && compass3Visible() && c3);
}

CompassCalibrationController::CalibrationSummary CompassCalibrationController::getCompassCalibrationSummary() const {
    CalibrationSummary s;
    s.compass1Healthy = compass1OffsetX() != 0 || compass1OffsetY() != 0 || compass1OffsetZ() != 0;
    s.compass2Healthy =
        !compass2Visible() || compass2OffsetX() != 0 || compass2OffsetY() != 0 || compass2OffsetZ() != 0;
    s.compass3Healthy =
        !compass3Visible() || compass3OffsetX() != 0 || compass3OffsetY() != 0 || compass3OffsetZ() != 0;
    s.totalCompasses = enabledCompassCount();
    s.healthyCompasses = healthyCompassCount();
    return s;
}

CompassCalibrationController::DetectionSummary CompassCalibrationController::getCompassDetectionSummary() const {
    DetectionSummary s;
    s.totalDetected = detectedCompassCount();
    for (const CompassDetectionRecord &r : m_detected) {
        s.enabledCount += r.isEnabled;
        s.calibratedCount += r.isCalibrated;
        s.externalCount += r.isExternal;
        s.healthyCount += r.healthStatus == QLatin1String("healthy");
    }
    s.detectionComplete = detectionComplete();
    return s;
}

QVariantMap CompassCalibrationController::detectionSummaryVariant() const {
    const DetectionSummary s = getCompassDetectionSummary();
    return {{QStringLiteral("total_detected"), s.totalDetected},
            {QStringLiteral("enabled_count"), s.enabledCount},
            {QStringLiteral("calibrated_count"), s.calibratedCount},
            {QStringLiteral("external_count"), s.externalCount},
            {QStringLiteral("healthy_count"), s.healthyCount},
            {QStringLiteral("detection_complete"), s.detectionComplete}};
}

// ---- The calibration run

void CompassCalibrationController::setCalStatus(CompassCalStatus status) {
    if (m_calStatus == status)
        return;
    m_calStatus = status;
    emit calStatusChanged();
}

void CompassCalibrationController::appendResult(const QString &line) { m_calibrationResults.append(line); }

void CompassCalibrationController::clearCalibrationResults() { m_calibrationResults.clear(); }

void CompassCalibrationController::startCalibration() {
    LogUtil::d(QStringLiteral("开始罗盘校准"));
    if (magEnableSupported() && !magEnable()) {
        UiUtil::showErrorSnackBar(trKey("page.compass_calibration.mag_disabled"));
        return;
    }
    if (!compass1Enabled() && !compass2Enabled() && !compass3Enabled()) {
        UiUtil::showErrorSnackBar(trKey("page.compass_calibration.no_compass_enabled"));
        return;
    }
    if (!m_env.isLinkUp || !m_env.isLinkUp()) {
        UiUtil::showErrorSnackBar(trKey("page.compass_calibration.not_connected"));
        return;
    }
    const int run = ++m_runGeneration;
    setIsCalibrating(true);
    setCalStatus(CompassCalStatus::waitingToStart);
    setCalibrationProgress(0.0);
    setStatusMessage(trKey("page.compass_calibration.status.starting"));
    setCalibrationCompleted(false);
    setShowAcceptButton(false);
    setShowCancelButton(true);
    m_calibrationResults.clear();
    setCompass1Progress(0);
    setCompass2Progress(0);
    setCompass3Progress(0);

    whenFinished(sendCommand(m_telemetry, CalibrationCommand::compassStart), this, [this, run](QFuture<void> f) {
        if (run != m_runGeneration || !isCalibrating())
            return; // cancelled or replaced while the request was on its way
        bool refusedLink = false;
        const QString error = requestError(f, &refusedLink);
        if (!error.isEmpty()) {
            LogUtil::e(QStringLiteral("发送校准命令失败: ") + error);
            // A link that cannot carry the calibration would otherwise leave the run waiting for
            // feedback that never comes: say why and end it.
            if (refusedLink)
                UiUtil::showErrorSnackBar(error);
            cancelCalibration();
            return;
        }
        setCalStatus(CompassCalStatus::runningStepOne);
        setStatusMessage(trKey("page.compass_calibration.status.step_one"));
        LogUtil::d(QStringLiteral("已发送罗盘校准命令"));
        m_calibrationTimer.cancel();
        m_calibrationTimer = sv::Scheduler::current().singleShot(kCalibrationLimitMs, this, [this] {
            LogUtil::w(QStringLiteral("罗盘校准总时间超时：15分钟"));
            cancelCalibration();
            setStatusMessage(trKey("page.compass_calibration.status.total_timeout"));
        });
    });
}

void CompassCalibrationController::updateCompassProgress(int64_t compassId, int percent) {
    switch (compassId) {
        case 0: setCompass1Progress(percent); break;
        case 1: setCompass2Progress(percent); break;
        case 2: setCompass3Progress(percent); break;
        default: break;
    }
}

void CompassCalibrationController::updateCalibrationProgress(const QVariantMap &progress) {
    try {
        const int64_t id = requiredInt(progress, "compass_id");
        const int64_t percent = requiredInt(progress, "completion_pct");
        const int64_t status = optionalInt(progress, "cal_status");
        const int64_t attempt = optionalInt(progress, "attempt");
        const int64_t calMask = optionalInt(progress, "cal_mask");
        const QVariant maskValue = progress.value(QStringLiteral("completion_mask"));
        const QVariantList mask = maskValue.toList();
        const bool hasMask = maskValue.isValid() && !mask.isEmpty();
        const QVariant dx = progress.value(QStringLiteral("direction_x"));
        const QVariant dy = progress.value(QStringLiteral("direction_y"));
        const QVariant dz = progress.value(QStringLiteral("direction_z"));
        const bool hasDirection = isNumberType(dx) && isNumberType(dy) && isNumberType(dz);
        const double direction[3] = {dx.toDouble(), dy.toDouble(), dz.toDouble()};

        LogUtil::d(QStringLiteral("罗盘 ") + QString::number(id) + QStringLiteral(" 校准进度: ") +
                   QString::number(percent) + QLatin1Char('%'));
        updateCompassProgress(id, int(std::clamp<int64_t>(percent, 0, 255)));
        addCalibrationProgressInfo(attempt, calMask, status, id, hasMask ? &mask : nullptr, percent,
                                   hasDirection ? direction : nullptr);
        updateTotalProgress();
        updateCalibrationStatusMessage(percent);
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("更新校准进度失败: ") + QString::fromUtf8(e.what()));
    }
}

void CompassCalibrationController::addCalibrationProgressInfo(int64_t attempt, int64_t calMask, int64_t calStatus,
                                                              int64_t compassId, const QVariantList *completionMask,
                                                              int64_t completionPct, const double *direction) {
    const QString id = shownNumber(compassId);
    appendResult(fill(fill(fill(trKey("page.compass_calibration.progress_info"), "%id%", id), "%progress%",
                           QString::number(completionPct)),
                      "%attempt%", QString::number(attempt)));
    const QString statusText = CompassUtils::getCalibrationStatusText(calStatus);
    if (!statusText.isEmpty())
        appendResult(fill(fill(trKey("page.compass_calibration.status_info"), "%id%", id), "%status%", statusText));
    if (completionMask)
        addSamplingAnalysis(compassId, *completionMask);
    if (direction)
        addDirectionGuidance(compassId, direction[0], direction[1], direction[2]);
    if (calMask > 0)
        appendResult(fill(fill(trKey("page.compass_calibration.cal_mask_info"), "%id%", id), "%mask%",
                          QStringLiteral("%1").arg(QString::number(calMask, 2), 8, QLatin1Char('0'))));
}

void CompassCalibrationController::addSamplingAnalysis(int64_t compassId, const QVariantList &mask) {
    appendResult(fill(trKey("page.compass_calibration.sampling_status"), "%id%", shownNumber(compassId)));
    const QString names[6] = {
        trKey("page.compass_calibration.direction.front"), trKey("page.compass_calibration.direction.back"),
        trKey("page.compass_calibration.direction.right"), trKey("page.compass_calibration.direction.left"),
        trKey("page.compass_calibration.direction.up"),    trKey("page.compass_calibration.direction.down"),
    };
    QStringList sampled, pending;
    for (int i = 0; i < mask.size() && i < 6; ++i) {
        const qlonglong value = mask.at(i).toLongLong();
        const bool done = value > 0;
        appendResult(QStringLiteral("  ") + fill(fill(trKey("page.compass_calibration.direction_status"), "%direction%",
                                                      (done ? QStringLiteral("✓") : QStringLiteral("○")) + names[i]),
                                                 "%value%", QString::number(value)));
        (done ? sampled : pending) << names[i];
    }
    if (!sampled.isEmpty())
        appendResult(fill(trKey("page.compass_calibration.completed_directions"), "%directions%",
                          sampled.join(trKey("page.compass_calibration.list_separator"))));
    if (!pending.isEmpty())
        appendResult(fill(trKey("page.compass_calibration.pending_directions"), "%directions%",
                          pending.join(trKey("page.compass_calibration.list_separator"))));
}

void CompassCalibrationController::addDirectionGuidance(int64_t compassId, double x, double y, double z) {
    const double r = std::sqrt(x * x + y * y + z * z);
    if (!(r > 0.1))
        return;
    appendResult(
        fill(fill(fill(fill(trKey("page.compass_calibration.direction_vector"), "%id%", shownNumber(compassId)), "%x%",
                       fixed(x, 2)),
                  "%y%", fixed(y, 2)),
             "%z%", fixed(z, 2)));
    const double pitch = std::asin(-z / r) * 180.0 / M_PI;
    const double yaw = std::atan2(y, x) * 180.0 / M_PI;
    appendResult(fill(fill(trKey("page.compass_calibration.suggested_angles"), "%pitch%", fixed(pitch, 1)), "%yaw%",
                      fixed(yaw, 1)));
    const QString hint = CompassUtils::generateMovementSuggestion(x, y, z);
    if (!hint.isEmpty())
        appendResult(hint);
}

void CompassCalibrationController::updateTotalProgress() {
    const bool enabled[3] = {compass1Enabled(), compass2Enabled(), compass3Enabled()};
    const int progress[3] = {compass1Progress(), compass2Progress(), compass3Progress()};
    double sum = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        if (enabled[i]) {
            sum += progress[i];
            ++count;
        }
    }
    setCalibrationProgress(count == 0 ? 0.0 : sum / count);
}

void CompassCalibrationController::updateCalibrationStatusMessage(int64_t completionPct) {
    if (completionPct < 100) {
        // The vehicle's per-compass figures already cover both steps: the overall figure is their
        // mean, so it always sits among the bars below it.
        setStatusMessage(
            fill(trKey("page.compass_calibration.status.progress"), "%progress%", fixed(calibrationProgress(), 1)));
        return;
    }
    if (m_calStatus == CompassCalStatus::runningStepOne) {
        setCalStatus(CompassCalStatus::runningStepTwo);
        setStatusMessage(trKey("page.compass_calibration.status.step_two"));
    }
}

void CompassCalibrationController::setCompassProgressComplete(int64_t compassId) {
    updateCompassProgress(compassId, 100);
}

bool CompassCalibrationController::allEnabledCompassesCompleted() const {
    return (!compass1Enabled() || compass1Progress() > 99) && (!compass2Enabled() || compass2Progress() > 99) &&
           (!compass3Enabled() || compass3Progress() > 99);
}

void CompassCalibrationController::handleCalibrationReport(const QVariantMap &report) {
    try {
        const int64_t id = requiredInt(report, "compass_id");
        const double x = requiredReal(report, "ofs_x");
        const double y = requiredReal(report, "ofs_y");
        const double z = requiredReal(report, "ofs_z");
        const double fitness = requiredReal(report, "fitness");
        const int64_t status = requiredInt(report, "cal_status");
        const int64_t autosaved = requiredInt(report, "autosaved");
        LogUtil::d(QStringLiteral("罗盘 %1 校准报告: 偏移(%2, %3, %4), 适合度: %5, 状态: %6, 自动保存: %7")
                       .arg(id)
                       .arg(x)
                       .arg(y)
                       .arg(z)
                       .arg(fitness)
                       .arg(status)
                       .arg(autosaved));
        const QString statusText = CompassUtils::getCalibrationStatusText(status);
        QString line = trKey("page.compass_calibration.result_format");
        line = fill(line, "%id%", shownNumber(id));
        line = fill(line, "%x%", fixed(x, 1));
        line = fill(line, "%y%", fixed(y, 1));
        line = fill(line, "%z%", fixed(z, 1));
        line = fill(line, "%fitness%", fixed(fitness, 2));
        appendResult(fill(line, "%status%", statusText));

        if (status >= 5) {
            LogUtil::e(QStringLiteral("罗盘 ") + QString::number(id) + QStringLiteral(" 校准失败: ") + statusText +
                       QStringLiteral(" (状态码: ") + QString::number(status) + QLatin1Char(')'));
            const QString advice = CompassUtils::getCalibrationSuggestion(status);
            if (!advice.isEmpty())
                appendResult(advice);
            if (status == 5)
                scheduleFailedReportCancel();
            return;
        }
        if (status == 4 && autosaved == 1) {
            LogUtil::d(QStringLiteral("罗盘 ") + QString::number(id) + QStringLiteral(" 校准完成并自动保存"));
            setCompassProgressComplete(id);
            if (allEnabledCompassesCompleted()) {
                setShowAcceptButton(true);
                setStatusMessage(trKey("page.compass_calibration.status.ready_to_accept"));
                LogUtil::d(QStringLiteral("所有罗盘校准完成，等待用户确认"));
            }
        }
    } catch (const std::exception &e) {
        const QString error = QString::fromUtf8(e.what());
        LogUtil::e(QStringLiteral("处理校准报告失败: ") + error);
        appendResult(fill(trKey("page.compass_calibration.error.report_processing_failed"), "%error%", error));
    }
}

void CompassCalibrationController::scheduleFailedReportCancel() {
    // The cancel belongs to this run: a run started within the 2 s is left alone. It outlives the
    // page (the flight controller still has a failed run to end), so it runs on the telemetry
    // service and sends the cancel itself when the page has gone.
    const int run = m_runGeneration;
    QPointer<CompassCalibrationController> self(this);
    TelemetryService *telemetry = m_telemetry;
    QObject *context = telemetry ? static_cast<QObject *>(telemetry) : this;
    sv::Scheduler::current().singleShot(kFailedReportCancelMs, context, [self, run, telemetry] {
        if (self) {
            if (self->m_runGeneration == run)
                self->cancelCalibration();
            return;
        }
        LogUtil::d(QStringLiteral("取消罗盘校准"));
        (void)sendCommand(telemetry, CalibrationCommand::compassCancel);
    });
}

void CompassCalibrationController::handleStatusMessage(const QString &text) {
    LogUtil::d(QStringLiteral("收到罗盘校准状态消息: ") + text);
    if (text.contains(QLatin1String("Compass calibration complete"))) {
        setShowAcceptButton(true);
        setStatusMessage(trKey("page.compass_calibration.status.ready_to_accept"));
    } else if (text.contains(QLatin1String("Compass calibration failed"))) {
        cancelCalibration();
    }
}

void CompassCalibrationController::acceptCalibration() {
    LogUtil::d(QStringLiteral("接受罗盘校准结果"));
    const int run = m_runGeneration;
    whenFinished(sendCommand(m_telemetry, CalibrationCommand::compassAccept), this, [this, run](QFuture<void> f) {
        bool refusedLink = false;
        const QString error = requestError(f, &refusedLink);
        if (!error.isEmpty()) {
            LogUtil::e(QStringLiteral("发送接受校准命令失败: ") + error);
            if (refusedLink)
                UiUtil::showErrorSnackBar(error);
            return;
        }
        // A run cancelled while the accept was on its way stays cancelled.
        if (run != m_runGeneration || !isCalibrating())
            return;
        (void)completeCalibration();
    });
}

QFuture<CalibrationCommon::RestartOutcome> CompassCalibrationController::completeCalibration() {
    LogUtil::d(QStringLiteral("罗盘校准完成"));
    setIsCalibrating(false);
    setCalStatus(CompassCalStatus::success);
    setStatusMessage(trKey("page.compass_calibration.status.completed"));
    setCalibrationCompleted(true);
    setShowCancelButton(false);
    setShowAcceptButton(false);
    m_calibrationTimer.cancel();
    if (!m_telemetry)
        return QtFuture::makeReadyFuture(CalibrationCommon::RestartOutcome::later);
    return CalibrationCommon::promptRestart(*m_telemetry, this);
}

void CompassCalibrationController::cancelCalibration() {
    LogUtil::d(QStringLiteral("取消罗盘校准"));
    whenFinished(sendCommand(m_telemetry, CalibrationCommand::compassCancel), this, [](QFuture<void> f) {
        const QString error = requestError(f);
        if (!error.isEmpty())
            LogUtil::e(QStringLiteral("发送取消校准命令失败: ") + error);
    });
    setIsCalibrating(false);
    setCalStatus(CompassCalStatus::failed);
    setStatusMessage(trKey("page.compass_calibration.status.cancelled"));
    setShowCancelButton(false);
    setShowAcceptButton(false);
    m_calibrationTimer.cancel();
    setCompass1Progress(0);
    setCompass2Progress(0);
    setCompass3Progress(0);
    setCalibrationProgress(0.0);
    m_calibrationResults.clear();
}
