#include "status_bar_controller.h"

#include "services/telemetry/telemetry_service.h"
#include "states/app_state.h"
#include "theme/app_theme.h"
#include "translations/app_translations.h"
#include "utils/number_format_util.h"

#include <cmath>

namespace {

void dropDialog(StatusItemSortController *dialog) {
    if (dialog)
        dialog->deleteLater();
}

QString fixed(double v, int decimals) { return NumberFormatUtil::fixed(v, decimals); }

} // namespace

StatusBarController::StatusBarController(AppState *appState, StatusItemStore *store, QObject *parent)
    : QObject(parent), m_app(appState ? appState : &AppState::instance()), m_manager(store),
      m_sortDialog(nullptr, &dropDialog) {
    connect(&m_manager, &StatusItemManager::updateTriggerChanged, this, [this] {
        reloadLayout();
        rebuildItems();
    });
    for (auto signal :
         {&AppState::batteryCellsChanged, &AppState::useGroundSpeedChanged, &AppState::useRelativeAltitudeChanged})
        connect(m_app, signal, this, &StatusBarController::rebuildItems);
    connect(m_app, &AppState::useRssiChanged, this, &StatusBarController::rcChanged);
    connect(&AppTranslations::instance(), &AppTranslations::localeChanged, this, &StatusBarController::modeChanged);
    reloadLayout();
}

StatusBarController::~StatusBarController() = default;

void StatusBarController::attach(TelemetryService *telemetry) {
    if (!telemetry || m_telemetry)
        return;
    m_telemetry = telemetry;
    m_data = &telemetry->telemetryData();
    TelemetryData *d = m_data;
    for (auto signal :
         {&TelemetryData::batteryVoltageChanged, &TelemetryData::usedMahChanged, &TelemetryData::currentChanged,
          &TelemetryData::groundSpeedChanged, &TelemetryData::airSpeedChanged, &TelemetryData::relativeAltitudeChanged,
          &TelemetryData::absoluteAltitudeChanged, &TelemetryData::throttleChanged,
          &TelemetryData::windDirectionChanged, &TelemetryData::windSpeedChanged, &TelemetryData::verticalSpeedChanged,
          &TelemetryData::headingChanged, &TelemetryData::pitchChanged, &TelemetryData::rollChanged})
        connect(d, signal, this, &StatusBarController::rebuildItems);
    // The track grows one point at a time: its distances are carried along, and
    // counted anew only when the list changes in any other way.
    const auto *track = d->trackPoints().notifier();
    connect(track, &sv::ObservableListSignals::inserted, this, [this](int first, int last) {
        const auto &points = m_data->trackPoints();
        if (first != m_track.pointCount() || last != points.size() - 1)
            return recountTrack();
        for (int i = first; i <= last; ++i)
            m_track.append({points.at(i).latitude(), points.at(i).longitude()});
        rebuildItems();
    });
    connect(track, &sv::ObservableListSignals::removed, this, &StatusBarController::recountTrack);
    connect(track, &sv::ObservableListSignals::replaced, this, &StatusBarController::recountTrack);
    connect(track, &sv::ObservableListSignals::reset, this, &StatusBarController::recountTrack);

    connect(d, &TelemetryData::rssiChanged, this, &StatusBarController::rcChanged);
    connect(d, &TelemetryData::linkQualityChanged, this, &StatusBarController::rcChanged);
    connect(d, &TelemetryData::satelliteCountChanged, this, &StatusBarController::gpsChanged);
    connect(d, &TelemetryData::armedChanged, this, &StatusBarController::armChanged);
    connect(d, &TelemetryData::flightModeChanged, this, &StatusBarController::modeChanged);
    m_track.clear();
    recountTrack();
    emit rcChanged();
    emit gpsChanged();
    emit armChanged();
    emit modeChanged();
}

void StatusBarController::recountTrack() {
    m_track.clear();
    if (m_data)
        for (const QGeoCoordinate &p : m_data->trackPoints())
            m_track.append({p.latitude(), p.longitude()});
    rebuildItems();
}

void StatusBarController::reloadLayout() {
    m_order = m_manager.getItemOrder();
    m_visibility = m_manager.getItemVisibility();
}

QColor StatusBarController::statusColor(double value, const Thresholds &t) {
    const AppTheme &theme = AppTheme::lightTheme();
    if (std::isnan(value))
        return theme.error;
    const bool good = t.reversed ? value <= t.good : value >= t.good;
    const bool warning = t.reversed ? value <= t.warning : value >= t.warning;
    return good ? theme.primary : warning ? theme.secondary : theme.error;
}

QString StatusBarController::flightModeIcon(const QString &mode) {
    const QString m = mode.toLower();
    if (m == QLatin1String("stabilize"))
        return QStringLiteral("control_camera");
    if (m == QLatin1String("althold") || m == QLatin1String("alt hold"))
        return QStringLiteral("height");
    if (m == QLatin1String("loiter"))
        return QStringLiteral("location_searching");
    if (m == QLatin1String("rtl"))
        return QStringLiteral("home");
    if (m == QLatin1String("auto"))
        return QStringLiteral("auto_mode");
    if (m == QLatin1String("guided"))
        return QStringLiteral("assistant_navigation");
    if (m == QLatin1String("land"))
        return QStringLiteral("flight_land");
    return QStringLiteral("flight_takeoff");
}

QColor StatusBarController::flightModeColor(const QString &mode) {
    const AppTheme &theme = AppTheme::lightTheme();
    const QString m = mode.toLower();
    if (m == QLatin1String("althold") || m == QLatin1String("alt hold"))
        return QColor::fromRgba(0xFF00796B);
    if (m == QLatin1String("rtl"))
        return theme.secondary;
    if (m == QLatin1String("auto"))
        return QColor::fromRgba(0xFF7B1FA2);
    if (m == QLatin1String("guided"))
        return QColor::fromRgba(0xFF3949AB);
    if (m == QLatin1String("land"))
        return theme.error;
    return theme.primary;
}

int StatusBarController::rcValue() const {
    if (!m_data)
        return 0;
    return m_app->useRssi() ? m_data->rssi() : m_data->linkQuality();
}

int StatusBarController::satelliteCount() const { return m_data ? m_data->satelliteCount() : 0; }
bool StatusBarController::armed() const { return m_data && m_data->armed(); }
QColor StatusBarController::armColor() const { return QColor::fromRgba(armed() ? 0xFF4CAF50 : 0xFFF44336); }
QString StatusBarController::flightMode() const { return shownMode(m_data ? m_data->flightMode() : QString()); }

QString StatusBarController::shownMode(const QString &mode) {
    // Mode names are the firmware's own and stay as they are; only "no mode known" is
    // the app's word.
    if (mode.isEmpty() || mode == QLatin1String("UNKNOWN"))
        return AppTranslations::tr(QStringLiteral("status.mode_unknown"));
    return mode;
}

QString StatusBarController::protocol() const { return m_telemetry ? m_telemetry->currentProtocol() : QString(); }

std::vector<StatusItemData> StatusBarController::generateStatusItems() const {
    if (!m_data)
        return {};
    const TelemetryData &d = *m_data;
    const auto named = [](const char *name) { return StatusItemManager::namedColor(QString::fromLatin1(name)); };
    const double voltage = d.batteryVoltage();
    const int cells = m_app->batteryCells();
    const double cell = cells > 0 ? voltage / cells : std::nan("");
    const bool ground = m_app->useGroundSpeed();
    const bool relative = m_app->useRelativeAltitude();
    const double vspeed = d.verticalSpeed();
    const QColor packColor = statusColor(voltage, kBattery);
    const QColor cellColor = statusColor(cell, kCellVoltage);
    const QColor currentColor = statusColor(d.current(), kCurrent);
    const QColor none;

    const auto make = [&](const char *id, const char *icon, const char *label, const QString &value, const char *unit,
                          const QColor &iconColor, const QColor &valueColor, bool tappable) {
        return StatusItemData{QString::fromLatin1(id),
                              QString::fromLatin1(icon),
                              QString::fromLatin1(label),
                              value,
                              QString::fromUtf8(unit),
                              iconColor,
                              valueColor,
                              tappable};
    };
    const std::vector<StatusItemData> all = {
        make("battery_voltage", "battery_full", "status.voltage", fixed(voltage, 1), "V", packColor, packColor, false),
        make("battery_cell", "battery_4_bar", "status.cell", fixed(cell, 2), "V", cellColor, cellColor, true),
        make("battery_used", "battery_charging_full", "status.used", QString::number(d.usedMah()), "mah",
             named("primary"), none, false),
        make("battery_current", "electric_bolt", "status.current", fixed(d.current(), 1), "A", currentColor,
             currentColor, false),
        make("speed", ground ? "speed" : "air", "status.speed", fixed(ground ? d.groundSpeed() : d.airSpeed(), 1),
             "km/h", named("secondary"), none, true),
        make("altitude", relative ? "height" : "terrain", "status.alt",
             fixed(relative ? d.relativeAltitude() : d.absoluteAltitude(), 1), "m", named("primary"), none, true),
        make("distance", "social_distance", "status.distance", m_track.straightText(), "km", named("purple"), none,
             false),
        make("total_distance", "route", "status.total", m_track.totalText(), "km", named("deepPurple"), none, false),
        make("throttle", "speed", "status.throttle", QString::number(d.throttle()), "%", named("orange"), none, false),
        make("wind_direction", "explore", "status.wind_dir", fixed(d.windDirection(), 0), "°", named("cyan"), none,
             false),
        make("wind_speed", "air", "status.wind_speed", fixed(d.windSpeed(), 1), "m/s", named("blueGrey"), none, false),
        make("vertical_speed", "trending_up", "status.vspeed",
             (vspeed >= 0 || fixed(vspeed, 1).front() != QLatin1Char('-') ? QStringLiteral(" ") : QString()) +
                 fixed(vspeed, 1),
             "m/s", named("teal"), none, false),
        make("heading", "compass_calibration", "status.heading", fixed(d.heading(), 0), "°", named("indigo"), none,
             false),
        make("pitch", "swap_vert", "status.pitch", fixed(d.pitch(), 1), "°", named("deepOrange"), none, false),
        make("roll", "swap_horiz", "status.roll", fixed(d.roll(), 1), "°", named("purple"), none, false),
    };

    std::vector<StatusItemData> shown;
    for (const QString &id : m_order) {
        if (!StatusItemManager::isVisible(m_visibility, id))
            continue;
        for (const StatusItemData &item : all)
            if (item.id == id)
                shown.push_back(item);
    }
    return shown;
}

void StatusBarController::rebuildItems() { m_items.update(generateStatusItems()); }

void StatusBarController::tapItem(const QString &id) {
    if (id == QLatin1String("battery_cell"))
        showCellsSelector();
    else if (id == QLatin1String("speed"))
        showSpeedSelector();
    else if (id == QLatin1String("altitude"))
        showAltitudeSelector();
}

void StatusBarController::showModeSelector() {
    m_dialogs.showModeSelector(flightMode(), protocol(), [this](const QString &mode) {
        if (m_telemetry)
            m_telemetry->setFlightMode(mode);
    });
}

void StatusBarController::showArmDialog() {
    m_dialogs.showArmDialog(protocol(), armed(), [this](bool next) {
        if (m_telemetry)
            m_telemetry->setArmed(next);
    });
}

void StatusBarController::showRcSignalSelector() {
    m_dialogs.showRcSignalSelector([this](bool useRssi) { m_app->updateUseRssi(useRssi); }, m_app->useRssi(),
                                   m_data ? m_data->rssi() : 0, m_data ? m_data->linkQuality() : 0);
}

void StatusBarController::showAltitudeSelector() {
    m_dialogs.showAltitudeSelector([this](bool relative) { m_app->updateUseRelativeAltitude(relative); },
                                   m_app->useRelativeAltitude(), m_data ? m_data->absoluteAltitude() : 0,
                                   m_data ? m_data->relativeAltitude() : 0);
}

void StatusBarController::showSpeedSelector() {
    m_dialogs.showSpeedSelector([this](bool ground) { m_app->updateUseGroundSpeed(ground); }, m_app->useGroundSpeed(),
                                m_data ? m_data->airSpeed() : 0, m_data ? m_data->groundSpeed() : 0);
}

void StatusBarController::showCellsSelector() {
    m_dialogs.showCellsSelector(m_app->batteryCells(), [this](int cells) { m_app->updateBatteryCells(cells); });
}

void StatusBarController::showSortDialog() {
    if (m_sortDialog)
        return;
    m_sortDialog.reset(new StatusItemSortController(m_manager));
    connect(m_sortDialog.get(), &StatusItemSortController::closed, this, [this] {
        m_sortDialog.reset();
        emit sortDialogChanged();
    });
    emit sortDialogChanged();
}
