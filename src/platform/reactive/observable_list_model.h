#pragma once

#include "observable_list.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QMetaObject>
#include <QMetaProperty>
#include <QVariant>

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace sv {

// The untyped half of ObservableListModel (moc cannot read a template): it turns the list's
// signals into row changes. An append or insert is one row insert, a remove one row removal, a
// replacement one dataChanged of its row; only clear() and assign() reset. `count` follows rows.
class ObservableListModelBase : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    int count() const { return rowCount(); }
    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }

signals:
    void countChanged();

protected:
    explicit ObservableListModelBase(QObject *parent) : QAbstractListModel(parent) {}
    // Follows the list behind `notifier`; a list destroyed first leaves an empty model.
    void follow(ObservableListSignals *notifier);
    virtual void listGone() = 0;

    QHash<int, QByteArray> m_roleNames;
};

// A QML list model over an sv::ObservableList<T> that stays a view of it (no copy of the rows).
// Roles: by default `modelData` (the item as a QVariant) and, for a Q_GADGET item, one role per
// property of the gadget (a delegate reads `name`, `value`... directly). Further roles can be
// given as name and function.
template <typename T>
class ObservableListModel : public ObservableListModelBase {
public:
    using RoleFunction = std::function<QVariant(const T &)>;
    static constexpr int kModelDataRole = Qt::UserRole + 1;

    explicit ObservableListModel(const ObservableList<T> &list, QObject *parent = nullptr,
                                 std::vector<std::pair<QByteArray, RoleFunction>> extraRoles = {})
        : ObservableListModelBase(parent), m_list(&list) {
        m_roles.push_back([](const T &item) { return QVariant::fromValue(item); });
        m_roleNames.insert(kModelDataRole, QByteArrayLiteral("modelData"));
        if constexpr (hasGadgetMeta) {
            const QMetaObject &meta = T::staticMetaObject;
            for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
                const QMetaProperty property = meta.property(i);
                m_roleNames.insert(kModelDataRole + static_cast<int>(m_roles.size()), property.name());
                m_roles.push_back([property](const T &item) { return property.readOnGadget(&item); });
            }
        }
        for (auto &[name, function] : extraRoles) {
            m_roleNames.insert(kModelDataRole + static_cast<int>(m_roles.size()), name);
            m_roles.push_back(std::move(function));
        }
        follow(list.notifier());
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override {
        return parent.isValid() || !m_list ? 0 : m_list->size();
    }

    QVariant data(const QModelIndex &index, int role) const override {
        if (!m_list || !index.isValid() || index.row() < 0 || index.row() >= m_list->size())
            return {};
        const int slot = role == Qt::DisplayRole ? 0 : role - kModelDataRole;
        if (slot < 0 || slot >= static_cast<int>(m_roles.size()))
            return {};
        return m_roles[static_cast<size_t>(slot)](m_list->at(index.row()));
    }

    // The item of a row (for C++ callers and tests).
    const T *itemAt(int row) const {
        return m_list && row >= 0 && row < m_list->size() ? &m_list->at(row) : nullptr;
    }

private:
    template <typename U, typename = void>
    struct HasMeta : std::false_type {};
    template <typename U>
    struct HasMeta<U, std::void_t<decltype(U::staticMetaObject)>> : std::true_type {};
    static constexpr bool hasGadgetMeta = HasMeta<T>::value && !std::is_base_of_v<QObject, T>;

    void listGone() override {
        beginResetModel();
        m_list = nullptr;
        endResetModel();
        emit countChanged();
    }

    const ObservableList<T> *m_list;
    std::vector<RoleFunction> m_roles;
};

} // namespace sv
