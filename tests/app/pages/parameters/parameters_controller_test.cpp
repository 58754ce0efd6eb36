#include "parameters_harness.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using paramtest::Harness;

namespace {

class ParametersPage : public ::testing::Test {
protected:
    // A small list in arrival order, with descriptions as the vehicle's table gives them.
    void fill() {
        h.param(QStringLiteral("BATT_MONITOR"), 4, QStringLiteral("Battery monitoring"));
        h.param(QStringLiteral("ARSPD_USE"), 1, QStringLiteral("Use airspeed for flight control"));
        h.param(QStringLiteral("FS_LONG_ACTN"), 0, QStringLiteral("Long failsafe, e.g. on low BATTery"));
        h.param(QStringLiteral("SYSID_THISMAV"), 1, QString());
        h.param(QStringLiteral("THR_MAX"), 100, QStringLiteral("Maximum throttle"));
    }
    void search(const QString &query) {
        h.controller->setSearchQuery(query);
        h.time.clock.advance(ParametersController::kSearchQuietMs);
    }
    QStringList shown() const { return h.controller->shownNames(); }

    Harness h;
};

struct FilterCase {
    const char *query;
    QStringList names;
    const char *state;
};

TEST_F(ParametersPage, FilterMatchesNameThenDescriptionWithoutTrimming) {
    fill();
    h.open();
    const FilterCase cases[] = {
        // in a name, and in a description in any letter case
        {"batt", {"BATT_MONITOR", "FS_LONG_ACTN"}, "list"},
        {"BATT", {"BATT_MONITOR", "FS_LONG_ACTN"}, "list"},
        // in a description only
        {"airspeed", {"ARSPD_USE"}, "list"},
        // one space: only texts that hold a space (names never do)
        {" ", {"BATT_MONITOR", "ARSPD_USE", "FS_LONG_ACTN", "THR_MAX"}, "list"},
        // a space is not trimmed away
        {" batt", {"FS_LONG_ACTN"}, "list"},
        {"zzz", {}, "noResults"},
        {"", {"BATT_MONITOR", "ARSPD_USE", "FS_LONG_ACTN", "SYSID_THISMAV", "THR_MAX"}, "list"},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.query);
        search(QString::fromUtf8(c.query));
        EXPECT_EQ(shown(), c.names);
        EXPECT_EQ(h.controller->listState(), QLatin1String(c.state));
        EXPECT_EQ(h.controller->parametersModel()->rowCount(), c.names.size());
    }
}

TEST_F(ParametersPage, TheListFollowsTheSearchOnlyAfterThreeHundredQuietMilliseconds) {
    fill();
    h.open();
    h.controller->setSearchQuery(QStringLiteral("b"));
    h.time.clock.advance(200);
    h.controller->setSearchQuery(QStringLiteral("ba"));
    h.time.clock.advance(299);
    EXPECT_EQ(shown().size(), 5); // still the whole list
    h.time.clock.advance(1);
    EXPECT_EQ(shown(), (QStringList{"BATT_MONITOR", "FS_LONG_ACTN"}));
    // Cleared again: the whole list returns, 300 ms later.
    h.controller->setSearchQuery(QString());
    h.time.clock.advance(299);
    EXPECT_EQ(shown().size(), 2);
    h.time.clock.advance(1);
    EXPECT_EQ(shown().size(), 5);
}

TEST_F(ParametersPage, ArrivingValuesAreFilteredLiveAsRowChanges) {
    h.open(); // empty: the list is asked for
    h.until([&] { return !h.controller->isLoading(); });
    search(QStringLiteral("thr"));
    auto *model = h.controller->parametersModel();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);

    h.param(QStringLiteral("THR_MIN"), 0);
    h.param(QStringLiteral("ARSPD_USE"), 1); // not matching: no row
    h.param(QStringLiteral("THR_MAX"), 75);
    EXPECT_EQ(shown(), (QStringList{"THR_MIN", "THR_MAX"}));
    EXPECT_EQ(inserted.count(), 2);

    h.param(QStringLiteral("THR_MAX"), 80); // the same name again: replaced in place
    EXPECT_EQ(changed.count(), 1);
    const QModelIndex row = model->index(1, 0);
    const int valueText = model->roleNames().key("valueText");
    EXPECT_EQ(model->data(row, valueText).toString(), QStringLiteral("80"));
    EXPECT_EQ(resets.count(), 0);

    // The link dropped: the record's list is emptied and the page says there are none.
    h.writer.clear();
    EXPECT_TRUE(shown().isEmpty());
    h.controller->setSearchQuery(QString());
    h.time.clock.advance(300);
    EXPECT_EQ(h.controller->listState(), QStringLiteral("empty"));
}

TEST_F(ParametersPage, OpeningAndRefreshingAskForTheListOnlyWhileConnected) {
    // Not connected, empty list: the list area says to connect; refresh says it again.
    h.connection.setIsConnected(false);
    h.open();
    EXPECT_EQ(h.controller->listState(), QStringLiteral("error"));
    EXPECT_EQ(h.controller->errorMessage(), QStringLiteral("Please connect to device first"));
    h.controller->requestParameters();
    EXPECT_TRUE(h.calls.isEmpty());

    // Connected: the refresh asks, clears the error and shows loading until the request is out.
    h.connection.setIsConnected(true);
    h.controller->requestParameters();
    EXPECT_EQ(h.controller->listState(), QStringLiteral("loading"));
    h.until([&] { return !h.controller->isLoading(); });
    EXPECT_EQ(h.calls, QStringList{"request"});
    EXPECT_EQ(h.controller->listState(), QStringLiteral("empty"));

    // A failing request shows its text instead of the list; a search does not clear it.
    h.requestFails = true;
    h.controller->requestParameters();
    h.until([&] { return !h.controller->isLoading(); });
    EXPECT_EQ(h.controller->errorMessage(), QStringLiteral("link busy"));
    fill();
    search(QStringLiteral("batt"));
    EXPECT_EQ(h.controller->listState(), QStringLiteral("error"));
}

TEST_F(ParametersPage, OpeningWithAListDoesNotAskAgain) {
    fill();
    h.open();
    h.until([] { return true; });
    EXPECT_TRUE(h.calls.isEmpty());
    EXPECT_EQ(h.controller->listState(), QStringLiteral("list"));
}

TEST_F(ParametersPage, AWriteReportsTheVehiclesAnswer) {
    fill();
    h.open();
    h.run(h.controller->writeParameter(QStringLiteral("THR_MAX"), 75));
    EXPECT_EQ(h.writes(), QStringList{"set:THR_MAX=75"});
    EXPECT_EQ(h.ui.lines(), QStringList{"success: Parameters saved successfully"});
    EXPECT_EQ(h.controller->listState(), QStringLiteral("list"));

    // Refused: the error toast only, and the failure replaces the list until the next request.
    h.failing << QStringLiteral("ARSPD_USE");
    h.run(h.controller->writeParameter(QStringLiteral("ARSPD_USE"), 0));
    EXPECT_EQ(h.ui.lines().mid(1), QStringList{"error: Failed to update the parameter: the flight controller "
                                               "refused it (refused ARSPD_USE)"});
    EXPECT_EQ(h.controller->errorMessage(), QStringLiteral("the flight controller refused it (refused ARSPD_USE)"));
    h.controller->requestParameters();
    h.until([&] { return !h.controller->isLoading(); });
    EXPECT_EQ(h.controller->listState(), QStringLiteral("list"));
}

TEST(ParametersService, AWriteWithNoAdapterFailsAsNotConnected) {
    TelemetryService telemetry;
    QFuture<void> write = telemetry.setParameter(QStringLiteral("THR_MAX"), 50);
    ASSERT_TRUE(write.isFinished());
    EXPECT_THROW(write.waitForFinished(), AdapterError);
    EXPECT_EQ(telemetry.currentAdapter(), nullptr); // none was installed on the way
}

} // namespace
