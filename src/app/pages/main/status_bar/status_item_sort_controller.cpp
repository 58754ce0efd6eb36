/*
 * Backs a dialog that sorts and switches status items on a working copy of the manager's data. The
 * constructor fills the rows, reorder() and setVisible() edit them in place and mark the copy as
 * changed, and save() writes it back through the manager. A reset goes the other way: the manager
 * restores its defaults first, then the rows are read anew. m_busy covers the time the reset
 * question is open, and m_closed marks the end, after which save, reset and cancel do nothing.
 */
#include "status_item_sort_controller.h"

#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/ui_util.h"

StatusItemSortController::StatusItemSortController(StatusItemManager &manager, QObject *parent)
    : QAbstractListModel(parent), m_manager(manager) {
    initializeItems();
}

int StatusItemSortController::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant StatusItemSortController::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const StatusItemSortData &row = m_rows[static_cast<size_t>(index.row())];
    switch (role) {
        case IdRole: return row.id;
        case NameKeyRole: return row.nameKey;
        case IconRole: return row.icon;
        case ColorRole: return row.color;
        case VisibleRole: return row.visible;
        default: return {};
    }
}

QHash<int, QByteArray> StatusItemSortController::roleNames() const {
    return {{IdRole, "itemId"},
            {NameKeyRole, "nameKey"},
            {IconRole, "icon"},
            {ColorRole, "iconColor"},
            {VisibleRole, "itemVisible"}};
}

QStringList StatusItemSortController::ids() const {
    QStringList ids;
    for (const StatusItemSortData &row : m_rows)
        ids << row.id;
    return ids;
}

void StatusItemSortController::initializeItems() {
    const StatusItemManager::Visibility visibility = m_manager.getItemVisibility();
    std::vector<StatusItemSortData> rows;
    for (const QString &id : m_manager.getItemOrder()) {
        const auto entry = StatusItemManager::iconEntry(id);
        // An id without an icon entry still gets a row, with the help icon and the colour
        // namedColor() gives for an empty name, so it can be sorted and saved like the others.
        rows.push_back({id, StatusItemManager::displayNameKey(id), entry ? entry->icon : QStringLiteral("help_outline"),
                        StatusItemManager::namedColor(entry ? entry->color : QString()),
                        StatusItemManager::isVisible(visibility, id)});
    }
    // The rows are complete before the reset starts, so views see either the old list or the new
    // one.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    emit countChanged();
    m_initialized = true;
    emit stateChanged();
}

void StatusItemSortController::setHasChanges(bool v) {
    if (m_hasChanges == v)
        return;
    m_hasChanges = v;
    emit stateChanged();
}

void StatusItemSortController::reorder(int oldIndex, int newIndex) {
    const int n = rowCount();
    if (oldIndex < 0 || oldIndex >= n || newIndex < 0 || newIndex > n)
        return;
    // Taking the row out shifts later gaps down by one. With rows A, B, C, reorder(0, 3) turns 3
    // into 2.
    if (oldIndex < newIndex)
        --newIndex;
    if (newIndex != oldIndex) {
        // Qt counts the destination before the move, like the drop gap.
        const int destination = newIndex > oldIndex ? newIndex + 1 : newIndex;
        // For that move the destination is 3 again. Erasing A leaves B, C, and inserting at 2
        // gives B, C, A.
        beginMoveRows(QModelIndex(), oldIndex, oldIndex, QModelIndex(), destination);
        StatusItemSortData row = std::move(m_rows[static_cast<size_t>(oldIndex)]);
        m_rows.erase(m_rows.begin() + oldIndex);
        m_rows.insert(m_rows.begin() + newIndex, std::move(row));
        endMoveRows();
    }
    setHasChanges(true);
}

void StatusItemSortController::setVisible(int row, bool visible) {
    if (row < 0 || row >= rowCount())
        return;
    m_rows[static_cast<size_t>(row)].visible = visible;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {VisibleRole});
    setHasChanges(true);
}

void StatusItemSortController::save() {
    if (m_closed || !canSave())
        return;
    StatusItemManager::Visibility visibility;
    for (const StatusItemSortData &row : m_rows)
        visibility.append({row.id, row.visible});
    // Both writes run before either result is tested, so a failed order does not keep the switches
    // from being stored.
    const bool orderSaved = m_manager.saveItemOrder(ids());
    const bool visibilitySaved = m_manager.saveItemVisibility(visibility);
    if (!orderSaved || !visibilitySaved) {
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("status.save_failed")));
        return;
    }
    UiUtil::showSuccessSnackBar(AppTranslations::tr(QStringLiteral("status.items_saved")));
    m_closed = true;
    emit closed();
}

void StatusItemSortController::requestReset() {
    if (m_closed || m_busy)
        return;
    // While this is set, canSave() is false and a second reset request returns early.
    m_busy = true;
    emit stateChanged();
    whenFinished(UiUtil::showConfirmDialog(AppTranslations::tr(QStringLiteral("common.confirm")),
                                           AppTranslations::tr(QStringLiteral("status.reset_items_confirm")),
                                           AppTranslations::tr(QStringLiteral("common.cancel")),
                                           AppTranslations::tr(QStringLiteral("common.reset"))),
                 this, [this](QFuture<bool> answer) { finishReset(answer.isValid() && answer.result()); });
}

void StatusItemSortController::finishReset(bool confirmed) {
    m_busy = false;
    emit stateChanged();
    if (!confirmed)
        return;
    if (!m_manager.resetToDefault()) {
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("status.reset_failed")));
        return;
    }
    // cancel() works while the question is open. The confirmed reset is stored even then, but the
    // closed dialog's rows are left alone.
    if (m_closed)
        return;
    initializeItems();
    // canSave() needs a change, so this lets the user leave through Save after a reset.
    setHasChanges(true);
}

void StatusItemSortController::cancel() {
    if (m_closed)
        return;
    m_closed = true;
    emit closed();
}
