#pragma once

#include <QAbstractListModel>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// What can drive a servo output (SERVOn_FUNCTION), by value, in value order.
struct ServoFunction {
    int value;
    const char *name;
};

class ServoFunctionTable {
public:
    static constexpr std::size_t kSize = 147;
    static const std::array<ServoFunction, kSize> &all();
    // The name of a value, or none for a value the table lacks.
    static std::optional<QString> nameOf(int value);
    // The entries whose name contains `query` ignoring case, in table order; all for an empty query.
    static std::vector<ServoFunction> filter(const QString &query);
};

// The servo functions one output's drop-down lists: the table filtered by the output's search.
// Roles: `value`, `name`.
class ServoFunctionModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ValueRole = Qt::UserRole + 1, NameRole };
    explicit ServoFunctionModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }
    const std::vector<ServoFunction> &rows() const { return m_rows; }
    // The row of `value`, or -1 when the filter left it out (or the table lacks it).
    Q_INVOKABLE int rowOf(int value) const;
    Q_INVOKABLE int valueAt(int row) const;
    void setQuery(const QString &query);

signals:
    void countChanged();

private:
    std::vector<ServoFunction> m_rows;
};
