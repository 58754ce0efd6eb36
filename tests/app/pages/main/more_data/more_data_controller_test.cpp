// The more-data dialog's controller on a real telemetry record: the colour limits at their
// boundaries, the coordinate shown and copied, the sensor chips, the texts of both languages and
// the cards following the record while the dialog is open.
#include "models/telemetry_writer.h"
#include "pages/main/more_data/flight_totals.h"
#include "pages/main/more_data/more_data_controller.h"
#include "states/connection_state.h"
#include "translations/app_translations.h"

#include <reactive/scheduler.h>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

using C = MoreDataController;

// A controller on a record that still holds its start values; no totals are set. The controller is
// declared last, so it is destroyed before the record it points to, and the manual clock is in
// place before it is built.
struct Dialog {
    Dialog() {
        AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
        controller.setTelemetry(&record);
    }
    // Done in the destructor so that the language is restored even when a failed ASSERT leaves the
    // test early.
    ~Dialog() { AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US"))); }

    // Gives a reference into the section's rows, so use it before the record changes; the tests
    // call row() again after each write.
    const MoreDataSection::Row &row(int section, int index) const {
        return controller.section(section)->rows().at(static_cast<size_t>(index));
    }

    sv::ScopedManualClock time;
    TelemetryWriter writer;
    TelemetryData &record = writer.data();
    MoreDataController controller;
};

TEST(MoreDataController, ColourLimitsAtTheirBoundaries) {
    struct Case {
        const char *what;
        // Applied to a new record, so a case has to write all it depends on.
        std::function<void(TelemetryWriter &)> set;
        int section;
        int row;
        QString text;
        C::Level level;
    };
    // A limit itself belongs to the worse colour, whichever direction is bad. For the battery,
    // where low is bad, 51 is Good, 50 Caution, 21 still Caution and 20 Bad; for the processor,
    // where high is bad, 69 is Good, 70 Caution and 90 Bad. 601 s is 10.02 min, shown as 10.0 but
    // above the limit and so Good.
    const Case cases[] = {
        {"battery 50", [](TelemetryWriter &t) { t.setBatteryLevel(50); }, C::Battery, 2, "50%", C::Caution},
        {"battery 51", [](TelemetryWriter &t) { t.setBatteryLevel(51); }, C::Battery, 2, "51%", C::Good},
        {"battery 20", [](TelemetryWriter &t) { t.setBatteryLevel(20); }, C::Battery, 2, "20%", C::Bad},
        {"battery 21", [](TelemetryWriter &t) { t.setBatteryLevel(21); }, C::Battery, 2, "21%", C::Caution},
        // Both read 10.0 min; the colour goes by the unrounded minutes.
        {"time 600 s", [](TelemetryWriter &t) { t.updateBatteryExtendedInfo(0, 600, 0); }, C::Battery, 4, "10.0min",
         C::Caution},
        {"time 601 s", [](TelemetryWriter &t) { t.updateBatteryExtendedInfo(0, 601, 0); }, C::Battery, 4, "10.0min",
         C::Good},
        {"time 300 s", [](TelemetryWriter &t) { t.updateBatteryExtendedInfo(0, 300, 0); }, C::Battery, 4, "5.0min",
         C::Bad},
        // No estimate (a new record, or one without capacity or current) is no time at all, not 0.
        {"no estimate yet", [](TelemetryWriter &) {}, C::Battery, 4, "--", C::Plain},
        {"estimate lost",
         [](TelemetryWriter &t) {
             // 916 s fits the pack named further down: 3,300 - 500 = 2,800 mAh, at 11 A about
             // 0.2545 h or 916 s, shown as 15.3 min. It is written first so that there is an
             // estimate to lose.
             t.setRemainingFlightTime(916);
             t.setRemainingFlightTime(std::nullopt);
         },
         C::Battery, 4, "--", C::Plain},
        {"after a lost link",
         [](TelemetryWriter &t) {
             t.setRemainingFlightTime(916);
             // Emptying the record must remove the estimate, not set it to 0, which would read
             // 0.0min in the bad colour like the empty pack.
             t.clear();
         },
         C::Battery, 4, "--", C::Plain},
        {"3,300 mAh, 500 used, 11 A", [](TelemetryWriter &t) { t.setRemainingFlightTime(916); }, C::Battery, 4,
         "15.3min", C::Good},
        {"empty pack", [](TelemetryWriter &t) { t.setRemainingFlightTime(0); }, C::Battery, 4, "0.0min", C::Bad},
        {"cpu 69", [](TelemetryWriter &t) { t.updateSystemStatus(69, 5, 30); }, C::System, 0, "69%", C::Good},
        {"cpu 70", [](TelemetryWriter &t) { t.updateSystemStatus(70, 5, 30); }, C::System, 0, "70%", C::Caution},
        {"cpu 90", [](TelemetryWriter &t) { t.updateSystemStatus(90, 5, 30); }, C::System, 0, "90%", C::Bad},
        {"temp 59.9", [](TelemetryWriter &t) { t.updateSystemStatus(0, 5, 59.9); }, C::System, 2, "59.9°C", C::Good},
        {"temp 60", [](TelemetryWriter &t) { t.updateSystemStatus(0, 5, 60.0); }, C::System, 2, "60.0°C", C::Caution},
        {"temp 80", [](TelemetryWriter &t) { t.updateSystemStatus(0, 5, 80.0); }, C::System, 2, "80.0°C", C::Bad},
        {"rssi 80", [](TelemetryWriter &t) { t.updateRssi(80); }, C::System, 3, "80%", C::Caution},
        {"rssi 81", [](TelemetryWriter &t) { t.updateRssi(81); }, C::System, 3, "81%", C::Good},
        {"rssi 50", [](TelemetryWriter &t) { t.updateRssi(50); }, C::System, 3, "50%", C::Bad},
        {"lq 81", [](TelemetryWriter &t) { t.updateLinkQuality(81); }, C::System, 4, "81%", C::Good},
        {"lq 50", [](TelemetryWriter &t) { t.updateLinkQuality(50); }, C::System, 4, "50%", C::Bad},
        // Both read 1.00; the colour goes by the unrounded value.
        {"vibration 0.999", [](TelemetryWriter &t) { t.updateVibration(0.999, 0, 0); }, C::Environment, 2, "1.00m/s²",
         C::Good},
        {"vibration 1.0", [](TelemetryWriter &t) { t.updateVibration(1.0, 0, 0); }, C::Environment, 2, "1.00m/s²",
         C::Caution},
        {"vibration z 2.0", [](TelemetryWriter &t) { t.updateVibration(0, 0, 2.0); }, C::Environment, 4, "2.00m/s²",
         C::Bad},
    };
    for (const Case &c : cases) {
        // A new dialog per case keeps the values of one case from reaching the next.
        Dialog d;
        c.set(d.writer);
        const auto &r = d.row(c.section, c.row);
        EXPECT_EQ(r.value, c.text) << c.what;
        EXPECT_EQ(r.level, c.level) << c.what;
    }
}

TEST(MoreDataController, ValuesWithoutALimitStayPlainAndFollowTheirFormats) {
    Dialog d;
    // Values that need rounding are chosen on purpose: 12.346 becomes 12.35, and the ties 7.25 and
    // -1.25 go away from zero, to 7.3 and -1.3.
    d.writer.updateBattery(80, 12.346, 7.25);
    d.writer.updateBatteryExtendedInfo(5000, 1200, 20);
    d.writer.setVerticalSpeed(-1.25);
    d.writer.setThrottle(42);
    d.writer.updateWind(3.45, 271.06);
    d.writer.updateGpsAccuracy(0.84, 1.26);
    d.writer.setCourseOverGround(359.96);
    EXPECT_EQ(d.row(C::Battery, 0).value, "12.35V");
    // Plain means that the value has no colour limit, as opposed to Good, which means that it
    // passed one.
    EXPECT_EQ(d.row(C::Battery, 0).level, C::Plain);
    EXPECT_EQ(d.row(C::Battery, 1).value, "7.3A");
    EXPECT_EQ(d.row(C::Battery, 3).value, "5000mAh");
    EXPECT_EQ(d.row(C::Flight, 3).value, "-1.3m/s");
    EXPECT_EQ(d.row(C::Flight, 4).value, "42%");
    EXPECT_EQ(d.row(C::Environment, 0).value, "3.5m/s");
    EXPECT_EQ(d.row(C::Environment, 1).value, "271.1°");
    EXPECT_EQ(d.row(C::Gps, 2).value, "0.8"); // HDOP and VDOP are ratios
    EXPECT_EQ(d.row(C::Gps, 3).value, "1.3");
    // 359.96 rounds up to 360.0; the text is not wrapped round to 0.0.
    EXPECT_EQ(d.row(C::Gps, 4).value, "360.0°");
    // The record's start values, as a fresh link shows them.
    EXPECT_EQ(d.row(C::Gps, 0).value, "NO_GPS");
    // No totals were given to this dialog, so the Performance card has to manage without them and
    // shows zeros.
    EXPECT_EQ(d.row(C::Performance, 0).value, "0.0m");
    EXPECT_EQ(d.row(C::Performance, 3).value, "0.00km");
}

TEST(MoreDataController, CopyGivesTheFullCoordinateWhileTheCardShowsSixDecimals) {
    Dialog d;
    // Both have more decimals than the card shows, so a copy taken from the shown text would
    // differ.
    d.writer.updatePosition(QGeoCoordinate(22.543123456789, 113.9412345678901));
    const auto &latitude = d.row(C::Position, 1);
    EXPECT_EQ(latitude.value, "22.543123°");
    EXPECT_EQ(latitude.copyValue, "22.543123456789");
    EXPECT_EQ(d.row(C::Position, 0).value, "113.941235°");
    EXPECT_EQ(d.row(C::Position, 0).copyValue, "113.9412345678901");
    // Altitudes have no copy button.
    EXPECT_TRUE(d.row(C::Position, 2).copyValue.isEmpty());

    QSignalSpy notice(&d.controller, &MoreDataController::copyNoticeVisibleChanged);
    d.controller.copy(latitude.copyValue);
    // The clipboard belongs to the application object, so one must exist when this runs. The
    // copied text carries no degree sign.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "22.543123456789");
    EXPECT_TRUE(d.controller.copyNoticeVisible());
    d.time.clock.advance(999);
    EXPECT_TRUE(d.controller.copyNoticeVisible());
    // A second copy keeps the notice up for another full second.
    d.controller.copy(d.row(C::Position, 0).copyValue);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "113.9412345678901");
    // 1,998 ms after the first copy, well past its own second: the second copy must have restarted
    // the timer. One more millisecond completes the second that began with the second copy.
    d.time.clock.advance(999);
    EXPECT_TRUE(d.controller.copyNoticeVisible());
    d.time.clock.advance(1);
    EXPECT_FALSE(d.controller.copyNoticeVisible());
    // Shown once and hidden once; copying again while the notice is up reports no change.
    EXPECT_EQ(notice.count(), 2);
}

TEST(MoreDataController, CopyTextIsTheShortestRoundTripWithoutExponent) {
    struct Case {
        double degrees;
        QString shown;
        QString copied;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 0.00001 must not turn into 1e-05 when copied. -0.0000001 rounds to zero on the card and
    // loses its minus sign there, but the copy keeps sign and digits. NaN shows as dashes and
    // copies as nothing.
    for (const Case &c : {Case{0.0, "0.000000°", "0"}, Case{-180.0, "-180.000000°", "-180"},
                          Case{0.00001, "0.000010°", "0.00001"}, Case{-33.8688197, "-33.868820°", "-33.8688197"},
                          Case{-0.0000001, "0.000000°", "-0.0000001"}, Case{nan, "--", ""}}) {
        EXPECT_EQ(C::coordinateText(c.degrees), c.shown) << c.degrees;
        EXPECT_EQ(C::coordinateCopyText(c.degrees), c.copied) << c.degrees;
        // The copy must parse back to exactly the same double, hence no tolerance. NaN is left
        // out: its copy is empty, and NaN does not equal itself.
        if (!c.copied.isEmpty())
            EXPECT_EQ(c.copied.toDouble(), c.degrees);
    }
}

TEST(MoreDataController, SensorChipsReadTheHealthMapAndCountMissingOnesUnhealthy) {
    Dialog d;
    // Puts label, text and level of the chips into one string, so a single comparison also covers
    // their order and number. A level other than Good or Bad would show up as "/?".
    const auto chips = [&d] {
        QStringList out;
        for (const auto &r : d.controller.section(C::Sensors)->rows())
            out << r.label + "=" + r.value + (r.level == C::Good ? "/good" : r.level == C::Bad ? "/bad" : "/?");
        return out.join(", ");
    };
    EXPECT_TRUE(d.controller.section(C::Sensors)->sensors());
    // The health map is still empty here, yet all five chips are present: the list of chips is
    // fixed and does not come from the map.
    EXPECT_EQ(chips(), "3D Gyro=ERR/bad, 3D Accelerometer=ERR/bad, 3D Magnetometer=ERR/bad, Barometer=ERR/bad, "
                       "GPS=ERR/bad");
    // The barometer is left out and the magnetometer reported false; both must end as ERR. The
    // keys are sensor codes, while the chips carry separate labels.
    d.writer.setSensorHealth({{"3D_GYRO", true}, {"3D_ACCEL", true}, {"3D_MAG", false}, {"GPS", true}});
    EXPECT_EQ(chips(), "3D Gyro=OK/good, 3D Accelerometer=OK/good, 3D Magnetometer=ERR/bad, Barometer=ERR/bad, "
                       "GPS=OK/good");
    EXPECT_EQ(d.row(C::Sensors, 0).icon, "check_circle");
    EXPECT_EQ(d.row(C::Sensors, 2).icon, "error");
}

TEST(MoreDataController, TextsFollowTheLanguage) {
    Dialog d;
    d.writer.setSatelliteCount(12);
    d.writer.setArmed(true);
    // The English count has no unit, whereas the Chinese one below ends in a counting word.
    EXPECT_EQ(d.row(C::Gps, 1).value, "12");
    EXPECT_EQ(d.row(C::Flight, 1).label, "Lock State");
    EXPECT_EQ(d.row(C::Flight, 1).value, "Armed");
    EXPECT_EQ(d.row(C::Flight, 1).icon, "lock_open");
    // Armed is the state to watch, so it gets the open lock and Caution; disarmed gets the closed
    // lock and Good.
    EXPECT_EQ(d.row(C::Flight, 1).level, C::Caution);
    EXPECT_EQ(d.row(C::Performance, 2).value, "0.0min");
    EXPECT_EQ(d.controller.section(C::Position)->title(), "POS");

    QSignalSpy titles(d.controller.section(C::Position), &MoreDataSection::titleChanged);
    AppTranslations::instance().setLocale(QLocale(QStringLiteral("zh_CN")));
    // One language switch reports the title once; the spy is set up before the switch so as not to
    // miss it.
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(d.controller.section(C::Position)->title(), "位置信息");
    EXPECT_EQ(d.row(C::Gps, 1).value, "12颗");
    EXPECT_EQ(d.row(C::Flight, 1).label, "锁定状态");
    EXPECT_EQ(d.row(C::Flight, 1).value, "已解锁");
    EXPECT_EQ(d.row(C::Performance, 2).value, "0.0分钟");
    // The record changes while Chinese is active, so the rebuilt row must use the current
    // language, not the one the dialog started with.
    d.writer.setArmed(false);
    EXPECT_EQ(d.row(C::Flight, 1).value, "已锁定");
    EXPECT_EQ(d.row(C::Flight, 1).icon, "lock");
    EXPECT_EQ(d.row(C::Flight, 1).level, C::Good);

    // No label or value of either language is a bare key.
    for (const char *locale : {"en_US", "zh_CN"}) {
        AppTranslations::instance().setLocale(QLocale(QString::fromLatin1(locale)));
        for (int s = 0; s < C::SectionCount; ++s) {
            // A key contains dots and a title has none, so any dot gives an untranslated title
            // away.
            EXPECT_FALSE(d.controller.section(s)->title().contains('.')) << locale << " " << s;
            for (const auto &r : d.controller.section(s)->rows()) {
                EXPECT_FALSE(r.label.startsWith("data.")) << locale << " " << r.label.toStdString();
                // Values may contain a dot, as in "0.0min", so the check looks for parts of the
                // keys instead.
                EXPECT_FALSE(r.value.contains("display.unit") || r.value.contains("sensor.") ||
                             r.value.contains("locked"))
                    << locale << " " << r.value.toStdString();
            }
        }
    }
}

TEST(MoreDataController, OnlyTheChangedRowOfTheCardIsReported) {
    Dialog d;
    MoreDataSection *system = d.controller.section(C::System);
    // Both spies start before the first write: the card must report single rows and must not reset
    // its model, which would make a view rebuild the whole card.
    QSignalSpy changed(system, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(system, &QAbstractItemModel::modelReset);
    d.writer.updateRssi(90);
    ASSERT_EQ(changed.count(), 1);
    // The first argument of dataChanged is the top left index; row 3 of this card is the RSSI.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 3);
    EXPECT_EQ(system->data(system->index(3), MoreDataSection::ValueRole).toString(), "90%");
    EXPECT_EQ(system->data(system->index(3), MoreDataSection::LevelRole).toInt(), C::Good);
    // Another card's field leaves this one alone.
    d.writer.updateWind(5, 90);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(reset.count(), 0);

    // Another record replaces the first; once it is gone the cards fall back to the start
    // values instead of reading freed memory.
    auto other = std::make_unique<TelemetryWriter>();
    other->updateRssi(40);
    d.controller.setTelemetry(&other->data());
    EXPECT_EQ(d.row(C::System, 3).value, "40%");
    // The old record is still alive and changing; its writes must no longer reach the cards.
    d.writer.updateRssi(99);
    EXPECT_EQ(d.row(C::System, 3).value, "40%");
    other.reset();
    // A language change makes the cards build their texts again, which forces a read with the
    // record already gone.
    AppTranslations::instance().setLocale(QLocale(QStringLiteral("zh_CN")));
    // 0% is the start value; 40% would mean that the text still came from the destroyed record.
    EXPECT_EQ(d.row(C::System, 3).value, "0%");
}

// The width is 500 from a 600 window up and 90% of the window below: 599 gives 539.1, wider than
// at 600, and 400 gives 360.
TEST(MoreDataController, DialogWidthFollowsTheWindow) {
    EXPECT_DOUBLE_EQ(C::dialogWidth(1280), 500);
    EXPECT_DOUBLE_EQ(C::dialogWidth(600), 500);
    EXPECT_DOUBLE_EQ(C::dialogWidth(599), 539.1);
    EXPECT_DOUBLE_EQ(C::dialogWidth(400), 360);
}

} // namespace
