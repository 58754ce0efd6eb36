#pragma once

#include "reactive/observable.h"

#include <QtCore/qobjectdefs.h>

#include <type_traits>

namespace sv {

// How a property's value is handed in and out: numbers, flags and enums by value, everything
// else (strings, coordinates, maps, lists) by const reference, so reading a field copies nothing.
template <typename T>
using PropertyArg = std::conditional_t<std::is_arithmetic_v<T> || std::is_enum_v<T>, T, const T &>;

} // namespace sv

// Observable properties of a QObject, one line each, inside the class body:
//
//     class Gauge : public QObject {
//         Q_OBJECT
//         SV_PROPERTY(double, level, setLevel, 0.0)                  // QML may write it
//         SV_READONLY_PROPERTY(QString, label, setLabel, QString())  // QML reads it only
//     ...
//
// Each line declares the Q_PROPERTY, the getter `name()`, the NOTIFY signal `nameChanged()`, the
// setter and the sv::Observable cell `m_name` holding the value, which starts at `initial`.
// The setter follows the observable rule: the first assignment notifies, a later assignment of
// an equal value does not.
//
// SV_PROPERTY's setter is public and is the property's WRITE. SV_READONLY_PROPERTY's setter is
// private: only the class itself (and its friends) change the value.
//
// Both leave the class body in its private section. moc expands them like any other macro as long
// as this header is reachable through the target's include paths (it is wherever
// skyvane_reactive is linked).
#define SV_PROPERTY(Type, name, Setter, initial)                                                                       \
    Q_PROPERTY(Type name READ name WRITE Setter NOTIFY name##Changed)                                                  \
public:                                                                                                                \
    SV_PROPERTY_GETTER_AND_SIGNAL_(Type, name)                                                                         \
    SV_PROPERTY_SETTER_(Type, name, Setter)                                                                            \
                                                                                                                       \
private:                                                                                                               \
    sv::Observable<Type> m_##name{initial};

#define SV_READONLY_PROPERTY(Type, name, Setter, initial)                                                              \
    Q_PROPERTY(Type name READ name NOTIFY name##Changed)                                                               \
public:                                                                                                                \
    SV_PROPERTY_GETTER_AND_SIGNAL_(Type, name)                                                                         \
                                                                                                                       \
private:                                                                                                               \
    SV_PROPERTY_SETTER_(Type, name, Setter)                                                                            \
    sv::Observable<Type> m_##name{initial};

// The parts both share.
#define SV_PROPERTY_GETTER_AND_SIGNAL_(Type, name)                                                                     \
    sv::PropertyArg<Type> name() const { return m_##name.get(); }                                                      \
    Q_SIGNAL void name##Changed();

#define SV_PROPERTY_SETTER_(Type, name, Setter)                                                                        \
    void Setter(sv::PropertyArg<Type> v) {                                                                             \
        if (m_##name.assign(v))                                                                                        \
            emit name##Changed();                                                                                      \
    }
