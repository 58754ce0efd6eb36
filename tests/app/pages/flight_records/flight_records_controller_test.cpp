/*
 * Runs the flight list page over real database files and checks its rows, texts and toasts. Tests
 * write flights straight into the database service; the controller then reads them through the
 * recorder, so a change shows up only after a load or refresh. Writes are followed by waitForIdle
 * and loads by settle, so that results are read after the work is done. The later tests use files
 * that are blocked, newer or damaged and check which single message reaches the user, the last one
 * through the playback controller.
 */
#include "models/telemetry_writer.h"
#include "pages/flight_playback/flight_playback_controller.h"
#include "pages/flight_records/flight_records_controller.h"
#include "services/database/database_service.h"
#include "services/flight_record/flight_record_service.h"
#include "states/connection_state.h"
#include "support/future_wait.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "translations/app_translations.h"
#include "utils/ui_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The list page over a real recorder on a database in a temporary folder.
class FlightRecordsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
    }
    // The recorder gets the database by reference and the controller a bare pointer to the
    // recorder, hence this order. To open a second file in the same test, reset controller,
    // recorder and database first, in that order; otherwise the assignment to db destroys the
    // database while the old recorder still exists.
    void open(const QString &path) {
        db = std::make_unique<DatabaseService>(path);
        recorder = std::make_unique<FlightRecordService>(link, data, *db);
        controller = std::make_unique<FlightRecordsController>(recorder.get(),
                                                               [this](const QString &route, const QVariant &arg) {
                                                                   opened.append({route, arg.toString()});
                                                               });
    }
    void openGood() { open(dir.filePath(QStringLiteral("databases/flight_records.db"))); }
    // Flight i starts i * 600 seconds after the base and lasts 61 seconds, so the highest number
    // is the newest and comes first in the list.
    void addFlights(int n) {
        const QDateTime base = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
        for (int i = 1; i <= n; ++i) {
            const QString id = QStringLiteral("flight-%1").arg(i);
            const QDateTime start = base.addSecs(i * 600);
            db->createFlightRecord(id, start, start);
            db->updateFlightMetadata(id, start.addSecs(61), 61, 12.5, 30.25, 999.9);
        }
        db->waitForIdle();
    }
    // For existing rows only; check rowCount first.
    QString rowId(int row) const { return controller->recordsModel()->itemAt(row)->id; }

    QObject ctx;
    // Members are destroyed in reverse order: controller, recorder, database and at last this
    // folder, so the file is no longer in use when the folder is deleted.
    QTemporaryDir dir;
    ConnectionState link;
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    std::unique_ptr<DatabaseService> db;
    std::unique_ptr<FlightRecordService> recorder;
    std::unique_ptr<FlightRecordsController> controller;
    testsupport::UiRecorder ui;
    QList<QPair<QString, QString>> opened;
};

TEST_F(FlightRecordsPageTest, DurationAndDistanceTexts) {
    // At most two units are shown and zero parts are left out: 3661 s is 1 h, 1 min and 1 s but
    // reads 1h1min, and 3600 s is just 1h.
    const std::pair<int, const char *> durations[] = {
        {0, "0s"},       {45, "45s"},        {59, "59s"},  {60, "1min"},     {61, "1min1s"},  {120, "2min"},
        {125, "2min5s"}, {3599, "59min59s"}, {3600, "1h"}, {3661, "1h1min"}, {3725, "1h2min"}};
    for (const auto &[seconds, text] : durations)
        EXPECT_EQ(FlightRecordsController::formatDuration(seconds), QString::fromUtf8(text)) << seconds;
    // Metres with one decimal below 1000, kilometres with two from exactly 1000: 1254.9 m is
    // 1.2549 km and reads 1.25km.
    const std::pair<double, const char *> distances[] = {
        {0, "0.0m"}, {12.54, "12.5m"}, {999.9, "999.9m"}, {1000, "1.00km"}, {1254.9, "1.25km"}};
    for (const auto &[metres, text] : distances)
        EXPECT_EQ(FlightRecordsController::formatDistance(metres), QString::fromUtf8(text)) << metres;

    AppTranslations::instance().setLocale(QLocale(QStringLiteral("zh_CN")));
    EXPECT_EQ(FlightRecordsController::formatDuration(125), QStringLiteral("2分钟5秒"));
    EXPECT_EQ(FlightRecordsController::formatDuration(3600), QStringLiteral("1小时"));
    // The translations object is shared by the whole process, so the Chinese locale would
    // otherwise outlast this test.
    AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
}

TEST_F(FlightRecordsPageTest, OpensLoadingThenShowsTheRecorderList) {
    openGood();
    EXPECT_TRUE(controller->isLoading()) << "the page opens with the loading view";
    settle(controller->loadInitial());
    EXPECT_FALSE(controller->isLoading());
    EXPECT_EQ(controller->recordsModel()->rowCount(), 0);
    EXPECT_FALSE(controller->hasMoreRecords());

    addFlights(3);
    settle(controller->refresh());
    ASSERT_EQ(controller->recordsModel()->rowCount(), 3);
    EXPECT_EQ(rowId(0), QStringLiteral("flight-3")) << "newest first";
    const QModelIndex first = controller->recordsModel()->index(0);
    const auto roles = controller->recordsModel()->roleNames();
    EXPECT_EQ(first.data(roles.key("duration")).toInt(), 61);
    // flight-3 starts 3 * 600 = 1800 seconds after the base. The expected text is built in local
    // time too, so the check does not depend on the time zone.
    EXPECT_EQ(first.data(roles.key("startTimeText")).toString(), QDateTime::fromMSecsSinceEpoch(1'700'000'000'000)
                                                                     .addSecs(1800)
                                                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

    controller->openRecord(QStringLiteral("flight-2"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].first, QStringLiteral("/flight_playback"));
    EXPECT_EQ(opened[0].second, QStringLiteral("flight-2"));
    EXPECT_TRUE(ui.toasts.isEmpty());
}

// The footer: 20 flights fit one page (no more); a 21st leaves a load-more button that adds it.
TEST_F(FlightRecordsPageTest, FooterAtTwentyAndTwentyOneFlights) {
    for (int flights : {20, 21}) {
        SCOPED_TRACE(flights);
        // A new folder for each pass, so the 21 flights are not added to the first 20. It is
        // deleted when the pass ends, so the objects using the file are released before that.
        QTemporaryDir own;
        open(own.filePath(QStringLiteral("flight_records.db")));
        addFlights(flights);
        settle(controller->loadInitial());
        EXPECT_EQ(controller->recordsModel()->rowCount(), 20);
        EXPECT_EQ(controller->hasMoreRecords(), flights == 21);
        if (flights == 21) {
            int inserted = 0;
            // Connected after the first load, so only the second page is counted. The signal gives
            // an inclusive range: rows 20 to 20 make 20 - 20 + 1 = 1. A model reset would leave
            // the count at 0.
            QObject::connect(controller->recordsModel(), &QAbstractItemModel::rowsInserted, &ctx,
                             [&inserted](const QModelIndex &, int a, int b) { inserted += b - a + 1; });
            settle(controller->loadMore());
            EXPECT_EQ(inserted, 1) << "the next page arrives as a row insert";
            EXPECT_EQ(controller->recordsModel()->rowCount(), 21);
            EXPECT_EQ(rowId(20), QStringLiteral("flight-1"));
            EXPECT_FALSE(controller->hasMoreRecords());
        }
        controller.reset();
        recorder.reset();
        db.reset();
    }
}

TEST_F(FlightRecordsPageTest, DeletingTheFirstCardRemovesItsRow) {
    openGood();
    addFlights(3);
    settle(controller->loadInitial());
    // The rows are checked before any reload, so the delete itself has to take the row out of the
    // model.
    settle(controller->deleteFlight(QStringLiteral("flight-3")));
    ASSERT_EQ(controller->recordsModel()->rowCount(), 2);
    EXPECT_EQ(rowId(0), QStringLiteral("flight-2")) << "the next flight is now the first card (#1)";
    settle(controller->refresh());
    EXPECT_EQ(controller->recordsModel()->rowCount(), 2) << "the flight is gone from the file too";
    EXPECT_TRUE(ui.toasts.isEmpty());
}

// A list that cannot be read shows an error instead of ending silently, and the loading view goes.
TEST_F(FlightRecordsPageTest, AFailingLoadShowsAnError) {
    // A folder where the file should be: it can be neither opened nor read.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("databases/flight_records.db")));
    openGood();
    // The future is kept because it also carries the failure, which waitForFinished throws again
    // below.
    auto load = settle(controller->loadInitial());
    EXPECT_FALSE(controller->isLoading());
    ASSERT_EQ(ui.toasts.size(), 1);
    EXPECT_EQ(ui.toasts[0].kind, QStringLiteral("error"));
    EXPECT_EQ(ui.toasts[0].message, QStringLiteral("Failed to load flight records"));
    EXPECT_THROW(load.waitForFinished(), std::exception) << "the failure still reaches the caller";
    EXPECT_EQ(controller->recordingOffText(), QString());
}

// Where nothing can be recorded, the page says so and why, instead of a failed load followed by
// a call to connect and record.
TEST_F(FlightRecordsPageTest, RecordingOffIsSaidPlainly) {
    struct Case {
        const char *what;
        std::function<QString()> prepare; // gives the database path
        int flights;
        const char *says;
    };
    const Case cases[] = {
        {"a newer program's file",
         [this] {
             const QString path = dir.filePath(QStringLiteral("newer/flight_records.db"));
             open(path);
             // The flights are written while the file still has the program's own schema version;
             // the number is raised after the program's objects have released it. Both flights
             // must still be listed.
             addFlights(2);
             controller.reset();
             recorder.reset();
             db.reset();
             sv::sql::Connection::open(path)->exec("PRAGMA user_version = 7");
             return path;
         },
         2, "was made by a newer version of Skyvane (schema version 7) and is left unchanged"},
        {"a newer program's file of other tables",
         [this] {
             const QString path = dir.filePath(QStringLiteral("other/flight_records.db"));
             QDir().mkpath(QFileInfo(path).absolutePath());
             auto raw = sv::sql::Connection::open(path);
             // None of the program's own tables exist here, and the list must come out empty
             // rather than as a failed load.
             raw->exec("CREATE TABLE flights_of_the_future (x)");
             raw->exec("PRAGMA user_version = 7");
             return path;
         },
         0, "was made by a newer version of Skyvane (schema version 7) and is left unchanged"},
        {"a folder that cannot be made",
         [this] {
             // An ordinary file takes the folder's name, so the folder cannot be created.
             QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
             blocker.open(QIODevice::WriteOnly);
             return dir.filePath(QStringLiteral("not-a-folder/flight_records.db"));
         },
         0, "the folder for the flight database"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open(c.prepare());
        // Drops toasts from preparing and opening, so the one warning counted below has to arrive
        // later, while the load settles.
        ui.toasts.clear();
        settle(controller->loadInitial());
        EXPECT_FALSE(controller->isLoading());
        EXPECT_EQ(controller->recordsModel()->rowCount(), c.flights);
        EXPECT_TRUE(controller->recordingOffText().startsWith(QStringLiteral("Recording is off: ")))
            << controller->recordingOffText().toStdString();
        EXPECT_TRUE(controller->recordingOffText().contains(QString::fromUtf8(c.says)))
            << controller->recordingOffText().toStdString();
        // Told once when the database opened; no "failed to load" on top.
        ASSERT_EQ(ui.toasts.size(), 1);
        EXPECT_EQ(ui.toasts[0].kind, QStringLiteral("warning"));
        EXPECT_EQ(ui.toasts[0].message, controller->recordingOffText());
        controller.reset();
        recorder.reset();
        db.reset();
    }
}

// A flight whose pages were damaged while the program ran says so in playback instead of closing
// without a word.
TEST_F(FlightRecordsPageTest, ADamagedFlightSaysItCannotBeRead) {
    openGood();
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    db->createFlightRecord(QStringLiteral("bad"), start, start);
    FlightDataPoint p;
    p.position = QGeoCoordinate(47, 8);
    p.flightMode = QStringLiteral("MARK-OF-THE-DAMAGED-FLIGHT");
    // The mark alone comes to 300 * 26 = 7,800 bytes, more than one 4096-byte page.
    for (int i = 0; i < 300; ++i) {
        p.timestampMs = start.toMSecsSinceEpoch() + i * 100;
        db->saveFlightDataPoint(QStringLiteral("bad"), p);
    }
    db->waitForIdle();
    const QString path = dir.filePath(QStringLiteral("databases/flight_records.db"));
    // Everything into the file, then one page of the flight's points overwritten.
    sv::sql::Connection::open(path)->queryText("PRAGMA wal_checkpoint(TRUNCATE)");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 at = f.readAll().indexOf("MARK-OF-THE-DAMAGED-FLIGHT");
    // A mark that is not found gives -1 and fails here too. The first page holds the file header
    // and schema, so damage there would hit the whole database, not one flight.
    ASSERT_GT(at, 4096);
    // Rounds down to the start of the page: for at = 10,000, the division gives 2 and the write
    // goes to 8192.
    f.seek(at / 4096 * 4096);
    // A page begins with its type and layout, so SQLite notices the damage there; changed bytes
    // inside a text could pass as data.
    f.write(QByteArray(16, '\xff'));
    f.close();

    int closes = 0;
    FlightPlaybackController playback(recorder.get(), [&closes] { ++closes; });
    settle(playback.loadArgument(QVariant(QStringLiteral("bad"))));
    // Lets events still queued after the load run before the counters are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(closes, 1);
    ASSERT_EQ(ui.toasts.size(), 1);
    EXPECT_EQ(ui.toasts[0].kind, QStringLiteral("error"));
    EXPECT_EQ(ui.toasts[0].message, QStringLiteral("This flight cannot be read: its stored data is damaged."));
}

} // namespace
