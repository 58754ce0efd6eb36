/*
 * Serves a list of status items to Qt views by role and folds each new list into the held one. The
 * sequence of ids picks the path: update() either swaps the vector inside a model reset or hands
 * the items one by one to updateRow(). countChanged comes with the reset only, since the row path
 * cannot alter the size.
 */
#include "status_item_model.h"

int StatusItemModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant StatusItemModel::data(const QModelIndex &index, int role) const {
    // A valid index has no negative row, so only the upper bound is tested.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const StatusItemData &item = m_items[static_cast<size_t>(index.row())];
    switch (role) {
        case IdRole: return item.id;
        case IconRole: return item.icon;
        case LabelKeyRole: return item.labelKey;
        case ValueRole: return item.value;
        case UnitRole: return item.unit;
        case IconColorRole: return item.iconColor;
        case ValueColorRole: return item.valueColor;
        case HasValueColorRole: return item.valueColor.isValid();
        case TappableRole: return item.tappable;
        default: return {};
    }
}

QHash<int, QByteArray> StatusItemModel::roleNames() const {
    return {{IdRole, "itemId"},
            {IconRole, "icon"},
            {LabelKeyRole, "labelKey"},
            {ValueRole, "value"},
            {UnitRole, "unit"},
            {IconColorRole, "iconColor"},
            {ValueColorRole, "valueColor"},
            {HasValueColorRole, "hasValueColor"},
            {TappableRole, "tappable"}};
}

QStringList StatusItemModel::ids() const {
    QStringList ids;
    for (const StatusItemData &item : m_items)
        ids << item.id;
    return ids;
}

void StatusItemModel::update(std::vector<StatusItemData> items) {
    bool sameIds = items.size() == m_items.size();
    // Equal sizes keep m_items[i] in range; ids a, b against b, a differ at i = 0 and lead to the
    // reset.
    for (size_t i = 0; sameIds && i < items.size(); ++i)
        sameIds = items[i].id == m_items[i].id;
    if (!sameIds) {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
        emit countChanged();
        return;
    }
    for (size_t i = 0; i < items.size(); ++i)
        updateRow(static_cast<int>(i), std::move(items[i]));
}

void StatusItemModel::updateRow(int row, StatusItemData item) {
    if (row < 0 || row >= rowCount())
        return;
    StatusItemData &held = m_items[static_cast<size_t>(row)];
    if (item == held)
        return;
    held = std::move(item);
    // No role list is passed, so views read every role of the row again.
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}
