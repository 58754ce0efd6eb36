#pragma once

#include <reactive/observable.h>

// An observable field of the compass page: property, getter, setter (notifies only on a change),
// NOTIFY signal and the cell holding its value.
#define COMPASS_FIELD(Type, name, Setter, initial)                                                                     \
    Q_PROPERTY(Type name READ name WRITE Setter NOTIFY name##Changed)                                                  \
public:                                                                                                                \
    Type name() const { return m_##name.get(); }                                                                       \
    void Setter(const Type &v) {                                                                                       \
        if (m_##name.assign(v))                                                                                        \
            emit name##Changed();                                                                                      \
    }                                                                                                                  \
    Q_SIGNAL void name##Changed();                                                                                     \
                                                                                                                       \
private:                                                                                                               \
    sv::Observable<Type> m_##name{initial};
