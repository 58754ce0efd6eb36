#include "observable_list_model.h"

namespace sv {

void ObservableListModelBase::follow(ObservableListSignals *notifier) {
    connect(notifier, &ObservableListSignals::aboutToInsert, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(notifier, &ObservableListSignals::inserted, this, [this] {
        endInsertRows();
        emit countChanged();
    });
    connect(notifier, &ObservableListSignals::aboutToRemove, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(notifier, &ObservableListSignals::removed, this, [this] {
        endRemoveRows();
        emit countChanged();
    });
    connect(notifier, &ObservableListSignals::aboutToReset, this, [this] { beginResetModel(); });
    connect(notifier, &ObservableListSignals::reset, this, [this] {
        endResetModel();
        emit countChanged();
    });
    connect(notifier, &ObservableListSignals::replaced, this, [this](int row) {
        const QModelIndex at = index(row, 0);
        emit dataChanged(at, at);
    });
    connect(notifier, &QObject::destroyed, this, [this] { listGone(); });
}

} // namespace sv
