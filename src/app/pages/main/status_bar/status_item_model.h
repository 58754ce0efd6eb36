#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

// One configurable item of the status bar as it is shown now.
struct StatusItemData {
    QString id;
    QString icon;
    QString labelKey;
    QString value;
    QString unit; // empty: no unit
    QColor iconColor;
    QColor valueColor; // invalid: the style's value colour
    bool tappable = false;

    bool operator==(const StatusItemData &) const = default;
};

// The visible configurable items in display order. A new list with the same ids
// only changes the rows whose texts or colours differ; another set or order of
// ids resets the model.
class StatusItemModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home route")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        IconRole,
        LabelKeyRole,
        ValueRole,
        UnitRole,
        IconColorRole,
        ValueColorRole,
        HasValueColorRole,
        TappableRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<StatusItemData> &items() const { return m_items; }
    QStringList ids() const;
    void update(std::vector<StatusItemData> items);
    // One row anew; reported only if it differs.
    void updateRow(int row, StatusItemData item);

signals:
    void countChanged();

private:
    std::vector<StatusItemData> m_items;
};
