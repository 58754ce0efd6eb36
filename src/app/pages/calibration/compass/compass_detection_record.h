/*
 * Carries everything known about one compass as a plain copyable value: first what the parameter
 * list gives, then what a matching status text adds. The members are public and double as gadget
 * properties, so C++ code and QML read the same storage. Nothing here keeps related members in
 * step, so code that changes one, such as an offset, must also refresh those derived from it.
 */
#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

#include <cstdint>

// One compass found in the parameter list. Slots count from 0; the screen names them from 1.
struct CompassDetectionRecord {
    // A gadget has no signals, so a change to a record goes unnoticed by QML until the record is
    // published again.
    Q_GADGET
    Q_PROPERTY(int index MEMBER index)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qint64 deviceId MEMBER deviceId)
    Q_PROPERTY(QString deviceIdHex MEMBER deviceIdHex)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(bool isEnabled MEMBER isEnabled)
    Q_PROPERTY(bool isExternal MEMBER isExternal)
    Q_PROPERTY(bool isCalibrated MEMBER isCalibrated)
    Q_PROPERTY(int orientation MEMBER orientation)
    Q_PROPERTY(QString orientationName MEMBER orientationName)
    Q_PROPERTY(qint64 offsetX MEMBER offsetX)
    Q_PROPERTY(qint64 offsetY MEMBER offsetY)
    Q_PROPERTY(qint64 offsetZ MEMBER offsetZ)
    Q_PROPERTY(double offsetMagnitude MEMBER offsetMagnitude)
    Q_PROPERTY(QString healthStatus MEMBER healthStatus)
    Q_PROPERTY(QColor healthColor MEMBER healthColor)
    Q_PROPERTY(bool hasStatusTextInfo MEMBER hasStatusTextInfo)
    Q_PROPERTY(QString statusTextInfo MEMBER statusTextInfo)
    Q_PROPERTY(bool confirmedExternal MEMBER confirmedExternal)
    Q_PROPERTY(bool statusTextHealthy MEMBER statusTextHealthy)

public:
    int index = 0;
    QString name;
    qint64 deviceId = 0;
    QString deviceIdHex;
    QString type;
    bool isEnabled = false;
    bool isExternal = false;
    bool isCalibrated = false;
    int orientation = 0;
    QString orientationName;
    qint64 offsetX = 0, offsetY = 0, offsetZ = 0;
    double offsetMagnitude = 0;
    QString healthStatus;
    QColor healthColor;
    // Filled from a vehicle status text that names this compass.
    bool hasStatusTextInfo = false;
    QString statusTextInfo;
    bool confirmedExternal = false;
    bool statusTextHealthy = false;

    // "disabled", "not_calibrated", "poor_calibration" (longer than 600), "questionable" (shorter
    // than 5) or "healthy".
    static QString healthOf(bool enabled, int64_t x, int64_t y, int64_t z);
};

// Lets a record travel inside a QVariant; the macro needs the complete type and must stand outside
// any namespace.
Q_DECLARE_METATYPE(CompassDetectionRecord)
