#pragma once

#include <QObject>

#include <algorithm>
#include <functional>
#include <vector>

namespace sv {

// The signals of an observable list. A list notifies on every in-place change: append, insert,
// remove, replace-at-index and clear, each with its rows so that a list model can forward exact
// row inserts instead of a reset; `changed` follows every one of them. The "about to" signals
// come just before a structural change (a list model needs them to tell its views in order).
class ObservableListSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void aboutToInsert(int first, int last);
    void aboutToRemove(int first, int last);
    void aboutToReset();
    void inserted(int first, int last);
    void removed(int first, int last);
    void replaced(int index);
    void reset();
    void changed();
};

// A list that grows in place. Appending is amortised O(1) and never copies the list.
template <typename T>
class ObservableList {
public:
    ObservableList() = default;
    ObservableList(const ObservableList &) = delete;
    ObservableList &operator=(const ObservableList &) = delete;

    ObservableListSignals *notifier() const { return &m_signals; }

    const std::vector<T> &items() const { return m_items; }
    int size() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    const T &at(int i) const { return m_items.at(static_cast<size_t>(i)); }
    const T &last() const { return m_items.back(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    void append(T value) {
        const int row = size();
        emit m_signals.aboutToInsert(row, row);
        m_items.push_back(std::move(value));
        emit m_signals.inserted(row, row);
        emit m_signals.changed();
    }

    void insert(int index, T value) {
        index = std::clamp(index, 0, size());
        emit m_signals.aboutToInsert(index, index);
        m_items.insert(m_items.begin() + index, std::move(value));
        emit m_signals.inserted(index, index);
        emit m_signals.changed();
    }

    void replaceAt(int index, T value) {
        m_items.at(static_cast<size_t>(index)) = std::move(value);
        emit m_signals.replaced(index);
        emit m_signals.changed();
    }

    // Changes the element at index in place and notifies.
    void modifyAt(int index, const std::function<void(T &)> &change) {
        change(m_items.at(static_cast<size_t>(index)));
        emit m_signals.replaced(index);
        emit m_signals.changed();
    }

    void removeAt(int index) { removeRange(index, 1); }

    // Removes `count` elements starting at `index` as one change.
    void removeRange(int index, int count) {
        if (count <= 0)
            return;
        emit m_signals.aboutToRemove(index, index + count - 1);
        m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
        emit m_signals.removed(index, index + count - 1);
        emit m_signals.changed();
    }

    void clear() {
        emit m_signals.aboutToReset();
        m_items.clear();
        emit m_signals.reset();
        emit m_signals.changed();
    }

    // Replaces the whole content: a new list is always a change.
    void assign(std::vector<T> values) {
        emit m_signals.aboutToReset();
        m_items = std::move(values);
        emit m_signals.reset();
        emit m_signals.changed();
    }

    // Tells listeners the list changed without a structural change (an element changed through
    // a reference the list does not see).
    void touch() { emit m_signals.changed(); }

    void reserve(size_t n) { m_items.reserve(n); }

private:
    std::vector<T> m_items;
    mutable ObservableListSignals m_signals;
};

// Brings `list` to `target` with row-level changes only: rows whose key left are removed, new
// keys are inserted at their place, a row that moved is removed and inserted again, and a row
// whose value changed is replaced. A view over the list keeps the rows that stayed. Keys are
// taken to be unique within `target`.
template <typename T, typename KeyFn>
void syncList(ObservableList<T> &list, const std::vector<T> &target, KeyFn key) {
    auto inTarget = [&](const T &item) {
        return std::any_of(target.begin(), target.end(), [&](const T &t) { return key(t) == key(item); });
    };
    for (int i = list.size() - 1; i >= 0; --i) {
        if (!inTarget(list.at(i)))
            list.removeAt(i);
    }
    for (int i = 0; i < static_cast<int>(target.size()); ++i) {
        const T &wanted = target[static_cast<size_t>(i)];
        if (i < list.size() && key(list.at(i)) == key(wanted)) {
            if (!(list.at(i) == wanted))
                list.replaceAt(i, wanted);
            continue;
        }
        for (int j = i + 1; j < list.size(); ++j) {
            if (key(list.at(j)) == key(wanted)) {
                list.removeAt(j);
                break;
            }
        }
        list.insert(i, wanted);
    }
    if (list.size() > static_cast<int>(target.size()))
        list.removeRange(static_cast<int>(target.size()), list.size() - static_cast<int>(target.size()));
}

} // namespace sv
