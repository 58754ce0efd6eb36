// Child process of the read-only folder test, run as a user who may not write the folder: opens
// the database at the given path and prints what it sees, one "key=value" a line.
#include "services/database/database_service.h"
#include "translations/app_translations.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
    DatabaseService db(QString::fromLocal8Bit(argv[1]));
    auto print = [](const QString &key, const QString &value) {
        std::printf("%s=%s\n", key.toUtf8().constData(), value.toUtf8().constData());
    };
    try {
        db.init().waitForFinished();
        QCoreApplication::processEvents(); // the open's status
        QStringList ids;
        for (const FlightRecordSummary &s : db.getFlightRecordSummaries().result().summaries)
            ids << s.id;
        print(QStringLiteral("flights"), ids.join(QLatin1Char(',')));
    } catch (const std::exception &e) {
        print(QStringLiteral("error"), QString::fromUtf8(e.what()));
    }
    bool refused = false;
    try {
        const QDateTime now = QDateTime::currentDateTime();
        db.createFlightRecord(QStringLiteral("c"), now, now).waitForFinished();
    } catch (const std::exception &) {
        refused = true;
    }
    print(QStringLiteral("write"), refused ? QStringLiteral("refused") : QStringLiteral("written"));
    print(QStringLiteral("off"), db.recordingOffText());
    std::fflush(stdout);
    return 0;
}
