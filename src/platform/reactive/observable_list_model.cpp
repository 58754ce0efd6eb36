#include "observable_list_model.h"

namespace sv {

void ObservableListModelBase::follow(ObservableListSignals *notifier) {
    // The "about to" signals come while the list still has its old size.
    connect(notifier, &ObservableListSignals::aboutToInsert, this, [this](int first, int last) {
        if (m_order == ListOrder::Reversed) {
            // The new items go below the rows of the items after them: n - first of those.
            const int top = rowCount() - first;
            beginInsertRows({}, top, top + (last - first));
        } else
            beginInsertRows({}, first, last);
    });
    connect(notifier, &ObservableListSignals::inserted, this, [this] {
        endInsertRows();
        emit countChanged();
    });
    connect(notifier, &ObservableListSignals::aboutToRemove, this, [this](int first, int last) {
        if (m_order == ListOrder::Reversed)
            beginRemoveRows({}, listIndex(last), listIndex(first));
        else
            beginRemoveRows({}, first, last);
    });
    connect(notifier, &ObservableListSignals::removed, this, [this] {
        endRemoveRows();
        emit countChanged();
    });
    connect(notifier, &ObservableListSignals::aboutToReset, this, [this] { beginResetModel(); });
    connect(notifier, &ObservableListSignals::reset, this, [this] {
        endResetModel();
        emit countChanged();
    });
    connect(notifier, &ObservableListSignals::replaced, this, [this](int item) {
        // The mapping is its own inverse.
        const QModelIndex at = index(listIndex(item), 0);
        emit dataChanged(at, at);
    });
    connect(notifier, &QObject::destroyed, this, [this] { listGone(); });
}

} // namespace sv
