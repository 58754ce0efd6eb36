#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

class DateFormatUtil {
public:
    // "yyyy-MM-dd HH:mm:ss" of the given date-time as it is (no time-zone conversion).
    static QString formatDateTime(const QDateTime &time) {
        return QLocale::c().toString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
};
