#pragma once

#include <reactive/observable_list.h>

#include <QAbstractListModel>
#include <QString>

// The calibration's information lines for the screen, newest first (role "line"). Appends become
// one inserted row at the top; anything else resets the model.
class CompassResultLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CompassResultLinesModel(const sv::ObservableList<QString> &lines, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const sv::ObservableList<QString> &m_lines;
};
