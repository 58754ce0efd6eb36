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

// The order in which a model shows its list's items: as listed, or last item first (a view of a
// log that shows the newest entry in its first row).
enum class ListOrder { AsListed, Reversed };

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
    ObservableListModelBase(QObject *parent, ListOrder order) : QAbstractListModel(parent), m_order(order) {}
    // Follows the list behind `notifier`; a list destroyed first leaves an empty model.
    void follow(ObservableListSignals *notifier);
    virtual void listGone() = 0;
    // The list's index of a row (the same in list order); -1 outside the list.
    int listIndex(int row) const {
        const int n = rowCount();
        if (row < 0 || row >= n)
            return -1;
        return m_order == ListOrder::Reversed ? n - 1 - row : row;
    }

    QHash<int, QByteArray> m_roleNames;
    const ListOrder m_order;
};

// A QML list model over an sv::ObservableList<T> that stays a view of it (no copy of the rows).
// Roles: by default `modelData` (the item as a QVariant) and, for a Q_GADGET item, one role per
// property of the gadget (a delegate reads `name`, `value`... directly). Further roles can be
// given as name and function. In reversed order row 0 is the list's last item, and an append is
// an insert of row 0.
template <typename T>
class ObservableListModel : public ObservableListModelBase {
public:
    using RoleFunction = std::function<QVariant(const T &)>;
    static constexpr int kModelDataRole = Qt::UserRole + 1;

    explicit ObservableListModel(const ObservableList<T> &list, QObject *parent = nullptr,
                                 std::vector<std::pair<QByteArray, RoleFunction>> extraRoles = {},
                                 ListOrder order = ListOrder::AsListed)
        : ObservableListModelBase(parent, order), m_list(&list) {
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
        const T *item = index.isValid() ? itemAt(index.row()) : nullptr;
        if (!item)
            return {};
        const int slot = role == Qt::DisplayRole ? 0 : role - kModelDataRole;
        if (slot < 0 || slot >= static_cast<int>(m_roles.size()))
            return {};
        return m_roles[static_cast<size_t>(slot)](*item);
    }

    // The item of a row (for C++ callers and tests).
    const T *itemAt(int row) const {
        const int at = m_list ? listIndex(row) : -1;
        return at >= 0 ? &m_list->at(at) : nullptr;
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
