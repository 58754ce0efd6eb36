#pragma once

#include <utility>

namespace sv {

// A value cell with the change rule every observable of the system follows:
// the very first assignment always counts as a change; afterwards an assignment of a value
// equal to the current one is no change. The owner turns a change into its NOTIFY signal:
//
//     void setAltitude(double v) { if (m_altitude.assign(v)) emit altitudeChanged(); }
//
// Qt calls the listeners of a signal synchronously (direct connections) and in the order they
// were connected, and a listener connected with a context object dies with that object.
template <typename T>
class Observable {
public:
    Observable() = default;
    explicit Observable(T initial) : m_value(std::move(initial)) {}

    const T &get() const { return m_value; }
    operator const T &() const { return m_value; }

    // Returns true when listeners must be told.
    bool assign(const T &value) {
        if (m_assigned && m_value == value)
            return false;
        m_value = value;
        m_assigned = true;
        return true;
    }
    bool assign(T &&value) {
        if (m_assigned && m_value == value)
            return false;
        m_value = std::move(value);
        m_assigned = true;
        return true;
    }

    // In-place change of a composite value (the caller notifies unconditionally).
    T &mutableRef() {
        m_assigned = true;
        return m_value;
    }

    bool wasAssigned() const { return m_assigned; }

private:
    T m_value{};
    bool m_assigned = false;
};

} // namespace sv

// Defines the setter `void Class::Name(Type v)` of an observable field: it assigns and emits the
// field's NOTIFY signal only on a change.
#define SV_OBSERVABLE_SETTER(Class, Name, member, Type, signal)                                                        \
    void Class::Name(Type v) {                                                                                         \
        if (member.assign(v))                                                                                          \
            emit signal();                                                                                             \
    }
