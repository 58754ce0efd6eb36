#pragma once

#include <QMetaType>
#include <QString>

// One status text from the vehicle as kept in the record's list of recent messages.
struct StatusMessage {
    Q_GADGET
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(int severity MEMBER severity)
    Q_PROPERTY(qint64 timestamp MEMBER timestamp)

public:
    QString text;
    int severity = 0;     // MAVLink severity, 0 (emergency) to 7 (debug)
    qint64 timestamp = 0; // when it was received, ms on the scheduler's clock

    bool operator==(const StatusMessage &o) const {
        return text == o.text && severity == o.severity && timestamp == o.timestamp;
    }
};
