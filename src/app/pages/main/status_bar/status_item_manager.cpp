/*
 * Holds the fixed table of status bar items and reads and writes the user's order and visibility
 * through a StatusItemStore. Stored data is not relied on to be complete: reading merges the order
 * with the table and treats missing flags as visible. A save that succeeds in full ends in
 * triggerUpdate, whose signal makes StatusBarController load the layout again.
 */
#include "status_item_manager.h"

#include "theme/app_theme.h"
#include "utils/storage_util.h"

QStringList StatusItemStore::getStringList(const QString &key) const { return StorageUtil::getStringList(key); }

std::optional<bool> StatusItemStore::getBool(const QString &key) const {
    // Keeps "nothing stored" apart from a stored false; a closed storage counts as nothing stored.
    // getItemVisibility turns the missing answer into visible.
    if (!StorageUtil::isOpen() || !StorageUtil::containsKey(key))
        return std::nullopt;
    return StorageUtil::getBool(key, true);
}

bool StatusItemStore::setStringList(const QString &key, const QStringList &value) {
    return StorageUtil::setStringList(key, value);
}

bool StatusItemStore::setBool(const QString &key, bool value) { return StorageUtil::setBool(key, value); }

namespace {

using F = TelemetryField;

// Default order, shown fields, icon colour, decimals and tap of each item. The
// two distances come written by the track's own counter.
constexpr StatusItemDef kItems[] = {
    {"battery_voltage", F::BarVoltage, F::BarVoltage, "primary", 1, false},
    {"battery_cell", F::BarCellVoltage, F::BarCellVoltage, "primary", 2, true},
    {"battery_used", F::BarUsedCapacity, F::BarUsedCapacity, "primary", -1, false},
    {"battery_current", F::BarCurrent, F::BarCurrent, "secondary", 1, false},
    {"speed", F::BarGroundSpeed, F::BarAirSpeed, "secondary", 1, true},
    {"altitude", F::BarRelativeAltitude, F::BarAbsoluteAltitude, "primary", 1, true},
    {"distance", F::BarDistance, F::BarDistance, "purple", -1, false},
    {"total_distance", F::BarTotalDistance, F::BarTotalDistance, "deepPurple", -1, false},
    {"throttle", F::BarThrottle, F::BarThrottle, "orange", -1, false},
    {"wind_direction", F::BarWindDirection, F::BarWindDirection, "cyan", 0, false},
    {"wind_speed", F::BarWindSpeed, F::BarWindSpeed, "blueGrey", 1, false},
    {"vertical_speed", F::BarVerticalSpeed, F::BarVerticalSpeed, "teal", 1, false},
    {"heading", F::BarHeading, F::BarHeading, "indigo", 0, false},
    {"pitch", F::BarPitch, F::BarPitch, "deepOrange", 1, false},
    {"roll", F::BarRoll, F::BarRoll, "purple", 1, false},
};
// The count also sizes the colour and row arrays in StatusBarController, so a row added to the
// table without raising kItemCount must not compile.
static_assert(std::size(kItems) == StatusItemManager::kItemCount);

// The result points into the static table and stays valid for the whole run; an unknown id gives
// null.
const StatusItemDef *findRow(const QString &id) {
    const int index = StatusItemManager::indexOf(id);
    return index < 0 ? nullptr : &kItems[index];
}

} // namespace

// A store passed in stays the caller's and must outlive the manager; without one, the manager
// creates and owns a default store.
StatusItemManager::StatusItemManager(StatusItemStore *store, QObject *parent) : QObject(parent), m_store(store) {
    if (!m_store) {
        m_ownStore = std::make_unique<StatusItemStore>();
        m_store = m_ownStore.get();
    }
}

StatusItemManager::~StatusItemManager() = default;

std::span<const StatusItemDef> StatusItemManager::items() { return kItems; }

int StatusItemManager::indexOf(const QString &id) {
    // The match is exact, including case. The ids are also part of the stored keys, so renaming
    // one would drop the user's setting for it.
    for (int i = 0; i < kItemCount; ++i)
        if (id == QLatin1String(kItems[i].id))
            return i;
    return -1;
}

const QStringList &StatusItemManager::defaultOrder() {
    static const QStringList order = [] {
        QStringList ids;
        for (const StatusItemDef &row : kItems)
            ids << QString::fromLatin1(row.id);
        return ids;
    }();
    return order;
}

QStringList StatusItemManager::mergeOrder(const QStringList &stored) {
    if (stored.isEmpty())
        return defaultOrder();
    QStringList result;
    // Unknown and repeated ids are dropped. A stored list of speed, bogus, speed, roll gives speed
    // and roll, and the loop below appends the other thirteen, starting with battery_voltage.
    for (const QString &id : stored)
        if (findRow(id) && !result.contains(id))
            result << id;
    for (const QString &id : defaultOrder())
        if (!result.contains(id))
            result << id;
    return result;
}

QString StatusItemManager::displayNameKey(const QString &id) {
    const StatusItemDef *row = findRow(id);
    return row ? TelemetryField::of(row->field).labelKeyText() : QString();
}

// Icon and label key come from the item's main field, even while the bar shows its alternative.
std::optional<StatusItemManager::IconEntry> StatusItemManager::iconEntry(const QString &id) {
    const StatusItemDef *row = findRow(id);
    if (!row)
        return std::nullopt;
    return IconEntry{TelemetryField::of(row->field).iconText(), QString::fromLatin1(row->color)};
}

QColor StatusItemManager::namedColor(const QString &name) {
    const AppTheme &theme = AppTheme::lightTheme();
    // Only fixed colours are kept in this static table. Primary and secondary come from the theme;
    // "primary" has no entry and is reached through the fallback for names not found.
    static const QHash<QString, QRgb> named = {
        {QStringLiteral("purple"), 0xFF9C27B0},   {QStringLiteral("deepPurple"), 0xFF673AB7},
        {QStringLiteral("orange"), 0xFFFF9800},   {QStringLiteral("cyan"), 0xFF00BCD4},
        {QStringLiteral("blueGrey"), 0xFF607D8B}, {QStringLiteral("teal"), 0xFF009688},
        {QStringLiteral("indigo"), 0xFF3F51B5},   {QStringLiteral("deepOrange"), 0xFFFF5722},
    };
    if (name == QLatin1String("secondary"))
        return theme.secondary;
    const auto it = named.find(name);
    return it == named.end() ? theme.primary : QColor::fromRgba(*it);
}

QStringList StatusItemManager::getItemOrder() const {
    // Merging on every read means a list saved with fewer or other items still yields each known
    // id exactly once.
    return mergeOrder(m_store->getStringList(QString::fromLatin1(kOrderKey)));
}

StatusItemManager::Visibility StatusItemManager::getItemVisibility() const {
    Visibility result;
    for (const QString &id : defaultOrder())
        result.append({id, m_store->getBool(visibilityKey(id)).value_or(true)});
    return result;
}

bool StatusItemManager::isVisible(const Visibility &visibility, const QString &id) {
    for (const auto &entry : visibility)
        if (entry.first == id)
            return entry.second;
    // An id without an entry counts as visible, matching the default for flags that were never
    // stored.
    return true;
}

bool StatusItemManager::saveItemOrder(const QStringList &ids) {
    // The ids are written as given; unknown or repeated ones are sorted out by mergeOrder on the
    // next read.
    const bool ok = m_store->setStringList(QString::fromLatin1(kOrderKey), ids);
    if (ok)
        triggerUpdate();
    return ok;
}

bool StatusItemManager::saveItemVisibility(const Visibility &visibility) {
    bool ok = true;
    // The write stands left of && so that it runs even after an earlier one failed; with ok first,
    // the first failure would skip the remaining entries.
    for (const auto &entry : visibility)
        ok = m_store->setBool(visibilityKey(entry.first), entry.second) && ok;
    if (ok)
        triggerUpdate();
    return ok;
}

bool StatusItemManager::resetToDefault() {
    // Writes the defaults out instead of removing keys. As in saveItemVisibility, a failed write
    // does not stop the later ones, but it does hold back the update.
    bool ok = m_store->setStringList(QString::fromLatin1(kOrderKey), defaultOrder());
    for (const QString &id : defaultOrder())
        ok = m_store->setBool(visibilityKey(id), true) && ok;
    if (ok)
        triggerUpdate();
    return ok;
}

void StatusItemManager::triggerUpdate() {
    // The counter advances before the signal, so a listener reading updateTrigger sees the new
    // number.
    m_updateTrigger.assign(m_updateTrigger + 1);
    emit updateTriggerChanged();
}
