/*
 * Turns the numbers ArduPilot uses for compasses into words, colours and name lists for the
 * screen. A device id is first split into its bit fields, and the bus and sensor fields are then
 * looked up in fixed tables whose position is the code itself. Status texts go the other way: a
 * regular expression pulls the compass number, id and info out and hands them to a callback.
 * Screen texts mostly come from translation keys, while chip and bus names stay untranslated. No
 * state is kept between calls apart from constant tables and the compiled expression.
 */
#include "compass_utils.h"

#include "compass_constants.h"

#include "translations/app_translations.h"
#include "utils/log_util.h"

#include <QRegularExpression>

#include <cmath>

namespace {

QString trKey(const char *key) { return AppTranslations::tr(QString::fromLatin1(key)); }

QString hexUpper(int64_t v) { return QString::number(v, 16).toUpper(); }

const char *busTypeName(int64_t busType) {
    switch (busType) {
        case 1: return "I2C";
        case 2: return "SPI";
        case 3: return "DRONECAN";
        case 4: return "SITL";
        case 5: return "MSP";
        case 6: return "SERIAL";
        default: return nullptr;
    }
}

// The position in the table is the device type code, so entries must keep their places and a new
// type goes at the end or into its own gap. Codes 0 and 3 have no name and give null, like codes
// past the end; 13 gives QMC5883L.
const char *devTypeName(int64_t devType) {
    static const char *const names[] = {
        nullptr,   "HMC5883_OLD", "LSM303D",  nullptr,   "AK8963",   "BMM150",  "LSM9DS1", "HMC5883", "LIS3MDL",
        "AK09916", "IST8310",     "ICM20948", "MMC3416", "QMC5883L", "MAG3110", "SITL",    "IST8308", "RM3100_OLD",
        "RM3100",  "MMC5883",     "AK09918",  "AK09915", "QMC5883P", "BMM350",  "IIS2MDC",
    };
    if (devType < 0 || devType >= int64_t(std::size(names)))
        return nullptr;
    return names[devType];
}

// COMPASS_DISBLMSK bit number to driver name; bits 10 and 13 have none.
const char *driverName(int bit) {
    // These positions are bits of the disable mask, not device type codes, so the two tables
    // cannot be swapped: AK09916 is bit 6 here but device type 9 above.
    static const char *const names[] = {
        "HMC5883",  "LSM303D", "AK8963",       "BMM150",   "LSM9DS1",  "LIS3MDL", "AK09916", "IST8310",
        "ICM20948", "MMC3416", nullptr,        "DroneCAN", "QMC5883",  nullptr,   "MAG3110", "IST8308",
        "RM3100",   "MSP",     "ExternalAHRS", "MMC5XX3",  "QMC5883P", "BMM350",  "IIS2MDC",
    };
    if (bit < 0 || bit >= int(std::size(names)))
        return nullptr;
    return names[bit];
}

} // namespace

QString toString(CompassCalStatus status) {
    switch (status) {
        case CompassCalStatus::notStarted: return QStringLiteral("CompassCalStatus.notStarted");
        case CompassCalStatus::waitingToStart: return QStringLiteral("CompassCalStatus.waitingToStart");
        case CompassCalStatus::runningStepOne: return QStringLiteral("CompassCalStatus.runningStepOne");
        case CompassCalStatus::runningStepTwo: return QStringLiteral("CompassCalStatus.runningStepTwo");
        case CompassCalStatus::success: return QStringLiteral("CompassCalStatus.success");
        case CompassCalStatus::failed: return QStringLiteral("CompassCalStatus.failed");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; the
    // result is then a null string.
    return {};
}

// ---- Device ids

CompassDeviceUtils::DeviceId CompassDeviceUtils::split(int64_t id) {
    // Example: 0xD0D09 splits into bus type 1, bus 1, address 0xD and device type 0xD, which reads
    // as a QMC5883L on I2C bus 1. The top field is not masked, so a negative id gives a negative
    // device type, which the name lookup answers with its unknown text.
    return {id & 7, (id >> 3) & 0x1F, (id >> 8) & 0xFF, id >> 16};
}

QString CompassDeviceUtils::getBusTypeString(int64_t busType) {
    if (const char *name = busTypeName(busType))
        return QString::fromLatin1(name);
    return QStringLiteral("Unknown(") + QString::number(busType) + QLatin1Char(')');
}

QString CompassDeviceUtils::getCompassTypeFromDevType(int64_t devType) {
    if (const char *name = devTypeName(devType))
        return QString::fromLatin1(name);
    return QStringLiteral("Unknown(0x") + hexUpper(devType) + QLatin1Char(')');
}

QString CompassDeviceUtils::parseArduPilotDeviceId(int64_t id) {
    const DeviceId d = split(id);
    const QString name = getCompassTypeFromDevType(d.devType);
    const QString bus = getBusTypeString(d.busType);
    // The log line carries the raw fields next to the names, so an id with an unknown code can
    // still be worked out from the log.
    LogUtil::d(QStringLiteral("解析设备ID 0x") + hexUpper(id) + QStringLiteral(": 设备类型=") + name +
               QStringLiteral("(0x") + QString::number(d.devType, 16) + QStringLiteral("), 总线=") + bus +
               QLatin1Char('(') + QString::number(d.bus) + QStringLiteral("), 地址=") + QString::number(d.address));
    return name;
}

QString CompassDeviceUtils::getDetailedDeviceInfo(int64_t id) {
    // Id 0 has to be caught first; otherwise it would split into zeros and read as an unknown
    // sensor on an unknown bus.
    if (id == 0)
        return trKey("page.compass_calibration.device_id.not_detected");
    const DeviceId d = split(id);
    QString text = getCompassTypeFromDevType(d.devType) + QStringLiteral(" via ") + getBusTypeString(d.busType);
    // Only I2C (1) and SPI (2) show the bus number and address; for the other bus types the line
    // ends after the bus name.
    if (d.busType == 1 || d.busType == 2)
        text += QLatin1Char('-') + QString::number(d.bus) + QStringLiteral(" (Addr: 0x") + hexUpper(d.address) +
                QLatin1Char(')');
    return text;
}

QString CompassDeviceUtils::getPriorityIdDescription(int64_t priorityId) {
    if (priorityId == 0)
        return trKey("page.compass_calibration.priority_id.auto");
    return QStringLiteral("0x") + hexUpper(priorityId);
}

QColor CompassDeviceUtils::getHealthColor(const QString &healthStatus) {
    // The words compared here are those CompassDetectionRecord::healthOf is declared to return, so
    // a renamed word would silently turn grey.
    if (healthStatus == QLatin1String("healthy"))
        return QColor::fromRgba(0xFF4CAF50); // green
    if (healthStatus == QLatin1String("not_calibrated"))
        return QColor::fromRgba(0xFFFF9800); // orange
    if (healthStatus == QLatin1String("poor_calibration"))
        return QColor::fromRgba(0xFFF44336); // red
    if (healthStatus == QLatin1String("questionable"))
        return QColor::fromRgba(0xFFFFEB3B); // yellow
    return QColor::fromRgba(0xFF9E9E9E);     // grey: disabled and anything unknown
}

// ---- Drivers

QStringList CompassDriverUtils::updateSupportedCompassTypes(int64_t disableMask) {
    QStringList names;
    // A set bit means the driver is switched off. Mask 5 has bits 0 and 2 set, so HMC5883 and
    // AK8963 drop out and the rest stay. Bits without a driver name are skipped whatever their
    // value, and mask 0 lists every named driver.
    for (int bit = 0; bit < 32; ++bit) {
        const char *name = driverName(bit);
        if (name && !(disableMask & (int64_t(1) << bit)))
            names << QString::fromLatin1(name);
    }
    LogUtil::d(QStringLiteral("支持的罗盘类型: ") + names.join(QStringLiteral(", ")));
    return names;
}

// ---- Status texts

void CompassStatusTextParser::parseCompassInfoFromStatusText(const QString &text, const Callback &onInfo) {
    // \z rather than $: the info may run only to the very end of the text, not before a final
    // line break.
    static const QRegularExpression re(QStringLiteral(R"(Compass #(\d+): id (\d+), (.*?)(?:,|\z))"));
    // The match may start anywhere in the text, and the info stops at the first comma: "Compass
    // #1: id 97539, external, ok" yields 1, 97539 and "external". The comma after the id is
    // required, so a text that ends with the id does not match.
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return;
    // The pattern accepts digits of any length, so the conversion can still overflow; the flags
    // tell that case apart from a genuine 0.
    bool numberOk = false, idOk = false;
    const qlonglong number = m.captured(1).toLongLong(&numberOk);
    const qlonglong id = m.captured(2).toLongLong(&idOk);
    if (!numberOk || !idOk)
        return;
    const QString info = m.captured(3);
    LogUtil::d(QStringLiteral("从状态文本解析罗盘信息: 罗盘") + QString::number(number) + QStringLiteral(", ID=") +
               QString::number(id) + QStringLiteral(", 信息=") + info);
    // An empty std::function would throw when called, so without a callback the text is only
    // logged.
    if (onInfo)
        onInfo(number, id, info);
}

// ---- Texts

QString CompassUtils::getOffsetStatusText(int64_t x, int64_t y, int64_t z) {
    // One non-zero axis is enough to count as calibrated; 0, 0, 0 is taken as never calibrated.
    if (x != 0 || y != 0 || z != 0)
        return trKey("page.compass_calibration.status.calibrated");
    return trKey("page.compass_calibration.status.not_calibrated");
}

QString CompassUtils::getOrientationName(int64_t orientation) {
    const auto &options = CompassConstants::orientationOptions();
    // The orientation is used directly as an index, so the options must be listed by value from 0
    // without gaps. The range check comes before the cast, since a negative value would become a
    // huge index.
    if (orientation >= 0 && orientation < int64_t(options.size()))
        return options[size_t(orientation)].label;
    return QStringLiteral("Unknown (") + QString::number(orientation) + QLatin1Char(')');
}

QString CompassUtils::getCalibrationStatusText(int64_t status) {
    // Codes 0 to 5 line up with the order of CompassCalStatus; 6 and 7 name particular causes and
    // have no enumerator there.
    switch (status) {
        case 0: return trKey("page.compass_calibration.status.not_started");
        case 1: return trKey("page.compass_calibration.status.waiting_to_start");
        case 2: return trKey("page.compass_calibration.status.running_step_one");
        case 3: return trKey("page.compass_calibration.status.running_step_two");
        case 4: return trKey("page.compass_calibration.status.success");
        case 5: return trKey("page.compass_calibration.status.failed");
        case 6: return trKey("page.compass_calibration.status.bad_orientation");
        case 7: return trKey("page.compass_calibration.status.bad_radius");
        default:
            return trKey("page.compass_calibration.status.unknown_status")
                .replace(QStringLiteral("%status%"), QString::number(status));
    }
}

QString CompassUtils::getCalibrationSuggestion(int64_t status) {
    // Only the failure codes 5, 6 and 7 have advice; any other code gives an empty string, so
    // callers can test for that.
    switch (status) {
        case 5: return trKey("page.compass_calibration.suggestion.general_failure");
        case 6: return trKey("page.compass_calibration.suggestion.bad_orientation");
        case 7: return trKey("page.compass_calibration.suggestion.bad_radius");
        default: return {};
    }
}

QString CompassUtils::generateMovementSuggestion(double x, double y, double z) {
    QStringList words;
    // Each axis adds at most one word, and the limit itself adds none. For 0.5, -0.4 and 0.1 the
    // words are forward and left. NaN fails the comparison and adds nothing.
    if (std::abs(x) > 0.3)
        words << (x > 0 ? trKey("page.compass_calibration.move.forward")
                        : trKey("page.compass_calibration.move.backward"));
    if (std::abs(y) > 0.3)
        words << (y > 0 ? trKey("page.compass_calibration.move.right") : trKey("page.compass_calibration.move.left"));
    if (std::abs(z) > 0.3)
        words << (z > 0 ? trKey("page.compass_calibration.move.up") : trKey("page.compass_calibration.move.down"));
    if (words.isEmpty())
        return {};
    return trKey("page.compass_calibration.movement_suggestion")
        .replace(QStringLiteral("%directions%"), words.join(trKey("page.compass_calibration.list_separator")));
}

bool CompassUtils::isIntegerValue(const QVariant &v) {
    // The stored type decides, not whether the value could be converted, so a bool or the string
    // "5" is not an integer here, and neither is an empty QVariant.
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

bool CompassUtils::isNumberValue(const QVariant &v) {
    return isIntegerValue(v) || v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float;
}
