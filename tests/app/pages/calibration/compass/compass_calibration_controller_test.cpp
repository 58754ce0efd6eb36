/*
 * Checks the settings side of the compass calibration controller: what it loads from the vehicle's
 * parameter list, the detection records and health it derives from that, and the parameter writes
 * that edits cause. A case fills the list, starts the controller and reads its getters; later
 * changes to the list reach the same controller without another start. Edits go the other way,
 * through validation and sometimes a question to the user, and come out as recorded writes. Those
 * are read after a settle.
 */
#include "compass_harness.h"

#include <gtest/gtest.h>

#include <cmath>

using compasstest::CompassHarness;

namespace {

TEST(CompassSettings, WithoutOffsetsNothingLoadsAndDetectionWaits) {
    CompassHarness h;
    h.setParams({{"COMPASS_USE", 0}, {"COMPASS_LEARN", 0}, {"COMPASS_DEV_ID", 97539}});
    // COMPASS_USE and COMPASS_LEARN are listed as 0, yet the getters below still show their
    // defaults: with no offset parameter in the list, the load does not begin.
    auto &c = h.start();
    EXPECT_TRUE(c.compass1Enabled());
    EXPECT_TRUE(c.compass1External());
    EXPECT_TRUE(c.magEnable());
    EXPECT_TRUE(c.compassLearn());
    EXPECT_EQ(c.calFitness(), 16);
    // The support flags start out true, although the list holds neither COMPASS_PRIMARY nor
    // COMPASS_CAL_FIT.
    EXPECT_TRUE(c.magEnableSupported() && c.autoDeclinationSupported() && c.declinationSupported() &&
                c.compassLearnSupported() && c.primaryCompassSupported() && c.calFitnessSupported());
    EXPECT_TRUE(c.detectedCompasses().isEmpty());
    EXPECT_FALSE(c.detectionComplete());

    // An emptied list (link lost) leaves what was loaded.
    h.setTwoCompassVehicle();
    // The offsets arrive after the start, and the change of the list alone sets off the load and
    // the detection.
    ASSERT_TRUE(c.detectionComplete());
    h.telemetry->clearData();
    EXPECT_EQ(c.detectedCompasses().size(), 2);
    EXPECT_EQ(c.compass1OffsetX(), 43);
}

TEST(CompassSettings, LoadsTheMirrorAndFollowsTheList) {
    CompassHarness h;
    h.setTwoCompassVehicle();
    auto &c = h.start();
    EXPECT_TRUE(c.compass2Enabled());
    EXPECT_FALSE(c.compass3Enabled());
    EXPECT_TRUE(c.compass2Visible());
    EXPECT_TRUE(c.compass3Visible());
    EXPECT_TRUE(c.primaryCompassVisible());
    EXPECT_EQ(c.compass1OffsetZ(), -140); // truncated toward zero
    EXPECT_TRUE(c.compass1MotVisible());
    EXPECT_FALSE(c.compass2MotVisible());
    EXPECT_TRUE(c.compass1DiaVisible());
    EXPECT_FALSE(c.compass2DiaVisible());
    EXPECT_FALSE(c.compassLearn());
    EXPECT_EQ(c.supportedCompassTypes().size(), 21);

    // Switch rule: only exactly 1 is on; a later change of the list reloads.
    h.setParam(QStringLiteral("COMPASS_EXTERNAL"), 2);
    EXPECT_FALSE(c.compass1External());
    // 4097 is 4096 + 1, so two bits are set and two types drop out: 21 - 2 = 19.
    h.setParam(QStringLiteral("COMPASS_DISBLMSK"), 4097);
    EXPECT_EQ(c.supportedCompassTypes().size(), 19);
    // A value that is not finite stops the reload where it is and is logged.
    h.setParam(QStringLiteral("COMPASS_OFS2_X"), std::nan(""));
    // Compass 1 still shows its X offset although the reload stopped at compass 2.
    EXPECT_EQ(c.compass1OffsetX(), 43);
}

TEST(CompassSettings, HealthOfDetectedCompasses) {
    struct Case {
        double x, y, z;
        double use;
        const char *health;
    };
    // Health follows the length of the offset vector. 600 is still healthy and 601 is not; (3, 4,
    // 0) has length 5 and passes, while (3, 3, 0) has about 4.24 and is questionable. The
    // fractions 0.7, -0.4 and 0.9 fit the truncation toward zero, which makes them all 0. The last
    // two rows have good offsets, but a use value other than exactly 1 outranks them.
    const Case cases[] = {
        {600, 0, 0, 1, "healthy"},    {601, 0, 0, 1, "poor_calibration"}, {3, 4, 0, 1, "healthy"},
        {3, 3, 0, 1, "questionable"}, {0, 0, 0, 1, "not_calibrated"},     {0.7, -0.4, 0.9, 1, "not_calibrated"},
        {200, 0, 0, 0, "disabled"},   {200, 0, 0, 2, "disabled"},
    };
    for (const Case &k : cases) {
        CompassHarness h;
        h.setParams({{"COMPASS_USE", k.use},
                     {"COMPASS_DEV_ID", 97539},
                     {"COMPASS_OFS_X", k.x},
                     {"COMPASS_OFS_Y", k.y},
                     {"COMPASS_OFS_Z", k.z}});
        auto &c = h.start();
        // A compass that is switched off still gets its record: use affects the health, not the
        // detection.
        ASSERT_EQ(c.detectedCompasses().size(), 1);
        EXPECT_EQ(c.detectedCompasses().first().healthStatus, QString::fromLatin1(k.health)) << k.x << " " << k.y;
    }
}

TEST(CompassSettings, DetectionRecordsAndSummary) {
    CompassHarness h;
    h.setParams({{"COMPASS_USE", 1},
                 {"COMPASS_DEV_ID", 97539},
                 {"COMPASS_EXTERNAL", 1},
                 {"COMPASS_ORIENT", 4},
                 {"COMPASS_OFS_X", 30},
                 {"COMPASS_OFS_Y", 40},
                 {"COMPASS_OFS_Z", 0},
                 // slot 1: use listed, device id 0: no record
                 {"COMPASS_USE2", 1},
                 {"COMPASS_DEV_ID2", 0},
                 {"COMPASS_USE3", 0},
                 {"COMPASS_DEV_ID3", 0x0D0D09}});
    auto &c = h.start();
    const auto &records = c.detectedCompasses();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].index, 0);
    // Records keep their slot number when an earlier slot is left out, so the place in the list is
    // not the compass index: the second record is "Compass 3".
    EXPECT_EQ(records[1].index, 2);
    EXPECT_EQ(records[0].name, QStringLiteral("Compass 1"));
    EXPECT_EQ(records[1].name, QStringLiteral("Compass 3"));
    // The same id in hexadecimal: 97539 = 0x17D03.
    EXPECT_EQ(records[0].deviceIdHex, QStringLiteral("0x17D03"));
    EXPECT_EQ(records[0].orientationName, QStringLiteral("Yaw 180°"));
    // The square root of 30² + 40² + 0² is 50.
    EXPECT_DOUBLE_EQ(records[0].offsetMagnitude, 50.0);
    // The type name has to come from the device id, as nothing else is listed for this slot but
    // its use switch.
    EXPECT_EQ(records[1].type, QStringLiteral("QMC5883L"));
    const auto s = c.getCompassDetectionSummary();
    // Compass 3 is off and has no offsets, so it counts as detected and in none of the other
    // totals.
    EXPECT_EQ(s.totalDetected, 2);
    EXPECT_EQ(s.enabledCount, 1);
    EXPECT_EQ(s.calibratedCount, 1);
    EXPECT_EQ(s.externalCount, 1);
    EXPECT_EQ(s.healthyCount, 1);
    EXPECT_TRUE(s.detectionComplete);
}

// "Compass #1" is the first compass: its status text lands on the record with index 0.
TEST(CompassSettings, StatusTextLandsOnTheCompassItNames) {
    CompassHarness h;
    h.setTwoCompassVehicle();
    auto &c = h.start();
    h.writer.updateStatusText(QStringLiteral("Compass #1: id 97539, external healthy, ok"), 6);
    EXPECT_TRUE(c.detectedCompasses()[0].hasStatusTextInfo);
    // Only the part between the first and second comma is kept, without the id before it or the
    // "ok" after it.
    EXPECT_EQ(c.detectedCompasses()[0].statusTextInfo, QStringLiteral("external healthy"));
    EXPECT_TRUE(c.detectedCompasses()[0].confirmedExternal);
    EXPECT_TRUE(c.detectedCompasses()[0].statusTextHealthy);
    EXPECT_FALSE(c.detectedCompasses()[1].hasStatusTextInfo);

    h.writer.updateStatusText(QStringLiteral("Compass #2: id 131874, External"), 6);
    EXPECT_TRUE(c.detectedCompasses()[1].hasStatusTextInfo);
    // "External" with a capital does not confirm the compass as external, though the text itself
    // is stored.
    EXPECT_FALSE(c.detectedCompasses()[1].confirmedExternal);
    // No record for compass 3, and compass 0 does not exist.
    h.writer.updateStatusText(QStringLiteral("Compass #3: id 1, external"), 6);
    h.writer.updateStatusText(QStringLiteral("Compass #0: id 1, external"), 6);
    // Neither text may create a record or land on an existing slot's place in the list.
    EXPECT_EQ(c.detectedCompasses().size(), 2);
}

TEST(CompassSettings, DeclinationLoadsAsDegreesAndMinutes) {
    struct Case {
        double radians;
        int degrees, minutes;
        // An int has no negative zero, so for angles between -1° and 0° only this text carries the
        // sign.
        const char *degreesText;
    };
    // Degrees are cut toward zero and the rest is rounded to minutes without a sign. 0.2 rad is
    // about 11.459°, giving 11 and 0.459 * 60 = 27.6, so 28; -0.1 rad is about -5.730°, giving -5
    // and 44.
    const Case cases[] = {
        {0.2, 11, 28, "11"},
        {-0.1, -5, 44, "-5"},
        {-0.5 * M_PI / 180, 0, 30, "-0"}, // keeps its sign between -1° and 0°
        {0.5 * M_PI / 180, 0, 30, "0"},
        {0.99995 * M_PI / 180, 0, 60, "0"},
        {0, 0, 0, "0"},
    };
    for (const Case &k : cases) {
        CompassHarness h;
        h.setParams({{"COMPASS_OFS_X", 1}, {"COMPASS_DEC", k.radians}});
        auto &c = h.start();
        EXPECT_EQ(c.declinationDegrees(), k.degrees) << k.radians;
        EXPECT_EQ(c.declinationMinutes(), k.minutes) << k.radians;
        EXPECT_EQ(c.declinationDegreesText(), QString::fromLatin1(k.degreesText)) << k.radians;
    }
}

TEST(CompassSettings, DeclinationEditsWriteRadiansOrAreRefused) {
    struct Case {
        // Kept as typed text, since "-0" and "0" would be the same whole number but lead to -0.5°
        // and 0.5°.
        const char *degrees;
        const char *minutes;
        bool written;
        double expectedDegrees;
        const char *toast; // expected error toast, or nullptr
    };
    // Minutes extend the angle in the direction of the sign: " -12 " with 6 gives -(12 + 6/60) =
    // -12.1. The last two rows are entries still being typed, which cause neither a write nor an
    // error.
    const Case cases[] = {
        // Beyond the documented -3.142..3.142 radians: written once the user agrees.
        {"180", "59", true, 180 + 59 / 60.0, nullptr},
        {"-0", "30", true, -0.5, nullptr},
        {"0", "30", true, 0.5, nullptr},
        {" -12 ", "6", true, -12.1, nullptr},
        {"181", "0", false, 0, "Declination degrees should be between -180 and 180"},
        {"-181", "0", false, 0, "Declination degrees should be between -180 and 180"},
        {"10", "60", false, 0, "Declination minutes should be between 0 and 59"},
        {"10", "-1", false, 0, "Declination minutes should be between 0 and 59"},
        {"1.5", "0", false, 0, "Degrees and minutes must be whole numbers"},
        {"abc", "0", false, 0, "Degrees and minutes must be whole numbers"},
        {"", "0", false, 0, nullptr},
        {"-", "0", false, 0, nullptr},
    };
    for (const Case &k : cases) {
        CompassHarness h;
        h.setParams({{"COMPASS_OFS_X", 1}, {"COMPASS_DEC", 0}});
        auto &c = h.start();
        c.editDeclinationMinutes(QString::fromLatin1(k.minutes));
        h.settle();
        // The minutes edit may write or raise an error by itself, so its traces are cleared. The
        // minutes text is kept even if it was refused, and the degrees edit then judges both
        // fields together.
        h.calls.clear();
        h.ui.toasts.clear();
        c.editDeclinationDegrees(QString::fromLatin1(k.degrees));
        h.settle();
        // 180° 59' is about 3.159 rad, above 3.142, so this row alone leads to a question.
        const bool outOfRange = k.written && std::abs(k.expectedDegrees * M_PI / 180) > 3.142;
        ASSERT_EQ(h.ui.questions.size(), outOfRange ? 1 : 0) << k.degrees;
        if (outOfRange) {
            // Nothing may go out while the question is still open.
            EXPECT_TRUE(h.writes().isEmpty());
            h.answer(true);
        }
        const auto writes = h.writes();
        ASSERT_EQ(writes.size(), k.written ? 1 : 0) << k.degrees << " " << k.minutes;
        if (k.written) {
            EXPECT_EQ(writes[0].name, QStringLiteral("COMPASS_DEC"));
            EXPECT_NEAR(writes[0].value, k.expectedDegrees * M_PI / 180, 1e-12) << k.degrees;
        }
        const QStringList errors = h.ui.messages("error");
        if (k.toast)
            EXPECT_EQ(errors, QStringList{QString::fromUtf8(k.toast)}) << k.degrees << " " << k.minutes;
        else
            EXPECT_TRUE(errors.isEmpty()) << k.degrees;
    }
}

TEST(CompassSettings, ParameterWrites) {
    CompassHarness h;
    h.setTwoCompassVehicle();
    auto &c = h.start();

    c.updateParameter(QStringLiteral("COMPASS_USE2"), 0);
    // A text value is trimmed and read as a number, so " 12 " is written as 12.
    c.updateParameter(QStringLiteral("COMPASS_CAL_FIT"), QStringLiteral(" 12 "));
    h.settle();
    ASSERT_EQ(h.writes().size(), 2);
    EXPECT_EQ(h.writes()[0].name, QStringLiteral("COMPASS_USE2"));
    EXPECT_EQ(h.writes()[0].value, 0.0);
    EXPECT_EQ(h.writes()[1].value, 12.0);

    // A parameter the list does not hold, a text that is no number, a failing write.
    h.calls.clear();
    // An unlisted parameter and an unreadable number are stopped before the adapter, each with its
    // own message.
    c.updateParameter(QStringLiteral("COMPASS_OPTIONS"), 1);
    c.updateParameter(QStringLiteral("COMPASS_CAL_FIT"), QStringLiteral("twelve"));
    // The adapter's own reason, "link gone", does not reach the user, who sees a general failure
    // text.
    h.failures.insert(QStringLiteral("setParameter"), QStringLiteral("link gone"));
    c.updateParameter(QStringLiteral("COMPASS_LEARN"), 1);
    h.settle();
    EXPECT_EQ(h.writes().size(), 1); // only the failing one reached the adapter
    EXPECT_EQ(h.ui.messages("error"),
              (QStringList{QStringLiteral("Parameter COMPASS_OPTIONS is not supported in current firmware ArduPilot"),
                           QStringLiteral("Please enter a valid number"), QStringLiteral("Parameter update failed")}));
}

TEST(CompassSettings, ConfigurationCheckAndSummary) {
    CompassHarness h;
    h.setTwoCompassVehicle();
    auto &c = h.start();
    EXPECT_TRUE(c.validateCompassConfiguration().isEmpty());
    EXPECT_EQ(c.getCompassCalibrationSummary().totalCompasses, 2);
    EXPECT_EQ(c.getCompassCalibrationSummary().healthyCompasses, 2);

    // The primary number counts from 0, so 2 means the third compass, which this vehicle has
    // switched off. Zeroed offsets make compass 2 ask for recalibration.
    h.setParams({{"COMPASS_OFS2_X", 0}, {"COMPASS_OFS2_Y", 0}, {"COMPASS_OFS2_Z", 0}, {"COMPASS_PRIMARY", 2}});
    EXPECT_EQ(c.validateCompassConfiguration(), (QStringList{QStringLiteral("Primary compass not enabled"),
                                                             QStringLiteral("Compass 2 needs recalibration")}));
    EXPECT_EQ(c.getCompassCalibrationSummary().healthyCompasses, 1);

    // With no compass enabled, that is the only message; the primary setting is not reported as
    // well.
    h.setParams({{"COMPASS_USE", 0}, {"COMPASS_USE2", 0}, {"COMPASS_PRIMARY", 3}});
    EXPECT_EQ(c.validateCompassConfiguration(), QStringList{QStringLiteral("No compass enabled")});
    EXPECT_EQ(c.getCompassCalibrationSummary().totalCompasses, 0);

    // COMPASS_USE2 on but the slot not listed: counts for nothing.
    CompassHarness h2;
    h2.setParams({{"COMPASS_OFS_X", 5}, {"COMPASS_USE", 1}, {"COMPASS_USE2", 1}, {"COMPASS_PRIMARY", 1}});
    auto &c2 = h2.start();
    EXPECT_TRUE(c2.compass2Enabled());
    EXPECT_EQ(c2.getCompassCalibrationSummary().totalCompasses, 1);
    // The flag is true for a slot that the total leaves out, so it does not show by itself that
    // compass 2 is in use.
    EXPECT_TRUE(c2.getCompassCalibrationSummary().compass2Healthy);
    // Primary 1 is the second compass. Its switch is on, but an unlisted slot does not count as
    // enabled.
    EXPECT_EQ(c2.validateCompassConfiguration(), QStringList{QStringLiteral("Primary compass not enabled")});
}

} // namespace
