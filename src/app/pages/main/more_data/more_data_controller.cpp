/*
 * Builds the eight data cards, each a small list model of label, value, icon, colour level and
 * copy text. The tables of Shown entries decide which fields a card holds, and both the signal
 * wiring and the row building read them. A change signal of the record or of the flight totals
 * leads to refresh() for one card, which builds all its rows; setRows then tells the view only
 * about the rows that differ. A change of language or of the record refreshes every card.
 */
#include "more_data_controller.h"

#include "pages/main/status_bar/status_bar_controller.h"
#include "translations/app_translations.h"
#include "utils/log_util.h"
#include "utils/number_format_util.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

namespace {

using Row = MoreDataSection::Row;
using Level = MoreDataController::Level;
using F = TelemetryField;

QString trKey(const QString &key) { return AppTranslations::tr(key); }

QString fixed(double value, int decimals) { return NumberFormatUtil::fixed(value, decimals); }

// A field as a card shows it: decimals -1 write a whole number.
struct Shown {
    F::Id field;
    // Counts only where buildRow formats a number with it. Coordinates get 6 places from
    // coordinateText, and the mode, lock and health rows as well as fields with a readText ignore
    // it.
    int decimals;
};

// The cards' rows, in the order of MoreDataController::SectionIndex.
constexpr Shown kPosition[] = {{F::Longitude, 6}, {F::Latitude, 6}, {F::AbsoluteAltitude, 1}, {F::RelativeAltitude, 1}};
constexpr Shown kGps[] = {
    {F::GpsFixType, 0}, {F::Satellites, -1}, {F::Hdop, 1}, {F::Vdop, 1}, {F::CourseOverGround, 1}};
constexpr Shown kFlight[] = {
    {F::FlightMode, 0}, {F::LockState, 0}, {F::LandedState, 0}, {F::VerticalSpeed, 1}, {F::Throttle, -1}};
constexpr Shown kBattery[] = {
    {F::Voltage, 2}, {F::Current, 1}, {F::BatteryLevel, -1}, {F::BatteryCapacity, -1}, {F::RemainingFlightTime, 1}};
constexpr Shown kSystem[] = {
    {F::CpuLoad, -1}, {F::SystemVoltage, 2}, {F::BoardTemperature, 1}, {F::SignalStrength, -1}, {F::LinkQuality, -1}};
constexpr Shown kSensors[] = {{F::GyroHealth, 0},
                              {F::AccelerometerHealth, 0},
                              {F::MagnetometerHealth, 0},
                              {F::BarometerHealth, 0},
                              {F::GpsHealth, 0}};
// These four values come from FlightTotals and not from the record, see buildRow.
constexpr Shown kPerformance[] = {
    {F::MaxAltitude, 1}, {F::MaxGroundSpeed, 1}, {F::FlightTime, 1}, {F::TotalDistance, 2}};
constexpr Shown kEnvironment[] = {
    {F::WindSpeed, 1}, {F::WindDirection, 1}, {F::VibrationX, 2}, {F::VibrationY, 2}, {F::VibrationZ, 2}};

// The one place that ties a card to its fields: watchTelemetry and buildRows both ask here, so a
// field added to a table is shown and followed at once. The spans point to constants that live as
// long as the program. An unknown section gives an empty span and so a card without rows.
std::span<const Shown> shownFields(int section) {
    switch (section) {
        case MoreDataController::Position: return kPosition;
        case MoreDataController::Gps: return kGps;
        case MoreDataController::Flight: return kFlight;
        case MoreDataController::Battery: return kBattery;
        case MoreDataController::System: return kSystem;
        case MoreDataController::Sensors: return kSensors;
        case MoreDataController::Performance: return kPerformance;
        case MoreDataController::Environment: return kEnvironment;
        default: return {};
    }
}

// The colour of a value, by the rule of its field.
Level levelOf(F::Id field, double value) {
    switch (field) {
        // The casts drop the fraction just as buildRow does for fields with decimals -1, so the
        // colour fits the number on the card: 50.9 is written as 50 and judged as 50.
        case F::BatteryLevel: return MoreDataController::batteryLevel(static_cast<int>(value));
        case F::CpuLoad: return MoreDataController::cpuLoadLevel(static_cast<int>(value));
        case F::BoardTemperature: return MoreDataController::boardTemperatureLevel(value);
        case F::SignalStrength:
        case F::LinkQuality: return MoreDataController::signalLevel(static_cast<int>(value));
        case F::VibrationX:
        case F::VibrationY:
        case F::VibrationZ: return MoreDataController::vibrationLevel(value);
        default: return MoreDataController::Plain;
    }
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
    // A different number of rows, as at the first fill, resets the model. With equal numbers the
    // rows are compared one by one at their position, so if one of five sensors changes, one row
    // is signalled and the view keeps the other four.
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
        // The display role gives the same text, so a plain Qt view can show the values too.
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
    // The controller becomes the parent of each section and thereby deletes it.
    const auto make = [this](const char *id, const char *icon, bool sensors = false) {
        return new MoreDataSection(QString::fromLatin1(id), QString::fromLatin1(icon), sensors, this);
    };
    // All eight entries must be set before the first refreshAll(), which uses each of them without
    // a null check.
    m_sections[Position] = make("location", "location_on");
    m_sections[Gps] = make("gps", "gps_fixed");
    m_sections[Flight] = make("flight", "flight");
    m_sections[Battery] = make("battery", "battery_charging_full");
    m_sections[System] = make("system", "settings");
    m_sections[Sensors] = make("sensors", "sensors", true);
    m_sections[Performance] = make("performance", "speed");
    m_sections[Environment] = make("environment", "cloud");
    // Titles, labels and many values are translated text stored as strings, so a new language
    // needs them all built again.
    connect(&AppTranslations::instance(), &AppTranslations::localeChanged, this, &MoreDataController::refreshAll);
    refreshAll();
}

// The timer's callback uses this object, so it must not outlive it.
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
    // The new record's values are read right after connecting, so the cards do not wait for its
    // first change signal.
    watchTelemetry();
    refreshAll();
    emit telemetryChanged();
}

void MoreDataController::setTotals(FlightTotals *totals) {
    if (totals == m_totals)
        return;
    m_totals = totals;
    watchTotals();
    // Performance is the only card whose rows read the totals.
    refresh(Performance);
    emit totalsChanged();
}

void MoreDataController::watchTelemetry() {
    // Without this the former record would keep refreshing the cards, and each change of record
    // would add another set of connections.
    for (const auto &c : std::as_const(m_telemetryWatches))
        disconnect(c);
    m_telemetryWatches.clear();
    TelemetryData *t = m_telemetry;
    if (!t)
        return;
    // Each card follows the fields it shows, once per signal.
    for (int section = 0; section < SectionCount; ++section) {
        std::vector<TelemetryField::Signal> followed;
        for (const Shown &shown : shownFields(section)) {
            const TelemetryField::Signal signal = TelemetryField::of(shown.field).changed;
            // Fields without a change signal get no connection of their own; they are read again
            // whenever another field refreshes their card. Fields of one card that share a signal
            // are connected once, or a single change would build the card several times. The list
            // starts empty for each card, since two cards may need the same signal.
            if (!signal || std::find(followed.begin(), followed.end(), signal) != followed.end())
                continue;
            followed.push_back(signal);
            m_telemetryWatches << connect(t, signal, this, [this, section] { refresh(section); });
        }
    }
}

void MoreDataController::watchTotals() {
    for (const auto &c : std::as_const(m_totalsWatches))
        disconnect(c);
    m_totalsWatches.clear();
    FlightTotals *totals = m_totals;
    if (!totals)
        return;
    // The flight time signals every second, but the row shows minutes with one decimal: 61 s and
    // 62 s both give 1.0, so setRows finds equal rows and the view stays untouched.
    const auto refreshTotals = [this] { refresh(Performance); };
    m_totalsWatches << connect(totals, &FlightTotals::maxAltitudeChanged, this, refreshTotals);
    m_totalsWatches << connect(totals, &FlightTotals::maxGroundSpeedChanged, this, refreshTotals);
    m_totalsWatches << connect(totals, &FlightTotals::flightTimeChanged, this, refreshTotals);
    m_totalsWatches << connect(totals, &FlightTotals::totalDistanceChanged, this, refreshTotals);
}

// The keys are looked up at every call, which is what makes the language change work. setTitle and
// setRows drop equal content, so a needless call costs time but sends no signals.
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
    // Without a record the blank one is read, so each card keeps its full set of rows instead of
    // shrinking to none.
    const TelemetryData &t = m_telemetry ? *m_telemetry : *m_blank;
    std::vector<Row> rows;
    for (const Shown &shown : shownFields(section))
        rows.push_back(buildRow(TelemetryField::of(shown.field), shown.decimals, t));
    return rows;
}

MoreDataSection::Row MoreDataController::buildRow(const TelemetryField &field, int decimals,
                                                  const TelemetryData &t) const {
    Row row{field.label(), QString(), field.iconText(), Plain, QString()};
    // A field may lack a numeric reader, for example when it supplies text; its value is then 0.
    // The cases below that return early set their own text and level, and the others go on to the
    // common formatting at the end.
    const double value = field.read ? field.read(t) : 0.0;
    switch (field.id) {
        case F::Longitude:
        case F::Latitude:
            row.value = coordinateText(value);
            // Coordinates are the only rows with a copy text; for the others it stays empty.
            row.copyValue = coordinateCopyText(value);
            return row;
        // The text passes through the status bar's function, so a change there changes this row as
        // well.
        case F::FlightMode: row.value = StatusBarController::shownMode(field.readText(t)); return row;
        case F::LockState:
            // Any value other than 0 means unlocked. Only then is the field's own icon replaced.
            if (value != 0) {
                row.value = trKey(QStringLiteral("unlocked"));
                row.icon = QStringLiteral("lock_open");
                row.level = Caution;
            } else {
                row.value = trKey(QStringLiteral("locked"));
                row.level = Good;
            }
            return row;
        case F::GyroHealth:
        case F::AccelerometerHealth:
        case F::MagnetometerHealth:
        case F::BarometerHealth:
        case F::GpsHealth: {
            const bool healthy = value != 0;
            row.value = trKey(healthy ? QStringLiteral("sensor.healthy") : QStringLiteral("sensor.unhealthy"));
            // A healthy sensor keeps the icon of its field.
            if (!healthy)
                row.icon = QStringLiteral("error");
            row.level = healthy ? Good : Bad;
            return row;
        }
        case F::RemainingFlightTime:
            // The battery's time left in minutes; "--" without colour while there is no estimate.
            if (value < 0) {
                row.value = QStringLiteral("--");
                return row;
            }
            row.value = fixed(value / 60.0, decimals) + field.shownUnit();
            // The level is taken from the seconds and not from the written minutes: 600 s and 602
            // s both read 10.0, yet 600 is Caution and 602, being over ten minutes, is Good.
            row.level = remainingTimeLevel(static_cast<int>(value));
            return row;
        case F::MaxAltitude:
        case F::MaxGroundSpeed:
        case F::FlightTime:
        case F::TotalDistance: {
            // The record never carries the flight's totals; the flight screen counts them.
            const FlightTotals *totals = m_totals;
            // Without totals all four rows show zero. Only the flight time is converted here, from
            // seconds to minutes, so 90 s become 1.5; the distance already arrives in kilometres.
            const double total = !totals                         ? 0.0
                                 : field.id == F::MaxAltitude    ? totals->maxAltitude()
                                 : field.id == F::MaxGroundSpeed ? totals->maxGroundSpeed()
                                 : field.id == F::FlightTime     ? totals->flightTime() / 60.0
                                                                 : totals->totalDistance();
            row.value = fixed(total, decimals) + field.shownUnit();
            return row;
        }
        default: break;
    }
    // A field's own text wins over its number and gets no unit added here. A number with decimals
    // -1 is cut and not rounded: 87.9 is written as 87.
    if (field.readText)
        row.value = field.readText(t);
    else
        row.value =
            (decimals < 0 ? QString::number(static_cast<int>(value)) : fixed(value, decimals)) + field.shownUnit();
    // Takes the value as read, not the written text, so a temperature of 59.96 is still judged as
    // below 60.
    row.level = levelOf(field.id, value);
    return row;
}

// ---- Colour rules: each on the unrounded value.

MoreDataController::Level MoreDataController::batteryLevel(int percent) {
    // The limits belong to the worse level: 51 is Good, 50 is Caution, 20 is Bad.
    return percent > 50 ? Good : percent > 20 ? Caution : Bad;
}

MoreDataController::Level MoreDataController::remainingTimeLevel(int seconds) {
    // Divided as a double, because whole minutes would turn 630 s into 10 and miss the Good level.
    const double minutes = seconds / 60.0;
    return minutes > 10 ? Good : minutes > 5 ? Caution : Bad;
}

MoreDataController::Level MoreDataController::cpuLoadLevel(int percent) {
    // Here low is good, and a limit again counts as the worse level: 69 is Good, 70 is Caution, 90
    // is Bad.
    return percent < 70 ? Good : percent < 90 ? Caution : Bad;
}

MoreDataController::Level MoreDataController::boardTemperatureLevel(double celsius) {
    return celsius < 60 ? Good : celsius < 80 ? Caution : Bad;
}

MoreDataController::Level MoreDataController::signalLevel(int percent) {
    // Stricter than the battery rule: 80 is still Caution and 50 is already Bad.
    return percent > 80 ? Good : percent > 50 ? Caution : Bad;
}

MoreDataController::Level MoreDataController::vibrationLevel(double metresPerSecond2) {
    // Compares the signed value, so anything below 1, negative values included, is Good.
    return metresPerSecond2 < 1 ? Good : metresPerSecond2 < 2 ? Caution : Bad;
}

// ---- Coordinates

QString MoreDataController::coordinateText(double degrees) {
    const QString text = fixed(degrees, 6);
    // NaN and infinity get no degree sign, since their text is not an angle.
    return std::isfinite(degrees) ? text + QStringLiteral("°") : text;
}

QString MoreDataController::coordinateCopyText(double degrees) {
    // Nothing worth pasting: no copy button.
    if (!std::isfinite(degrees))
        return QString();
    // Shortest round-trip digits, written without an exponent.
    char buffer[400];
    // The buffer has room for every finite double in this form: the largest has 309 digits before
    // the point, the smallest needs more than 320 places after it. A coordinate of 47.12345678 is
    // shown with 6 places but copied with all 8.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, degrees, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString();
    // to_chars writes no terminating zero, so the length has to come from the end pointer.
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

// ---- Copy

void MoreDataController::copy(const QString &text) {
    // Matches the empty text coordinateCopyText returns for a value that is not finite, so the
    // clipboard keeps its content.
    if (text.isEmpty())
        return;
    // The clipboard needs a GUI application; under a plain QCoreApplication, or with none at all,
    // the cast gives null and only the log line is written.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        LogUtil::w(QStringLiteral("复制失败: no clipboard"));
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    setCopyNoticeVisible(true);
    // A second copy starts the waiting time again. If the first timer kept running, it would hide
    // the notice too early for the second copy.
    m_copyNoticeTimer.cancel();
    m_copyNoticeTimer =
        sv::Scheduler::current().singleShot(kCopyNoticeMs, this, [this] { setCopyNoticeVisible(false); });
}

void MoreDataController::setCopyNoticeVisible(bool visible) {
    // A copy made while the notice is still visible therefore sends no new signal; it only extends
    // the time.
    if (visible == m_copyNoticeVisible)
        return;
    m_copyNoticeVisible = visible;
    emit copyNoticeVisibleChanged();
}
