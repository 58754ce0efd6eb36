/*
 * Holds the state behind one dialog at a time. An opener stores the tiles and a callback, then
 * open() sets the kind and emits changed(). The user's pick comes back through chooseOption(),
 * chooseMode() or confirmArm(), which run the callback and then close(). Since close() drops the
 * callbacks and tiles, those methods copy what they need first. The notice text runs apart from
 * this cycle, on its own signal and timer.
 */
#include "flight_dialogs.h"

#include "models/flight_mode.h"
#include "translations/app_translations.h"
#include "utils/number_format_util.h"
#include "utils/ui_util.h"

FlightDialogs::FlightDialogs(QObject *parent) : QObject(parent) {}

bool FlightDialogs::isMavlink(const QString &protocol) { return protocol.toLower() == QLatin1String("mavlink"); }

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The numbers are keys for FlightMode::getMavlinkModeName; no mode name is stored here, so
// a tile always shows that table's spelling.
const std::vector<FlightDialogs::ModeSection> &FlightDialogs::modeSections() {
    static const std::vector<ModeSection> sections = {
        {"manual_mode",
         {{0, "sports_motorsports"},
          {2, "control_camera"},
          {4, "rotate_90_degrees_ccw"},
          {3, "school"},
          {23, "rotate_90_degrees_ccw"}}},
        {"assisted_mode", {{5, "flight"}, {6, "flight_takeoff"}, {7, "near_me"}, {24, "thermostat"}, {8, "tune"}}},
        {"auto_mode",
         {{10, "auto_mode"},
          {11, "home"},
          {12, "radar"},
          {15, "navigation"},
          {1, "rotate_right"},
          {13, "flight_takeoff"},
          {14, "warning"},
          {25, "flight_land"}}},
        {"quadplane_mode",
         {{17, "propane"}, {18, "hub"}, {19, "track_changes"}, {20, "flight_land"}, {21, "home"}, {22, "tune"}}},
    };
    return sections;
}

QString FlightDialogs::modeIcon(const QString &name) {
    // The comparison is exact, case included, and the first match wins.
    for (const ModeSection &section : modeSections())
        for (const ModeRow &row : section.modes)
            if (FlightMode::getMavlinkModeName(row.number) == name)
                return QString::fromLatin1(row.icon);
    return {};
}

const std::vector<int> &FlightDialogs::cellCounts() {
    static const std::vector<int> counts = {2, 3, 4, 5, 6, 8};
    return counts;
}

// Must be the last step of an opener: changed() makes bound views read the kind, title, tiles and
// armed state together, so all of them have to be in place by then.
void FlightDialogs::open(Kind kind, const QString &titleKey) {
    m_kind = kind;
    m_titleKey = titleKey;
    emit changed();
}

void FlightDialogs::showModeSelector(const QString &currentMode, const QString &protocol,
                                     std::function<void(const QString &)> onSelected) {
    // With no options left, chooseOption() rejects every index, even if a display selector was
    // replaced without being closed and its m_onOption is still set.
    m_options.clear();
    m_modeGroups.clear();
    for (const ModeSection &section : modeSections()) {
        ModeGroup group{QString::fromLatin1(section.titleKey), {}};
        for (const ModeRow &row : section.modes) {
            const QString name = FlightMode::getMavlinkModeName(row.number);
            group.tiles << QVariant::fromValue(ModeTile{name, QString::fromLatin1(row.icon), name == currentMode});
        }
        m_modeGroups << QVariant::fromValue(group);
    }
    // The selector opens on any link. The answer is kept from this moment and used in
    // chooseMode(), so a later protocol change doesn't affect an open dialog.
    m_commandsAllowed = isMavlink(protocol);
    m_onMode = std::move(onSelected);
    open(ModeSelector, QStringLiteral("select_flight_mode"));
}

void FlightDialogs::showArmDialog(const QString &protocol, bool armed, std::function<void(bool)> onConfirmed) {
    // Unlike the mode selector, this one doesn't open without MAVLink. It returns before touching
    // any dialog state, so a dialog already open stays as it was.
    if (!isMavlink(protocol)) {
        showNotice(QStringLiteral("current_connection_protocol_does_not_support_this_operation"));
        return;
    }
    m_options.clear();
    m_modeGroups.clear();
    m_armed = armed;
    m_onArm = std::move(onConfirmed);
    open(ArmDialog, armed ? QStringLiteral("dialog.disarm_confirm") : QStringLiteral("dialog.arm_confirm"));
}

namespace {

SelectorOption option(const char *icon, const char *titleKey, const QString &subtitle, bool selected) {
    return SelectorOption{QString::fromLatin1(icon), QString::fromLatin1(titleKey), QString(), subtitle, selected};
}

} // namespace

// Wraps the bool callback to fit the QVariant one that all display selectors share. The wrapper is
// never empty, even around an empty function, so onSelected must be callable.
void FlightDialogs::openChoice(Kind kind, const QString &titleKey, const SelectorOption &whenTrue,
                               const SelectorOption &whenFalse, std::function<void(bool)> onSelected) {
    m_modeGroups.clear();
    m_options = {{whenTrue, true}, {whenFalse, false}};
    m_onOption = [fn = std::move(onSelected)](const QVariant &v) { fn(v.toBool()); };
    open(kind, titleKey);
}

// The value texts are made once, at opening, and don't follow the telemetry. The absolute altitude
// comes first in the parameters but second in the tiles; swapping the two doubles would still
// compile.
void FlightDialogs::showAltitudeSelector(std::function<void(bool)> onSelected, bool useRelative,
                                         double absoluteAltitude, double relativeAltitude) {
    const QString unit = QStringLiteral(" m");
    openChoice(
        AltitudeSelector, QStringLiteral("dialog.select_altitude"),
        option("height", "dialog.relative_alt", NumberFormatUtil::fixed(relativeAltitude, 1) + unit, useRelative),
        option("terrain", "dialog.absolute_alt", NumberFormatUtil::fixed(absoluteAltitude, 1) + unit, !useRelative),
        std::move(onSelected));
}

// True stands for ground speed. The numbers only get the unit appended, so they must already be in
// km/h.
void FlightDialogs::showSpeedSelector(std::function<void(bool)> onSelected, bool useGroundSpeed, double airSpeed,
                                      double groundSpeed) {
    const QString unit = QStringLiteral(" km/h");
    openChoice(SpeedSelector, QStringLiteral("dialog.select_speed"),
               option("speed", "dialog.ground_speed", NumberFormatUtil::fixed(groundSpeed, 1) + unit, useGroundSpeed),
               option("air", "dialog.air_speed", NumberFormatUtil::fixed(airSpeed, 1) + unit, !useGroundSpeed),
               std::move(onSelected));
}

void FlightDialogs::showRcSignalSelector(std::function<void(bool)> onSelected, bool useRssi, int rssi,
                                         int linkQuality) {
    openChoice(RcSignalSelector, QStringLiteral("status.rc"),
               option("signal_cellular_alt", "status.rssi", QString::number(rssi) + QLatin1Char('%'), useRssi),
               option("link", "status.lq", QString::number(linkQuality) + QLatin1Char('%'), !useRssi),
               std::move(onSelected));
}

// Unlike the two-way selectors, each tile carries an int. The title key stays empty so that the
// tile shows its own text: a count of 4 gives "4S" and 4 * 3.7 = "14.8V". A batteryCells value
// outside cellCounts(), such as 7, leaves every tile unmarked.
void FlightDialogs::showCellsSelector(int batteryCells, std::function<void(int)> onSelected) {
    m_modeGroups.clear();
    m_options.clear();
    for (int count : cellCounts()) {
        SelectorOption shown{QString(), QString(), QString::number(count) + QLatin1Char('S'),
                             NumberFormatUtil::fixed(count * 3.7, 1) + QLatin1Char('V'), count == batteryCells};
        m_options.push_back({shown, count});
    }
    m_onOption = [fn = std::move(onSelected)](const QVariant &v) { fn(v.toInt()); };
    open(CellsSelector, QStringLiteral("dialog.select_cells"));
}

QVariantList FlightDialogs::options() const {
    QVariantList list;
    for (const Option &o : m_options)
        list << QVariant::fromValue(o.shown);
    return list;
}

void FlightDialogs::chooseOption(int index) {
    if (index < 0 || index >= static_cast<int>(m_options.size()) || !m_onOption)
        return;
    const QVariant value = m_options[static_cast<size_t>(index)].value;
    // The copies keep the value and the function alive if the callback itself calls close(), which
    // empties both members. The close() below then finds None and does nothing. A callback
    // shouldn't open another dialog here, as that close() would shut it.
    const auto callback = m_onOption;
    callback(value);
    close();
}

void FlightDialogs::chooseMode(const QString &name) {
    if (m_kind != ModeSelector)
        return;
    if (m_commandsAllowed) {
        const auto callback = m_onMode;
        if (callback)
            callback(name);
        close();
        return;
    }
    // On this path the mode callback isn't called; close() discards it.
    close();
    UiUtil::showErrorSnackBar(
        AppTranslations::tr(QStringLiteral("current_connection_protocol_does_not_support_setting_flight_mode")));
}

void FlightDialogs::confirmArm() {
    if (m_kind != ArmDialog)
        return;
    const auto callback = m_onArm;
    // Taken from the state at opening, not the live one: opened as armed, it passes false
    // (disarm).
    const bool next = !m_armed;
    if (callback)
        callback(next);
    close();
}

void FlightDialogs::close() {
    // Makes repeated calls harmless and keeps changed() to real transitions. The title key and
    // armed state keep their last values until the next opening.
    if (m_kind == None)
        return;
    m_kind = None;
    m_options.clear();
    m_modeGroups.clear();
    m_onOption = {};
    m_onMode = {};
    m_onArm = {};
    emit changed();
}

void FlightDialogs::showNotice(const QString &key) {
    m_noticeKey = key;
    emit noticeChanged();
    // Without this, an earlier notice's timer would clear the new text too soon: a second notice
    // shown after 1500 ms would vanish 500 ms later.
    m_noticeTimer.cancel();
    m_noticeTimer = sv::Scheduler::current().singleShot(kNoticeMs, this, [this] {
        m_noticeKey.clear();
        emit noticeChanged();
    });
}
