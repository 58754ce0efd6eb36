#include "log_util.h"

// Debug level is enabled for this category by default, so every record reaches the log.
Q_LOGGING_CATEGORY(lcOrvandel, "Orvandel", QtDebugMsg)

void LogUtil::log(const char *level, const QString &message) {
    Q_UNUSED(level) // the level name never reaches the record
    qCDebug(lcOrvandel).noquote() << message;
}
