// The parameter list page against the simulated plane over TCP: a search and an edit the
// vehicle confirms, a write the vehicle refuses, and a saved set applied back with one value
// the vehicle never answers, then deleted with its values.

#include "sim_process.h"

#include "models/telemetry_writer.h"
#include "pages/parameters/parameters_controller.h"
#include "services/connection/connection_service.h"
#include "services/database/database_service.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "translations/app_translations.h"
#include "utils/storage_util.h"
#include "widgets/params/param_field.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using e2e::SimProcess;
using e2e::waitFor;

// Every test gets its own simulator, linked and with its full list received, and a page opened on
// it. The simulator refuses to change THR_MIN and leaves writes of THR_SLEWRATE unanswered, which
// gives the tests two different ways for a write to fail.
class ParametersEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
        state.onStart();
        service = std::make_unique<ConnectionService>(state, [this] { return &telemetry; });
        service->onStart();
        sim = std::make_unique<SimProcess>(QStringList{
            QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--read-only-param"),
            QStringLiteral("THR_MIN"), QStringLiteral("--unanswered-param"), QStringLiteral("THR_SLEWRATE")});
        const int port = sim->waitForPort(QStringLiteral("tcp"));
        ASSERT_GT(port, 0);
        service->updateTcpHost(QStringLiteral("127.0.0.1"));
        service->updateTcpPort(QString::number(port));
        service->connectTcp();
        // The page and the direct lookups in value() both start from a complete list, so nothing
        // is opened before this holds.
        ASSERT_TRUE(waitFor([&] { return telemetry.telemetryData().parameterListComplete(); }, 45000));
        database = std::make_unique<DatabaseService>(dir.filePath(QStringLiteral("flight_records.db")));
        page = std::make_unique<ParametersController>(&telemetry, &state, database.get());
        page->onStart();
    }
    // This also runs when an ASSERT in SetUp has returned early, hence the checks for members that
    // were not created yet. The page goes before the database and the link it uses; the simulator
    // stays alive until the fixture is destroyed, so the link is closed from this side.
    void TearDown() override {
        if (page)
            page->onClose();
        page.reset();
        ui.answerOpen(false);
        if (database)
            database->waitForIdle();
        if (service) {
            service->disconnect();
            waitFor([&] { return !state.isConnected(); }, 5000);
            service.reset();
        }
        StorageUtil::setFilePathOverride(QString());
    }
    // The name must be in the received list, since the result is dereferenced without a check.
    double value(const char *name) { return telemetry.telemetryData().parameter(QLatin1String(name))->value(); }
    // Turns the event loop until the future is done, because the vehicle's answers arrive through
    // that same loop and blocking on the future would hold them up. The second wait has a
    // condition that is never true, so it always spends its 50 ms, letting follow-up work such as
    // toasts run. A timeout is recorded as a failure and the test goes on.
    template <typename T>
    QFuture<T> finish(QFuture<T> f, int ms = 20000) {
        EXPECT_TRUE(waitFor([&] { return f.isFinished(); }, ms));
        waitFor([] { return false; }, 50);
        return f;
    }

    // Members are destroyed in reverse order, so the directory outlives the database file inside
    // it, and the writer outlives the telemetry service.
    QTemporaryDir dir;
    ConnectionState state;
    TelemetryWriter writer;
    TelemetryService telemetry{writer};
    std::unique_ptr<ConnectionService> service;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<DatabaseService> database;
    std::unique_ptr<ParametersController> page;
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
};

TEST_F(ParametersEndToEnd, SearchAndEditAreConfirmedByTheVehicle) {
    // The query is in lower case and the names in upper case, so a match also shows that case is
    // ignored.
    page->setSearchQuery(QStringLiteral("thr_max"));
    page->refilter();
    EXPECT_TRUE(page->shownNames().contains(QStringLiteral("THR_MAX"))) << page->shownNames().join(u' ').toStdString();
    EXPECT_FALSE(page->shownNames().contains(QStringLiteral("ARSPD_USE")));

    // The numeric sheet's OK with a value inside the documented range.
    ParamField *field = page->editField(QStringLiteral("THR_MAX"));
    // The new value has to differ from the current one, or the check below would pass without a
    // write: 80 becomes 75, and anything else becomes 80.
    const double before = value("THR_MAX");
    const double wanted = before == 80 ? 75 : 80;
    ASSERT_TRUE(page->submitNumber(field, QString::number(wanted)));
    ASSERT_TRUE(waitFor([&] { return !ui.toasts.isEmpty(); }, 5000));
    EXPECT_EQ(ui.lines(), QStringList{"success: Parameters saved successfully"});
    EXPECT_EQ(value("THR_MAX"), wanted); // the vehicle's answer

    // A parameter the vehicle will not change: the failure toast only.
    ui.toasts.clear();
    ParamField *readOnly = page->editField(QStringLiteral("THR_MIN"));
    // Again a value the vehicle does not hold: 5 becomes 6, and anything else becomes 5.
    ASSERT_TRUE(page->submitNumber(readOnly, QString::number(value("THR_MIN") == 5 ? 6 : 5)));
    ASSERT_TRUE(waitFor([&] { return !ui.toasts.isEmpty(); }, 5000));
    ASSERT_EQ(ui.kinds(), QStringList{"error"});
    EXPECT_TRUE(ui.messages().first().startsWith(QStringLiteral("Failed to update the parameter")))
        << ui.messages().first().toStdString();
    EXPECT_EQ(page->listState(), QStringLiteral("error"));
}

TEST_F(ParametersEndToEnd, ASavedSetIsAppliedBackAndTheUnansweredValueIsNamed) {
    // The set as saved holds another throttle slew rate than the vehicle has (as a set from
    // another aircraft would), and the vehicle's THR_MAX then changes.
    const double slew = value("THR_SLEWRATE");
    // This changes only the local record, not the vehicle, so the set is saved with slew + 7.
    writer.updateParameter(Parameter(QStringLiteral("THR_SLEWRATE"), slew + 7, {}, 0, 0, 2));
    finish(page->saveParameters(QStringLiteral("Known good")));
    QString id;
    // The database is new for this test and holds a single set, so the loop ends with its id.
    for (const SavedSetEntry &s : finish(database->getSavedParameterSets()).result())
        id = s.id;
    ASSERT_FALSE(id.isEmpty());
    // Reading the parameter back returns the record to the vehicle's own value, which now differs
    // from the saved one by 7.
    finish(telemetry.protocolAdapter()->requestParameter(QStringLiteral("THR_SLEWRATE")));
    ASSERT_TRUE(waitFor([&] { return value("THR_SLEWRATE") == slew; }, 5000));
    const double max = value("THR_MAX");
    // THR_MAX is moved away from its saved value, so applying the set has something to restore.
    finish(page->writeParameter(QStringLiteral("THR_MAX"), max == 80 ? 75 : 80));
    ASSERT_NE(value("THR_MAX"), max);

    ui.toasts.clear();
    ui.answerEach(true);
    // The limit is longer than the default because one of the writes gets no answer.
    finish(page->applySet(id), 30000);
    // Only two values differ from the set, THR_MAX and THR_SLEWRATE, so the counts are 1 and 1:
    // parameters that already match are not counted.
    EXPECT_EQ(ui.lines(), QStringList{"warning: Some parameters failed to load! Success: 1, Failed: 1\n"
                                      "Not updated: THR_SLEWRATE"});
    EXPECT_EQ(value("THR_MAX"), max);
    EXPECT_EQ(value("THR_SLEWRATE"), slew);

    // Deleted: the set and its values are gone.
    ui.toasts.clear();
    finish(page->deleteSet(id, QStringLiteral("Known good")));
    EXPECT_EQ(ui.lines(), QStringList{"success: Parameter set deleted successfully"});
    // The list of sets and the values stored under the id are queried separately, so values left
    // behind by the deletion would show.
    EXPECT_TRUE(finish(database->getSavedParameterSets()).result().isEmpty());
    EXPECT_TRUE(finish(database->loadParameterSet(id)).result().isEmpty());
}

} // namespace
