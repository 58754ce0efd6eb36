/*
 * Runs the flight list controller on a real recorder and database and checks its texts, paging,
 * deletion and error handling. A test opens the three layers, writes flights straight into the
 * database, waits for a controller call through settle, then reads the list model. Toasts arrive
 * over the UiUtil singleton's signal and navigation over a callback; the fixture keeps both in
 * lists for the tests to inspect.
 */
#include "models/telemetry_data.h"
#include "pages/flight_records/flight_records_controller.h"
#include "services/database/database_service.h"
#include "services/flight_record/flight_record_service.h"
#include "states/connection_state.h"
#include "support/future_wait.h"
#include "support/qt_printers.h"
#include "translations/app_translations.h"
#include "utils/ui_util.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One toast as the tests compare it; the signal's second text and its number are dropped.
struct Toast {
    QString kind, message;
};

// The list page over a real recorder on a database in a temporary folder.
class FlightRecordsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
        // With ctx as context object the connection to the singleton ends with the fixture, so the
        // captured this is not called by later tests.
        QObject::connect(&UiUtil::instance(), &UiUtil::toastRequested, &ctx,
                         [this](const QString &kind, const QString &, const QString &message, int) {
                             toasts.append({kind, message});
                         });
    }
    void open(const QString &path) {
        // Built from the bottom up, because each layer is given the one below. Before opening a
        // second time, reset all three from the top, as replacing db first would pull it from
        // under the old recorder.
        db = std::make_unique<DatabaseService>(path);
        recorder = std::make_unique<FlightRecordService>(link, data, *db);
        controller = std::make_unique<FlightRecordsController>(
            recorder.get(), [this](const QString &route, const QVariant &arg) { opened.append({route, arg.toString()}); });
    }
    void openGood() { open(dir.filePath(QStringLiteral("databases/flight_records.db"))); }
    void addFlights(int n) {
        const QDateTime base = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
        for (int i = 1; i <= n; ++i) {
            const QString id = QStringLiteral("flight-%1").arg(i);
            // A higher number means a later start: flight-1 begins 600 s after base and flight-3
            // 1800 s, which fixes the newest-first order.
            const QDateTime start = base.addSecs(i * 600);
            db->createFlightRecord(id, start, start);
            db->updateFlightMetadata(id, start.addSecs(61), 61, 12.5, 30.25, 999.9);
        }
        // The load that follows must find all n flights, so pending database work has to finish
        // first.
        db->waitForIdle();
    }
    QString rowId(int row) const { return controller->recordsModel()->itemAt(row)->id; }

    QObject ctx;
    QTemporaryDir dir;
    ConnectionState link;
    TelemetryData data;
    // Destruction runs in reverse order: controller, recorder, database, while link and data
    // outlive all three.
    std::unique_ptr<DatabaseService> db;
    std::unique_ptr<FlightRecordService> recorder;
    std::unique_ptr<FlightRecordsController> controller;
    QList<Toast> toasts;
    QList<QPair<QString, QString>> opened;
};

TEST_F(FlightRecordsPageTest, DurationAndDistanceTexts) {
    // Zero units are left out except for a plain 0, and seconds are dropped once there is an hour:
    // 3661 s is 1 h 1 min 1 s and reads 1h1min.
    const std::pair<int, const char *> durations[] = {{0, "0s"},           {45, "45s"},     {59, "59s"},
                                                      {60, "1min"},        {61, "1min1s"},  {120, "2min"},
                                                      {125, "2min5s"},     {3599, "59min59s"}, {3600, "1h"},
                                                      {3661, "1h1min"},    {3725, "1h2min"}};
    for (const auto &[seconds, text] : durations)
        EXPECT_EQ(FlightRecordsController::formatDuration(seconds), QString::fromUtf8(text)) << seconds;
    // Metres with one decimal below 1000, from there kilometres with two: 1254.9 m reads 1.25km.
    const std::pair<double, const char *> distances[] = {
        {0, "0.0m"}, {12.54, "12.5m"}, {999.9, "999.9m"}, {1000, "1.00km"}, {1254.9, "1.25km"}};
    for (const auto &[metres, text] : distances)
        EXPECT_EQ(FlightRecordsController::formatDistance(metres), QString::fromUtf8(text)) << metres;

    AppTranslations::instance().setLocale(QLocale(QStringLiteral("zh_CN")));
    EXPECT_EQ(FlightRecordsController::formatDuration(125), QStringLiteral("2分钟5秒"));
    EXPECT_EQ(FlightRecordsController::formatDuration(3600), QStringLiteral("1小时"));
    // The locale belongs to a singleton and would otherwise stay Chinese after this test.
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
    // flight-3 starts 3 * 600 = 1800 s after base. The expected text is made in local time as
    // well, so the machine's time zone does not matter.
    EXPECT_EQ(first.data(roles.key("startTimeText")).toString(),
              QDateTime::fromMSecsSinceEpoch(1'700'000'000'000).addSecs(1800).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

    controller->openRecord(QStringLiteral("flight-2"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].first, QStringLiteral("/flight_playback"));
    EXPECT_EQ(opened[0].second, QStringLiteral("flight-2"));
    EXPECT_TRUE(toasts.isEmpty());
}

// The footer: 20 flights fit one page (no more); a 21st leaves a load-more button that adds it.
TEST_F(FlightRecordsPageTest, FooterAtTwentyAndTwentyOneFlights) {
    for (int flights : {20, 21}) {
        SCOPED_TRACE(flights);
        // A folder for each pass, so the 21 flights are not added to the 20 already stored.
        QTemporaryDir own;
        open(own.filePath(QStringLiteral("flight_records.db")));
        addFlights(flights);
        settle(controller->loadInitial());
        EXPECT_EQ(controller->recordsModel()->rowCount(), 20);
        EXPECT_EQ(controller->hasMoreRecords(), flights == 21);
        if (flights == 21) {
            // Both row numbers of the signal are inclusive, so the one row at 20 counts 20 - 20 +
            // 1 = 1; a model reset would leave 0.
            int inserted = 0;
            QObject::connect(controller->recordsModel(), &QAbstractItemModel::rowsInserted, &ctx,
                             [&inserted](const QModelIndex &, int a, int b) { inserted += b - a + 1; });
            settle(controller->loadMore());
            EXPECT_EQ(inserted, 1) << "the next page arrives as a row insert";
            EXPECT_EQ(controller->recordsModel()->rowCount(), 21);
            EXPECT_EQ(rowId(20), QStringLiteral("flight-1"));
            EXPECT_FALSE(controller->hasMoreRecords());
        }
        // Top layer first, and before own removes the folder at the end of the pass.
        controller.reset();
        recorder.reset();
        db.reset();
    }
}

TEST_F(FlightRecordsPageTest, DeletingTheFirstCardRemovesItsRow) {
    openGood();
    addFlights(3);
    settle(controller->loadInitial());
    settle(controller->deleteFlight(QStringLiteral("flight-3")));
    ASSERT_EQ(controller->recordsModel()->rowCount(), 2);
    EXPECT_EQ(rowId(0), QStringLiteral("flight-2")) << "the next flight is now the first card (#1)";
    // Reads the database again; the check above could pass with the row dropped from the model
    // alone.
    settle(controller->refresh());
    EXPECT_EQ(controller->recordsModel()->rowCount(), 2) << "the flight is gone from the file too";
    EXPECT_TRUE(toasts.isEmpty());
}

// A list that cannot be read shows an error instead of ending silently, and the loading view goes.
TEST_F(FlightRecordsPageTest, AFailingLoadShowsAnError) {
    // A plain file where the path needs a folder makes the database impossible to open, whatever
    // rights the user has.
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    open(dir.filePath(QStringLiteral("not-a-folder/flight_records.db")));
    // settle hands back the failed load without throwing, so the stored exception can be rethrown
    // and checked last.
    auto load = settle(controller->loadInitial());
    EXPECT_FALSE(controller->isLoading());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0].kind, QStringLiteral("error"));
    EXPECT_EQ(toasts[0].message, QStringLiteral("Failed to load flight records"));
    EXPECT_THROW(load.waitForFinished(), std::exception) << "the failure still reaches the caller";
}

} // namespace
