/*
 * Presents an observable list of lines upside down: the list's signals become row changes or
 * resets, and each text is read from the list when a view asks for it, so no copy is kept here.
 */
#include "compass_result_lines_model.h"

// The list is held by reference and must outlive the model.
CompassResultLinesModel::CompassResultLinesModel(const sv::ObservableList<QString> &lines, QObject *parent)
    : QAbstractListModel(parent), m_lines(lines) {
    auto *n = lines.notifier();
    connect(n, &sv::ObservableListSignals::inserted, this, [this](int first, int last) {
        if (last != m_lines.size() - 1) { // not an append
            beginResetModel();
            endResetModel();
            return;
        }
        // Appended rows end up on top, in reverse order.
        beginInsertRows({}, 0, last - first);
        endInsertRows();
    });
    const auto reset = [this] {
        beginResetModel();
        endResetModel();
    };
    connect(n, &sv::ObservableListSignals::removed, this, reset);
    connect(n, &sv::ObservableListSignals::reset, this, reset);
    connect(n, &sv::ObservableListSignals::replaced, this, [this](int index) {
        // Row and list index mirror each other: with 5 lines, index 4 is row 0 and index 1 is row
        // 3.
        const QModelIndex row = this->index(m_lines.size() - 1 - index);
        emit dataChanged(row, row);
    });
}

int CompassResultLinesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_lines.size(); }

QVariant CompassResultLinesModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_lines.size() || (role != Qt::DisplayRole && role != Qt::UserRole))
        return {};
    return m_lines.at(m_lines.size() - 1 - index.row());
}

QHash<int, QByteArray> CompassResultLinesModel::roleNames() const { return {{Qt::UserRole, "line"}}; }
