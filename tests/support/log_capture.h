#pragma once

#include <QLoggingCategory>
#include <QStringList>
#include <QtMessageHandler>

namespace testsupport {

// Captures the records of the "Orvandel" log while alive, debug level included (the test
// environment switches debug records off, so the capture turns them back on for its lifetime).
class LogCapture {
public:
    LogCapture() {
        s_records = &records;
        m_previousHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &ctx, const QString &msg) {
            if (s_records && ctx.category && QLatin1String(ctx.category) == QLatin1String("Orvandel"))
                s_records->append(msg);
        });
        s_previousFilter = QLoggingCategory::installFilter([](QLoggingCategory *category) {
            if (s_previousFilter)
                s_previousFilter(category);
            if (QLatin1String(category->categoryName()) == QLatin1String("Orvandel"))
                category->setEnabled(QtDebugMsg, s_records != nullptr);
        });
    }
    ~LogCapture() {
        s_records = nullptr;
        QLoggingCategory::installFilter(s_previousFilter);
        qInstallMessageHandler(m_previousHandler);
    }
    QStringList records;

private:
    static inline QStringList *s_records = nullptr;
    static inline QLoggingCategory::CategoryFilter s_previousFilter = nullptr;
    QtMessageHandler m_previousHandler;
};

} // namespace testsupport
