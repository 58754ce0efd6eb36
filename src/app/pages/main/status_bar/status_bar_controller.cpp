/*
 * Turns the telemetry record and the display choices in AppState into the rows and fixed elements
 * of the status bar. Until attach hands over a service there is no record, so the rows are empty
 * and the fixed elements show defaults. After that a field change refreshes only the rows that
 * show it, through m_rowOfItem, while a new layout or display choice rebuilds them all. User
 * choices travel the other way: dialog callbacks write to AppState or the service, and the bar
 * follows the change signals that come back.
 */
#include "status_bar_controller.h"

#include "services/telemetry/telemetry_service.h"
#include "states/app_state.h"
#include "theme/app_theme.h"
#include "translations/app_translations.h"
#include "utils/number_format_util.h"

#include <array>
#include <cmath>

namespace {

// Deleter of m_sortDialog. The pointer is reset from a handler of the dialog's own closed signal,
// so the object has to live until control is back in the event loop.
void dropDialog(StatusItemSortController *dialog) {
    if (dialog)
        dialog->deleteLater();
}

QString fixed(double v, int decimals) { return NumberFormatUtil::fixed(v, decimals); }

// The icon colour of each item, resolved once.
const QColor &itemColor(int item) {
    // Filled on the first call and kept, so theme colours are read once. The index is the one of
    // StatusItemManager::items(), not a row of the model.
    static const std::array<QColor, StatusItemManager::kItemCount> colors = [] {
        std::array<QColor, StatusItemManager::kItemCount> all;
        for (int i = 0; i < StatusItemManager::kItemCount; ++i)
            all[i] = StatusItemManager::namedColor(QString::fromLatin1(StatusItemManager::items()[i].color));
        return all;
    }();
    return colors[static_cast<size_t>(item)];
}

} // namespace

// A null appState falls back to the shared instance. The row map starts at -1 throughout, which
// makes refreshItem do nothing until rebuildItems has placed the items.
StatusBarController::StatusBarController(AppState *appState, StatusItemStore *store, QObject *parent)
    : QObject(parent), m_app(appState ? appState : &AppState::instance()), m_manager(store),
      m_sortDialog(nullptr, &dropDialog) {
    m_rowOfItem.fill(-1);
    // The layout is reloaded first, since rebuildItems reads only the cached m_order and
    // m_visibility and would otherwise show the old arrangement.
    connect(&m_manager, &StatusItemManager::updateTriggerChanged, this, [this] {
        reloadLayout();
        rebuildItems();
    });
    // These choices change what makeItem yields without any telemetry field changing: the cell
    // count divides the voltage, the other two pick between an item's field and its alternative.
    for (auto signal :
         {&AppState::batteryCellsChanged, &AppState::useGroundSpeedChanged, &AppState::useRelativeAltitudeChanged})
        connect(m_app, signal, this, &StatusBarController::rebuildItems);
    connect(m_app, &AppState::useRssiChanged, this, &StatusBarController::rcChanged);
    // The mode text is the one fixed element with a translated word, the placeholder from
    // shownMode, so a new language has to announce it again.
    connect(&AppTranslations::instance(), &AppTranslations::localeChanged, this, &StatusBarController::modeChanged);
    reloadLayout();
}

StatusBarController::~StatusBarController() = default;

void StatusBarController::attach(TelemetryService *telemetry) {
    // A null service, or a call while one is attached, changes nothing; this keeps the signals
    // below from being connected twice.
    if (!telemetry || m_telemetry)
        return;
    m_telemetry = telemetry;
    m_data = &telemetry->telemetryData();
    TelemetryData *d = m_data;
    // Each item follows the fields it can show; the track's distances follow the track below.
    const auto items = StatusItemManager::items();
    for (int i = 0; i < StatusItemManager::kItemCount; ++i) {
        const auto follow = [this, d, i](TelemetryField::Id id) {
            const TelemetryField &field = TelemetryField::of(id);
            // A field without a reader gets no connection. The distance texts come from m_track
            // and are refreshed by the list signals further down.
            if (field.read)
                connect(d, field.changed, this, [this, i] { refreshItem(i); });
        };
        // Both fields are followed whatever the current choice, so switching needs no
        // reconnecting. The speed item, for example, listens to ground speed and air speed at
        // once; a change of the one not shown merely builds the same row again.
        follow(items[i].field);
        if (items[i].alternative != items[i].field)
            follow(items[i].alternative);
    }
    // The track grows one point at a time: its distances are carried along, and
    // counted anew only when the list changes in any other way.
    const auto *track = d->trackPoints().notifier();
    connect(track, &sv::ObservableListSignals::inserted, this, [this](int first, int last) {
        const auto &points = m_data->trackPoints();
        // Only a plain append may be carried along. With 5 points counted, one new point gives
        // first = last = 5 and a size of 6, which passes; an insertion at index 2 fails the first
        // test and is counted from scratch.
        if (first != m_track.pointCount() || last != points.size() - 1)
            return recountTrack();
        for (int i = first; i <= last; ++i)
            m_track.append({points.at(i).latitude(), points.at(i).longitude()});
        refreshTrackItems();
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
    // The record may already hold a track, and the list signals report only later changes.
    // Counting comes before rebuildItems so that the first rows already carry the right distances.
    recountTrack();
    rebuildItems();
    // The getters answered with defaults while m_data was null, so every fixed element must be
    // read again now.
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
    refreshTrackItems();
}

void StatusBarController::reloadLayout() {
    m_order = m_manager.getItemOrder();
    m_visibility = m_manager.getItemVisibility();
}

QColor StatusBarController::statusColor(double value, const Thresholds &t) {
    const AppTheme &theme = AppTheme::lightTheme();
    if (std::isnan(value))
        return theme.error;
    // Limits are inclusive. For kBattery (12.0, 11.2), 12.0 gives primary, 11.5 secondary and 11.0
    // error. For the reversed kCurrent (10, 20), 15 misses the good limit but stays within the
    // warning one, so it gives secondary.
    const bool good = t.reversed ? value <= t.good : value >= t.good;
    const bool warning = t.reversed ? value <= t.warning : value >= t.warning;
    return good ? theme.primary : warning ? theme.secondary : theme.error;
}

// Compares the whole name regardless of case; a name not listed gets the take-off icon.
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

// Covers fewer modes than flightModeIcon: stabilize and loiter have an icon of their own but share
// the primary colour with unlisted names.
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
    // Without a record the value is 0, which lies below both limits of kSignal, so rcColor shows
    // the error colour.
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

// Needs a non-null m_data and an index valid for items(); generateStatusItems and refreshItem
// check this before calling. The same index serves items(), defaultOrder() and itemColor, which
// all follow the order of one table.
StatusItemData StatusBarController::makeItem(int index) const {
    const StatusItemDef &def = StatusItemManager::items()[index];
    const TelemetryData &d = *m_data;
    const bool alternative = (def.field == TelemetryField::BarGroundSpeed && !m_app->useGroundSpeed()) ||
                             (def.field == TelemetryField::BarRelativeAltitude && !m_app->useRelativeAltitude());
    const TelemetryField &field = TelemetryField::of(alternative ? def.alternative : def.field);
    StatusItemData item{StatusItemManager::defaultOrder()[index],
                        field.iconText(),
                        field.labelKeyText(),
                        QString(),
                        field.unitText(),
                        itemColor(index),
                        QColor(),
                        def.tappable};
    // Gives icon and value the same status colour. Items that do not pass through here keep the
    // icon colour from itemColor.
    const auto coloured = [&item](double value, const Thresholds &thresholds) {
        item.iconColor = item.valueColor = statusColor(value, thresholds);
    };
    const double value = field.read ? field.read(d) : 0.0;
    switch (field.id) {
        case TelemetryField::BarVoltage: coloured(value, kBattery); break;
        case TelemetryField::BarCellVoltage: {
            const int cells = m_app->batteryCells();
            // Pack voltage divided by the cell count: 14.8 with 4 cells is 3.7, between 3.5 and
            // 3.8, so secondary. A count of 0 or less gives not-a-number instead of a division by
            // zero, and statusColor maps that to error.
            const double cell = cells > 0 ? value / cells : std::nan("");
            item.value = fixed(cell, def.decimals);
            coloured(cell, kCellVoltage);
            return item;
        }
        case TelemetryField::BarCurrent: coloured(value, kCurrent); break;
        // Both distances return early, because their text is ready-made; the general formatting at
        // the end would overwrite it with the plain number in value.
        case TelemetryField::BarDistance: item.value = m_track.straightText(); return item;
        case TelemetryField::BarTotalDistance: item.value = m_track.totalText(); return item;
        case TelemetryField::BarVerticalSpeed: {
            // Climbs get a space where a descent has its sign, so the digits do not jump.
            const QString text = fixed(value, def.decimals);
            // With one decimal, 1.2 becomes " 1.2" and -1.2 stays "-1.2".
            item.value = text.front() == QLatin1Char('-') ? text : QLatin1Char(' ') + text;
            return item;
        }
        default: break;
    }
    // Negative decimals mean a whole number, and the cast cuts towards zero: 57.9 is shown as 57.
    item.value = def.decimals < 0 ? QString::number(static_cast<int>(value)) : fixed(value, def.decimals);
    return item;
}

std::vector<StatusItemData> StatusBarController::generateStatusItems() const {
    std::vector<StatusItemData> shown;
    if (!m_data)
        return shown;
    for (const QString &id : m_order) {
        const int index = StatusItemManager::indexOf(id);
        if (index >= 0 && StatusItemManager::isVisible(m_visibility, id))
            shown.push_back(makeItem(index));
    }
    return shown;
}

void StatusBarController::rebuildItems() {
    // Cleared first so that items hidden since the last build lose their row. If only
    // battery_voltage is hidden in the default order, its entry stays -1 and battery_cell, index
    // 1, gets row 0. The map is filled before the list is moved into the model, as it reads the
    // ids from it.
    m_rowOfItem.fill(-1);
    std::vector<StatusItemData> shown = generateStatusItems();
    for (size_t row = 0; row < shown.size(); ++row)
        m_rowOfItem[static_cast<size_t>(StatusItemManager::indexOf(shown[row].id))] = static_cast<int>(row);
    m_items.update(std::move(shown));
}

void StatusBarController::refreshItem(int index) {
    // A hidden item has row -1 and is skipped, although its field signals stay connected.
    const int row = m_rowOfItem[static_cast<size_t>(index)];
    if (m_data && row >= 0)
        m_items.updateRow(row, makeItem(index));
}

void StatusBarController::refreshTrackItems() {
    for (int i = 0; i < StatusItemManager::kItemCount; ++i) {
        const TelemetryField::Id field = StatusItemManager::items()[i].field;
        if (field == TelemetryField::BarDistance || field == TelemetryField::BarTotalDistance)
            refreshItem(i);
    }
}

// The three ids are the rows marked tappable in the item table; others are ignored. A new tappable
// item needs a branch here too.
void StatusBarController::tapItem(const QString &id) {
    if (id == QLatin1String("battery_cell"))
        showCellsSelector();
    else if (id == QLatin1String("speed"))
        showSpeedSelector();
    else if (id == QLatin1String("altitude"))
        showAltitudeSelector();
}

void StatusBarController::showModeSelector() {
    // The service is checked when the answer arrives, not when the dialog opens, since it may be
    // gone by then; the QPointer is null in that case.
    m_dialogs.showModeSelector(flightMode(), protocol(), [this](const QString &mode) {
        if (m_telemetry)
            m_telemetry->setFlightMode(mode);
    });
}

void StatusBarController::showArmDialog() {
    // The answer only passes the request on. The arm element changes when the record itself
    // reports armedChanged.
    m_dialogs.showArmDialog(protocol(), armed(), [this](bool next) {
        if (m_telemetry)
            m_telemetry->setArmed(next);
    });
}

// The two readings are taken at the moment of opening, 0 without a record. A new choice comes back
// through useRssiChanged, which makes the RC element read its value again.
void StatusBarController::showRcSignalSelector() {
    m_dialogs.showRcSignalSelector([this](bool useRssi) { m_app->updateUseRssi(useRssi); }, m_app->useRssi(),
                                   m_data ? m_data->rssi() : 0, m_data ? m_data->linkQuality() : 0);
}

// The choice is stored in AppState, whose change signal triggers rebuildItems; nothing is updated
// here directly. The speed and cell selectors work the same way.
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
    // A second call while the dialog is open is ignored, so the working copy being edited is not
    // replaced.
    if (m_sortDialog)
        return;
    m_sortDialog.reset(new StatusItemSortController(m_manager));
    connect(m_sortDialog.get(), &StatusItemSortController::closed, this, [this] {
        // Reset before the signal, so that listeners reading sortDialog() get null; the deletion
        // itself is deferred by dropDialog.
        m_sortDialog.reset();
        emit sortDialogChanged();
    });
    emit sortDialogChanged();
}
