#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcOrvandel)

// The one logging entry of the system. Every level sends the same record, the bare message, to
// Qt's message log under the category "Orvandel"; nothing is filtered by level and there is no
// log file. Safe to call from worker threads.
class LogUtil {
public:
    static void d(const QString &message) { log("DEBUG", message); }
    static void i(const QString &message) { log("INFO", message); }
    static void w(const QString &message) { log("WARN", message); }
    static void e(const QString &message) { log("ERROR", message); }

private:
    static void log(const char *level, const QString &message);
};
