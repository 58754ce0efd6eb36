#include "more_data_controller.h"

#include "pages/main/status_bar/status_bar_controller.h"
#include "translations/app_translations.h"
#include "utils/log_util.h"
#include "utils/number_format_util.h"

#include <QClipboard>
#include <QGuiApplication>

#include <charconv>
#include <cmath>

namespace {

using Row = MoreDataSection::Row;
using Level = MoreDataController::Level;

QString trKey(const QString &key) { return AppTranslations::tr(key); }

QString fixed(double value, int decimals) { return NumberFormatUtil::fixed(value, decimals); }

Row row(const QString &label, const QString &value, const QString &icon, Level level = MoreDataController::Plain) {
    return Row{label, value, icon, level, QString()};
}

Row coordinateRow(const QString &label, double degrees, const QString &icon) {
    Row r = row(label, MoreDataController::coordinateText(degrees), icon);
    r.copyValue = MoreDataController::coordinateCopyText(degrees);
    return r;
}

Row sensorRow(const QString &label, const QVariantMap &health, const QString &name) {
    // A sensor the flight controller did not report counts as unhealthy.
    const bool healthy = health.value(name).toBool();
    return row(label, healthy ? trKey(QStringLiteral("sensor.healthy")) : trKey(QStringLiteral("sensor.unhealthy")),
               healthy ? QStringLiteral("check_circle") : QStringLiteral("error"),
               healthy ? MoreDataController::Good : MoreDataController::Bad);
}

// The battery's time left in minutes; "--" without colour while there is no estimate.
Row remainingTimeRow(const QString &label, int seconds, const QString &minuteUnit) {
    if (seconds < 0)
        return row(label, QStringLiteral("--"), QStringLiteral("timer"));
    return row(label, fixed(seconds / 60.0, 1) + minuteUnit, QStringLiteral("timer"),
               MoreDataController::remainingTimeLevel(seconds));
}

} // namespace

// ---- MoreDataSection

MoreDataSection::MoreDataSection(QString id, QString icon, bool sensors, QObject *parent)
    : QAbstractListModel(parent), m_id(std::move(id)), m_icon(std::move(icon)), m_sensors(sensors) {}

void MoreDataSection::setTitle(const QString &title) {
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void MoreDataSection::setRows(std::vector<Row> rows) {
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_rows[i])
            continue;
        m_rows[i] = std::move(rows[i]);
        const QModelIndex at = index(static_cast<int>(i));
        emit dataChanged(at, at);
    }
}

int MoreDataSection::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant MoreDataSection::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Row &r = m_rows[static_cast<size_t>(index.row())];
    switch (role) {
        case LabelRole: return r.label;
        case ValueRole:
        case Qt::DisplayRole: return r.value;
        case IconRole: return r.icon;
        case LevelRole: return r.level;
        case CopyValueRole: return r.copyValue;
        default: return {};
    }
}

QHash<int, QByteArray> MoreDataSection::roleNames() const {
    return {{LabelRole, "label"},
            {ValueRole, "value"},
            {IconRole, "icon"},
            {LevelRole, "level"},
            {CopyValueRole, "copyValue"}};
}

// ---- MoreDataController

MoreDataController::MoreDataController(QObject *parent) : QObject(parent), m_blank(std::make_unique<TelemetryData>()) {
    const auto make = [this](const char *id, const char *icon, bool sensors = false) {
        return new MoreDataSection(QString::fromLatin1(id), QString::fromLatin1(icon), sensors, this);
    };
    m_sections[Position] = make("location", "location_on");
    m_sections[Gps] = make("gps", "gps_fixed");
    m_sections[Flight] = make("flight", "flight");
    m_sections[Battery] = make("battery", "battery_charging_full");
    m_sections[System] = make("system", "settings");
    m_sections[Sensors] = make("sensors", "sensors", true);
    m_sections[Performance] = make("performance", "speed");
    m_sections[Environment] = make("environment", "cloud");
    connect(&AppTranslations::instance(), &AppTranslations::localeChanged, this, &MoreDataController::refreshAll);
    refreshAll();
}

MoreDataController::~MoreDataController() { m_copyNoticeTimer.cancel(); }

QList<QObject *> MoreDataController::sectionObjects() const {
    QList<QObject *> list;
    for (const auto &s : m_sections)
        list << s;
    return list;
}

void MoreDataController::setTelemetry(TelemetryData *telemetry) {
    if (telemetry == m_telemetry)
        return;
    m_telemetry = telemetry;
    watchTelemetry();
    refreshAll();
    emit telemetryChanged();
}

void MoreDataController::setTotals(FlightTotals *totals) {
    if (totals == m_totals)
        return;
    m_totals = totals;
    watchTotals();
    refresh(Performance);
    emit totalsChanged();
}

void MoreDataController::watchTelemetry() {
    for (const auto &c : std::as_const(m_telemetryWatches))
        disconnect(c);
    m_telemetryWatches.clear();
    TelemetryData *t = m_telemetry;
    if (!t)
        return;
    // Each card follows the fields it shows.
    const auto watch = [this, t](void (TelemetryData::*signal)(), int section) {
        m_telemetryWatches << connect(t, signal, this, [this, section] { refresh(section); });
    };
    watch(&TelemetryData::positionChanged, Position);
    watch(&TelemetryData::absoluteAltitudeChanged, Position);
    watch(&TelemetryData::relativeAltitudeChanged, Position);
    watch(&TelemetryData::gpsFixTypeChanged, Gps);
    watch(&TelemetryData::satelliteCountChanged, Gps);
    watch(&TelemetryData::hdopChanged, Gps);
    watch(&TelemetryData::vdopChanged, Gps);
    watch(&TelemetryData::courseOverGroundChanged, Gps);
    watch(&TelemetryData::flightModeChanged, Flight);
    watch(&TelemetryData::armedChanged, Flight);
    watch(&TelemetryData::landedStateChanged, Flight);
    watch(&TelemetryData::verticalSpeedChanged, Flight);
    watch(&TelemetryData::throttleChanged, Flight);
    watch(&TelemetryData::batteryVoltageChanged, Battery);
    watch(&TelemetryData::currentChanged, Battery);
    watch(&TelemetryData::batteryLevelChanged, Battery);
    watch(&TelemetryData::batteryCapacityChanged, Battery);
    watch(&TelemetryData::remainingFlightTimeChanged, Battery);
    watch(&TelemetryData::cpuLoadChanged, System);
    watch(&TelemetryData::systemVoltageChanged, System);
    watch(&TelemetryData::boardTemperatureChanged, System);
    watch(&TelemetryData::rssiChanged, System);
    watch(&TelemetryData::linkQualityChanged, System);
    watch(&TelemetryData::sensorHealthChanged, Sensors);
    watch(&TelemetryData::windSpeedChanged, Environment);
    watch(&TelemetryData::windDirectionChanged, Environment);
    watch(&TelemetryData::vibrationXChanged, Environment);
    watch(&TelemetryData::vibrationYChanged, Environment);
    watch(&TelemetryData::vibrationZChanged, Environment);
}

void MoreDataController::watchTotals() {
    for (const auto &c : std::as_const(m_totalsWatches))
        disconnect(c);
    m_totalsWatches.clear();
    FlightTotals *totals = m_totals;
    if (!totals)
        return;
    const auto refreshTotals = [this] { refresh(Performance); };
    m_totalsWatches << connect(totals, &FlightTotals::maxAltitudeChanged, this, refreshTotals);
    m_totalsWatches << connect(totals, &FlightTotals::maxGroundSpeedChanged, this, refreshTotals);
    m_totalsWatches << connect(totals, &FlightTotals::flightTimeChanged, this, refreshTotals);
    m_totalsWatches << connect(totals, &FlightTotals::totalDistanceChanged, this, refreshTotals);
}

void MoreDataController::refreshAll() {
    m_sections[Position]->setTitle(trKey(QStringLiteral("data.position")));
    m_sections[Gps]->setTitle(trKey(QStringLiteral("data.gps_status")));
    m_sections[Flight]->setTitle(trKey(QStringLiteral("data.flight_status")));
    m_sections[Battery]->setTitle(trKey(QStringLiteral("data.battery")));
    m_sections[System]->setTitle(trKey(QStringLiteral("data.system")));
    m_sections[Sensors]->setTitle(trKey(QStringLiteral("data.sensors")));
    m_sections[Performance]->setTitle(trKey(QStringLiteral("data.performance")));
    m_sections[Environment]->setTitle(trKey(QStringLiteral("data.environment")));
    for (int i = 0; i < SectionCount; ++i)
        refresh(i);
}

void MoreDataController::refresh(int section) {
    m_sections.at(static_cast<size_t>(section))->setRows(buildRows(section));
}

std::vector<Row> MoreDataController::buildRows(int section) const {
    const TelemetryData &t = m_telemetry ? *m_telemetry : *m_blank;
    switch (section) {
        case Position:
            return {
                coordinateRow(trKey(QStringLiteral("data.longitude")), t.position().longitude(),
                              QStringLiteral("language")),
                coordinateRow(trKey(QStringLiteral("data.latitude")), t.position().latitude(),
                              QStringLiteral("my_location")),
                row(trKey(QStringLiteral("data.abs_altitude")), fixed(t.absoluteAltitude(), 1) + QStringLiteral("m"),
                    QStringLiteral("height")),
                row(trKey(QStringLiteral("data.rel_altitude")), fixed(t.relativeAltitude(), 1) + QStringLiteral("m"),
                    QStringLiteral("align_vertical_bottom")),
            };
        case Gps:
            return {
                row(trKey(QStringLiteral("data.fix_type")), t.gpsFixType(), QStringLiteral("gps_fixed")),
                row(trKey(QStringLiteral("data.satellites")),
                    QString::number(t.satelliteCount()) + trKey(QStringLiteral("display.unit.count")),
                    QStringLiteral("satellite_alt")),
                // Dilutions of precision are ratios: no unit.
                row(trKey(QStringLiteral("data.hdop")), fixed(t.hdop(), 1), QStringLiteral("swap_horiz")),
                row(trKey(QStringLiteral("data.vdop")), fixed(t.vdop(), 1), QStringLiteral("swap_vert")),
                row(trKey(QStringLiteral("data.ground_course")),
                    fixed(t.courseOverGround(), 1) + trKey(QStringLiteral("display.unit.degree")),
                    QStringLiteral("navigation")),
            };
        case Flight:
            return {
                row(trKey(QStringLiteral("data.flight_mode")), StatusBarController::shownMode(t.flightMode()),
                    QStringLiteral("flight_takeoff")),
                t.armed() ? row(trKey(QStringLiteral("data.lock_state")), trKey(QStringLiteral("unlocked")),
                                QStringLiteral("lock_open"), Caution)
                          : row(trKey(QStringLiteral("data.lock_state")), trKey(QStringLiteral("locked")),
                                QStringLiteral("lock"), Good),
                row(trKey(QStringLiteral("data.landing_state")), t.landedState(), QStringLiteral("flight_land")),
                row(trKey(QStringLiteral("data.vertical_speed")),
                    fixed(t.verticalSpeed(), 1) + trKey(QStringLiteral("display.unit.meter_per_second")),
                    QStringLiteral("vertical_align_center")),
                row(trKey(QStringLiteral("data.throttle")), QString::number(t.throttle()) + QStringLiteral("%"),
                    QStringLiteral("speed")),
            };
        case Battery:
            return {
                row(trKey(QStringLiteral("data.voltage")), fixed(t.batteryVoltage(), 2) + QStringLiteral("V"),
                    QStringLiteral("electric_bolt")),
                row(trKey(QStringLiteral("data.current")), fixed(t.current(), 1) + QStringLiteral("A"),
                    QStringLiteral("electrical_services")),
                row(trKey(QStringLiteral("data.remaining")), QString::number(t.batteryLevel()) + QStringLiteral("%"),
                    QStringLiteral("battery_full"), batteryLevel(t.batteryLevel())),
                row(trKey(QStringLiteral("data.capacity")),
                    QString::number(t.batteryCapacity()) + QStringLiteral("mAh"), QStringLiteral("power")),
                remainingTimeRow(trKey(QStringLiteral("data.remaining_time")), t.remainingFlightTime(),
                                 trKey(QStringLiteral("display.unit.minute"))),
            };
        case System:
            return {
                row(trKey(QStringLiteral("data.cpu_load")), QString::number(t.cpuLoad()) + QStringLiteral("%"),
                    QStringLiteral("memory"), cpuLoadLevel(t.cpuLoad())),
                row(trKey(QStringLiteral("data.sys_voltage")), fixed(t.systemVoltage(), 2) + QStringLiteral("V"),
                    QStringLiteral("power_input")),
                row(trKey(QStringLiteral("data.board_temp")), fixed(t.boardTemperature(), 1) + QStringLiteral("°C"),
                    QStringLiteral("device_thermostat"), boardTemperatureLevel(t.boardTemperature())),
                row(trKey(QStringLiteral("data.signal_strength")), QString::number(t.rssi()) + QStringLiteral("%"),
                    QStringLiteral("signal_cellular_alt"), signalLevel(t.rssi())),
                row(trKey(QStringLiteral("data.link_quality")), QString::number(t.linkQuality()) + QStringLiteral("%"),
                    QStringLiteral("link"), signalLevel(t.linkQuality())),
            };
        case Sensors: {
            const QVariantMap &health = t.sensorHealth();
            return {
                sensorRow(trKey(QStringLiteral("data.gyro")), health, QStringLiteral("3D_GYRO")),
                sensorRow(trKey(QStringLiteral("data.accel")), health, QStringLiteral("3D_ACCEL")),
                sensorRow(trKey(QStringLiteral("data.mag")), health, QStringLiteral("3D_MAG")),
                sensorRow(trKey(QStringLiteral("data.baro")), health, QStringLiteral("ABSOLUTE_PRESSURE")),
                sensorRow(trKey(QStringLiteral("data.gps")), health, QStringLiteral("GPS")),
            };
        }
        case Performance: {
            // The record never carries the flight's totals; the flight screen counts them.
            const FlightTotals *totals = m_totals;
            const double maxAltitude = totals ? totals->maxAltitude() : 0.0;
            const double maxSpeed = totals ? totals->maxGroundSpeed() : 0.0;
            const int flightTime = totals ? totals->flightTime() : 0;
            const double distance = totals ? totals->totalDistance() : 0.0;
            return {
                row(trKey(QStringLiteral("data.max_altitude")), fixed(maxAltitude, 1) + QStringLiteral("m"),
                    QStringLiteral("trending_up")),
                row(trKey(QStringLiteral("data.max_speed")), fixed(maxSpeed, 1) + QStringLiteral("km/h"),
                    QStringLiteral("speed")),
                row(trKey(QStringLiteral("data.flight_time")),
                    fixed(flightTime / 60.0, 1) + trKey(QStringLiteral("display.unit.minute")),
                    QStringLiteral("timelapse")),
                row(trKey(QStringLiteral("data.total_distance")), fixed(distance, 2) + QStringLiteral("km"),
                    QStringLiteral("route")),
            };
        }
        case Environment:
            return {
                row(trKey(QStringLiteral("data.wind_speed")), fixed(t.windSpeed(), 1) + QStringLiteral("m/s"),
                    QStringLiteral("air")),
                row(trKey(QStringLiteral("data.wind_dir")), fixed(t.windDirection(), 1) + QStringLiteral("°"),
                    QStringLiteral("explore")),
                row(trKey(QStringLiteral("data.vibration_x")), fixed(t.vibrationX(), 2) + QStringLiteral("m/s²"),
                    QStringLiteral("vibration"), vibrationLevel(t.vibrationX())),
                row(trKey(QStringLiteral("data.vibration_y")), fixed(t.vibrationY(), 2) + QStringLiteral("m/s²"),
                    QStringLiteral("vibration"), vibrationLevel(t.vibrationY())),
                row(trKey(QStringLiteral("data.vibration_z")), fixed(t.vibrationZ(), 2) + QStringLiteral("m/s²"),
                    QStringLiteral("vibration"), vibrationLevel(t.vibrationZ())),
            };
        default: return {};
    }
}

// ---- Colour rules: each on the unrounded value.

MoreDataController::Level MoreDataController::batteryLevel(int percent) {
    return percent > 50 ? Good : percent > 20 ? Caution : Bad;
}

MoreDataController::Level MoreDataController::remainingTimeLevel(int seconds) {
    const double minutes = seconds / 60.0;
    return minutes > 10 ? Good : minutes > 5 ? Caution : Bad;
}

MoreDataController::Level MoreDataController::cpuLoadLevel(int percent) {
    return percent < 70 ? Good : percent < 90 ? Caution : Bad;
}

MoreDataController::Level MoreDataController::boardTemperatureLevel(double celsius) {
    return celsius < 60 ? Good : celsius < 80 ? Caution : Bad;
}

MoreDataController::Level MoreDataController::signalLevel(int percent) {
    return percent > 80 ? Good : percent > 50 ? Caution : Bad;
}

MoreDataController::Level MoreDataController::vibrationLevel(double metresPerSecond2) {
    return metresPerSecond2 < 1 ? Good : metresPerSecond2 < 2 ? Caution : Bad;
}

// ---- Coordinates

QString MoreDataController::coordinateText(double degrees) {
    const QString text = fixed(degrees, 6);
    return std::isfinite(degrees) ? text + QStringLiteral("°") : text;
}

QString MoreDataController::coordinateCopyText(double degrees) {
    // Nothing worth pasting: no copy button.
    if (!std::isfinite(degrees))
        return QString();
    // Shortest round-trip digits, written without an exponent.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, degrees, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

// ---- Copy

void MoreDataController::copy(const QString &text) {
    if (text.isEmpty())
        return;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        LogUtil::w(QStringLiteral("复制失败: no clipboard"));
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    setCopyNoticeVisible(true);
    m_copyNoticeTimer.cancel();
    m_copyNoticeTimer =
        sv::Scheduler::current().singleShot(kCopyNoticeMs, this, [this] { setCopyNoticeVisible(false); });
}

void MoreDataController::setCopyNoticeVisible(bool visible) {
    if (visible == m_copyNoticeVisible)
        return;
    m_copyNoticeVisible = visible;
    emit copyNoticeVisibleChanged();
}
