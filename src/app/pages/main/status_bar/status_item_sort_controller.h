#pragma once

#include "pages/main/status_bar/status_item_manager.h"

#include <QAbstractListModel>
#include <QColor>
#include <QtQml/qqmlregistration.h>

#include <vector>

// One row of the sort dialog.
struct StatusItemSortData {
    QString id;
    QString nameKey; // empty: the row shows its id
    QString icon;
    QColor color;
    bool visible = true;
};

// The sort dialog of the status bar's configurable items. It edits a working
// copy of the order and the switches; only Save and a confirmed Reset write to
// the store (through the manager). Save reports success only when every write
// succeeded, else an error, and stays open then.
class StatusItemSortController : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home route")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY stateChanged)
    Q_PROPERTY(bool initialized READ initialized NOTIFY stateChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, NameKeyRole, IconRole, ColorRole, VisibleRole };

    explicit StatusItemSortController(StatusItemManager &manager, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<StatusItemSortData> &rows() const { return m_rows; }
    QStringList ids() const;
    bool hasChanges() const { return m_hasChanges; }
    bool initialized() const { return m_initialized; }
    bool canSave() const { return m_hasChanges && m_initialized && !m_busy; }
    bool busy() const { return m_busy; }

    // Rows from the manager's order, visibility and tables.
    void initializeItems();
    // `newIndex` is the drop gap counted before the row is taken out.
    Q_INVOKABLE void reorder(int oldIndex, int newIndex);
    Q_INVOKABLE void setVisible(int row, bool visible);
    // Writes the order, then the switches; success closes the dialog, a failed
    // write keeps it open with an error.
    Q_INVOKABLE void save();
    // Asks first; a confirmed reset stores the defaults at once and reloads the
    // rows.
    Q_INVOKABLE void requestReset();
    // Closes without storing anything.
    Q_INVOKABLE void cancel();

signals:
    void countChanged();
    void stateChanged();
    // The dialog is done (saved or cancelled); its opener drops it.
    void closed();

private:
    void setHasChanges(bool v);
    void finishReset(bool confirmed);

    StatusItemManager &m_manager;
    std::vector<StatusItemSortData> m_rows;
    bool m_hasChanges = false;
    bool m_initialized = false;
    bool m_busy = false;
    bool m_closed = false;
};
