#include "status_item_manager.h"

#include "theme/app_theme.h"
#include "utils/storage_util.h"

QStringList StatusItemStore::getStringList(const QString &key) const { return StorageUtil::getStringList(key); }

std::optional<bool> StatusItemStore::getBool(const QString &key) const {
    if (!StorageUtil::isOpen() || !StorageUtil::containsKey(key))
        return std::nullopt;
    return StorageUtil::getBool(key, true);
}

bool StatusItemStore::setStringList(const QString &key, const QStringList &value) {
    return StorageUtil::setStringList(key, value);
}

bool StatusItemStore::setBool(const QString &key, bool value) { return StorageUtil::setBool(key, value); }

namespace {

struct ItemRow {
    const char *id;
    const char *labelKey;
    const char *icon;
    const char *color;
};

// Default order, label key, icon and icon colour of each item.
constexpr ItemRow kItems[] = {
    {"battery_voltage", "status.voltage", "battery_full", "primary"},
    {"battery_cell", "status.cell", "battery_4_bar", "primary"},
    {"battery_used", "status.used", "battery_charging_full", "primary"},
    {"battery_current", "status.current", "electric_bolt", "secondary"},
    {"speed", "status.speed", "speed", "secondary"},
    {"altitude", "status.alt", "height", "primary"},
    {"distance", "status.distance", "social_distance", "purple"},
    {"total_distance", "status.total", "route", "deepPurple"},
    {"throttle", "status.throttle", "speed", "orange"},
    {"wind_direction", "status.wind_dir", "explore", "cyan"},
    {"wind_speed", "status.wind_speed", "air", "blueGrey"},
    {"vertical_speed", "status.vspeed", "trending_up", "teal"},
    {"heading", "status.heading", "compass_calibration", "indigo"},
    {"pitch", "status.pitch", "swap_vert", "deepOrange"},
    {"roll", "status.roll", "swap_horiz", "purple"},
};

const ItemRow *findRow(const QString &id) {
    for (const ItemRow &row : kItems)
        if (id == QLatin1String(row.id))
            return &row;
    return nullptr;
}

} // namespace

StatusItemManager::StatusItemManager(StatusItemStore *store, QObject *parent) : QObject(parent), m_store(store) {
    if (!m_store) {
        m_ownStore = std::make_unique<StatusItemStore>();
        m_store = m_ownStore.get();
    }
}

StatusItemManager::~StatusItemManager() = default;

const QStringList &StatusItemManager::defaultOrder() {
    static const QStringList order = [] {
        QStringList ids;
        for (const ItemRow &row : kItems)
            ids << QString::fromLatin1(row.id);
        return ids;
    }();
    return order;
}

QStringList StatusItemManager::mergeOrder(const QStringList &stored) {
    if (stored.isEmpty())
        return defaultOrder();
    QStringList result;
    for (const QString &id : stored)
        if (findRow(id) && !result.contains(id))
            result << id;
    for (const QString &id : defaultOrder())
        if (!result.contains(id))
            result << id;
    return result;
}

QString StatusItemManager::displayNameKey(const QString &id) {
    const ItemRow *row = findRow(id);
    return row ? QString::fromLatin1(row->labelKey) : QString();
}

std::optional<StatusItemManager::IconEntry> StatusItemManager::iconEntry(const QString &id) {
    const ItemRow *row = findRow(id);
    if (!row)
        return std::nullopt;
    return IconEntry{QString::fromLatin1(row->icon), QString::fromLatin1(row->color)};
}

QColor StatusItemManager::namedColor(const QString &name) {
    const AppTheme &theme = AppTheme::lightTheme();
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
    return true;
}

bool StatusItemManager::saveItemOrder(const QStringList &ids) {
    const bool ok = m_store->setStringList(QString::fromLatin1(kOrderKey), ids);
    if (ok)
        triggerUpdate();
    return ok;
}

bool StatusItemManager::saveItemVisibility(const Visibility &visibility) {
    bool ok = true;
    for (const auto &entry : visibility)
        ok = m_store->setBool(visibilityKey(entry.first), entry.second) && ok;
    if (ok)
        triggerUpdate();
    return ok;
}

bool StatusItemManager::resetToDefault() {
    bool ok = m_store->setStringList(QString::fromLatin1(kOrderKey), defaultOrder());
    for (const QString &id : defaultOrder())
        ok = m_store->setBool(visibilityKey(id), true) && ok;
    if (ok)
        triggerUpdate();
    return ok;
}

void StatusItemManager::triggerUpdate() {
    m_updateTrigger.assign(m_updateTrigger + 1);
    emit updateTriggerChanged();
}
