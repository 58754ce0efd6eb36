/*
 * Checks saving, listing, loading, replacing and deleting of named waypoint and parameter sets
 * through DatabaseService. A manual clock supplies the save times, so the order of the lists and
 * the shown times are exact and do not depend on how fast a test runs. Several saves are not
 * awaited; the read awaited after them both orders the work and shows its result. Sets are keyed
 * by id, while names are only looked up, which is why the uniqueness of generated ids gets a test
 * of its own.
 */
#include "db_test_support.h"

#include "translations/app_translations.h"

#include <reactive/scheduler.h>

#include <cmath>
#include <limits>

namespace {

using namespace dbtest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The latitude comes from seq, so an item can still be matched to its waypoint after the service
// has renumbered it. The default frame 3 is the one whose altitudes count from home, as the check
// against kFrameRelativeAlt shows.
Waypoint wp(int seq, int command, double alt, double p4 = 0, int frame = 3) {
    Waypoint w;
    w.seq = seq;
    w.position = QGeoCoordinate(-35.36 + seq * 0.001, 149.16);
    w.altitude = alt;
    w.command = command;
    w.param1 = 1;
    w.param2 = 2;
    w.param3 = 3;
    w.param4 = p4;
    // Only a waypoint built with seq 5 carries the current flag.
    w.current = seq == 5;
    w.autocontinue = true;
    w.frame = frame;
    return w;
}

class SavedSets : public DbTest {
protected:
    sv::ScopedManualClock clock; // save times come from the scheduler's clock
    // The time is local and lies 30 s into the minute, so a save at 09:05:30 shows whether the
    // listed text cuts the seconds.
    static qint64 ms(int y, int mo, int d, int h, int mi) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, 30)).toMSecsSinceEpoch();
    }
};

TEST_F(SavedSets, WaypointSetsSaveListLoadReplaceAndDelete) {
    auto &db = service();
    // The manual clock moves by differences, so the distance from its present time to the wanted
    // one is passed.
    clock.clock.advance(ms(2025, 3, 7, 9, 5) - clock.clock.nowMs());
    // seq fields 5, 7, 9 are stored by place; a NaN yaw survives.
    db.saveWaypointSet(QStringLiteral("s1"), QStringLiteral("Survey"),
                       {wp(5, 16, 100, kNaN), wp(7, 21, 0), wp(9, 84, 30)});
    clock.clock.advance(60'000);
    // An empty set is allowed, and so is a name that differs from another only in case. The minute
    // between the saves decides which set is newest.
    db.saveWaypointSet(QStringLiteral("s2"), QStringLiteral("survey"), {});

    const QList<SavedSetEntry> sets = await(db.getSavedWaypointSets());
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0].id, "s2") << "newest first";
    EXPECT_EQ(sets[0].count, 0);
    EXPECT_EQ(sets[1].name, "Survey");
    EXPECT_EQ(sets[1].count, 3);
    EXPECT_EQ(sets[1].savedTime, "2025-03-07 09:05");
    EXPECT_EQ(sets[1].timestamp, ms(2025, 3, 7, 9, 5));

    const QList<SavedWaypointItem> items = await(db.loadWaypointSet(QStringLiteral("s1")));
    ASSERT_EQ(items.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].sequenceNumber, i);
        EXPECT_EQ(items[i].waypointSetId, "s1");
    }
    EXPECT_EQ(items[1].command, 21);
    EXPECT_TRUE(std::isnan(items[0].param4)) << "stored as NULL, read back as NaN";
    EXPECT_EQ(items[0].param1, 1);
    // The flag stays with the waypoint built as seq 5, although that is now item 0.
    EXPECT_TRUE(items[0].current);
    EXPECT_FALSE(items[1].current);
    EXPECT_TRUE(items[2].autocontinue);
    const Waypoint back = items[0].toWaypoint();
    EXPECT_EQ(back.seq, 0);
    // The place was computed from the original seq 5, latitude -35.355, and must not change when
    // the number becomes 0.
    EXPECT_EQ(back.position, wp(5, 16, 100).position);
    EXPECT_EQ(back.altitude, 100);
    EXPECT_EQ(back.frame, Waypoint::kFrameRelativeAlt);

    // Names: exact text, case counts.
    EXPECT_TRUE(await(db.isWaypointSetNameExists(QStringLiteral("Survey"))));
    EXPECT_FALSE(await(db.isWaypointSetNameExists(QStringLiteral("SURVEY"))));

    // Saving under the same id replaces name, count, time and every item.
    clock.clock.advance(60'000);
    // This save is a minute later than that of s2, so s1 moves to the head of the list.
    db.saveWaypointSet(QStringLiteral("s1"), QStringLiteral("Survey 2"), {wp(1, 20, 60)});
    const QList<SavedSetEntry> after = await(db.getSavedWaypointSets());
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].id, "s1");
    EXPECT_EQ(after[0].name, "Survey 2");
    EXPECT_EQ(after[0].count, 1);
    // One item, not four: the three of the first save must be gone.
    EXPECT_EQ(await(db.loadWaypointSet(QStringLiteral("s1"))).size(), 1);
    EXPECT_FALSE(await(db.isWaypointSetNameExists(QStringLiteral("Survey"))));

    // Delete takes the items along.
    db.deleteSavedWaypointSet(QStringLiteral("s1"));
    EXPECT_EQ(await(db.getSavedWaypointSets()).size(), 1);
    EXPECT_TRUE(await(db.loadWaypointSet(QStringLiteral("s1"))).isEmpty());
    EXPECT_FALSE(await(db.isWaypointSetNameExists(QStringLiteral("Survey 2"))));
    // The remaining set s2 has no items, so a row in this table could only be one left behind by
    // s1.
    EXPECT_EQ(scalar(*raw(), "SELECT count(*) FROM saved_waypoint_items"), 0);
    EXPECT_TRUE(await(db.loadWaypointSet(QStringLiteral("never"))).isEmpty());
}

TEST_F(SavedSets, WaypointSetsKeepAltitudesAboveHomeOnly) {
    // The language is fixed before an error text is examined.
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    auto &db = service();
    const QList<Waypoint> mixed{wp(1, 16, 120), wp(2, 16, 700, 0, 0), wp(3, 16, 650, 0, 5)};
    // Sea-level altitudes without the home altitude: refused, nothing stored.
    const std::string refused = errorOf(db.saveWaypointSet(QStringLiteral("m"), QStringLiteral("m"), mixed));
    EXPECT_NE(refused.find("2"), std::string::npos) << refused;
    // One waypoint that cannot be converted refuses the whole set; the first, already above home,
    // is not stored alone.
    EXPECT_TRUE(await(db.getSavedWaypointSets()).isEmpty());
    // With the home altitude they are turned above home.
    await(db.saveWaypointSet(QStringLiteral("m"), QStringLiteral("m"), mixed, 500.0));
    const QList<SavedWaypointItem> items = await(db.loadWaypointSet(QStringLiteral("m")));
    ASSERT_EQ(items.size(), 3);
    // Frame 3 already counts from home and stays 120. Frames 0 and 5 lose the home altitude: 700 -
    // 500 = 200 and 650 - 500 = 150.
    EXPECT_EQ(items[0].altitude, 120);
    EXPECT_EQ(items[1].altitude, 200);
    EXPECT_EQ(items[2].altitude, 150);
    // Above terrain has no fixed offset: refused even with a home altitude.
    EXPECT_NE(errorOf(db.saveWaypointSet(QStringLiteral("t"), QStringLiteral("t"),
                                         {wp(1, 16, 120), wp(2, 16, 40, 0, 10)}, 500.0))
                  .find("10"),
              std::string::npos);
    // Only m is there; the refused set t left no entry.
    EXPECT_EQ(await(db.getSavedWaypointSets()).size(), 1);
}

TEST_F(SavedSets, ParameterSetsByNameWithNotANumberValues) {
    auto &db = service();
    // Given as b, A, a and expected back as A, a, b. Names that differ only in case are separate
    // parameters.
    const QList<Parameter> params{Parameter(QStringLiteral("b"), 2.5, QStringLiteral("bee"), 0, 10, 9),
                                  Parameter(QStringLiteral("A"), kNaN, QString(), kNaN, 1, 4),
                                  Parameter(QStringLiteral("a"), -1, QStringLiteral("small a"), -5, 5, 2)};
    await(db.saveParameterSet(QStringLiteral("param_1_2"), QStringLiteral("Before flight"), params));
    const QList<SavedParameterItem> items = await(db.loadParameterSet(QStringLiteral("param_1_2")));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].parameterName, "A");
    EXPECT_EQ(items[1].parameterName, "a");
    EXPECT_EQ(items[2].parameterName, "b");
    EXPECT_TRUE(std::isnan(items[0].parameterValue));
    EXPECT_TRUE(std::isnan(items[0].parameterMin));
    EXPECT_EQ(items[0].parameterType, 4);
    EXPECT_EQ(items[2].parameterValue, 2.5);
    EXPECT_EQ(items[2].parameterDescription, "bee");
    EXPECT_EQ(items[2].parameterMax, 10);
    // The full comparison uses a parameter without NaN, because NaN equals nothing, not even
    // itself; the missing values are tested with isnan.
    EXPECT_EQ(items[1].toParameter(), params[2]);

    const QList<SavedSetEntry> sets = await(db.getSavedParameterSets());
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].count, 3);
    EXPECT_TRUE(await(db.isParameterSetNameExists(QStringLiteral("Before flight"))));

    // The same id with one parameter replaces the name and all three old items.
    await(db.saveParameterSet(QStringLiteral("param_1_2"), QStringLiteral("Again"), {params[0]}));
    EXPECT_EQ(await(db.loadParameterSet(QStringLiteral("param_1_2"))).size(), 1);
    EXPECT_EQ(await(db.getSavedParameterSets()).at(0).name, "Again");

    await(db.deleteSavedParameterSet(QStringLiteral("param_1_2")));
    EXPECT_TRUE(await(db.getSavedParameterSets()).isEmpty());
    EXPECT_TRUE(await(db.loadParameterSet(QStringLiteral("param_1_2"))).isEmpty());
    EXPECT_FALSE(await(db.isParameterSetNameExists(QStringLiteral("Again"))));
}

TEST_F(SavedSets, IdsMadeInTheSameMillisecondDiffer) {
    // The clock stands still.
    const QString w1 = DatabaseService::newWaypointSetId();
    const QString w2 = DatabaseService::newWaypointSetId();
    EXPECT_NE(w1, w2);
    // An id is a number no lower than the clock's milliseconds. It may run ahead of the clock,
    // since w2 has to differ while the time stands still.
    EXPECT_GE(w1.toLongLong(), clock.clock.nowMs());
    const QString p1 = DatabaseService::newParameterSetId();
    const QString p2 = DatabaseService::newParameterSetId();
    // The ids have the form param_number_random. The middle part must differ by itself, because a
    // random part below 1000 can repeat.
    EXPECT_NE(p1.section(QLatin1Char('_'), 1, 1), p2.section(QLatin1Char('_'), 1, 1));
    EXPECT_TRUE(p1.startsWith(QStringLiteral("param_")));
    const int random = p1.section(QLatin1Char('_'), 2, 2).toInt();
    EXPECT_TRUE(random >= 0 && random < 1000);
    // Two saves at once keep both sets.
    auto &db = service();
    db.saveParameterSet(p1, QStringLiteral("one"), {});
    db.saveParameterSet(p2, QStringLiteral("two"), {});
    // Equal ids would make the second save replace the first, leaving one set.
    EXPECT_EQ(await(db.getSavedParameterSets()).size(), 2);
}

} // namespace
