#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Bit arithmetic on parameter values for the bit-mask editors. Values come from the vehicle or a
// typed text and are reals: they are read as whole numbers through NumberFormatUtil::truncToInt
// (not-a-number is 0, huge values are clamped), and the bits are those of that 64-bit number.
class BitmaskMath : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The value as the whole number the bits are read from.
    Q_INVOKABLE static double whole(double value);
    // Whether bit `bit` (0..63) is set; any other bit is clear.
    Q_INVOKABLE static bool isSet(double value, int bit);
    // The value with bit `bit` flipped and every other bit, named or not, kept.
    Q_INVOKABLE static double toggled(double value, int bit);
};
