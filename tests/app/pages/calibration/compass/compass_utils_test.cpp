/*
 * Checks the compass helpers as plain input and output, without a vehicle. Packed device ids
 * become names and bus details, a driver bit mask becomes a list of names, and a status text
 * reaches a callback as number, id and info. Other tests cover colours, calibration texts and
 * movement hints. Expected strings are English unless a test switches the locale, which is shared
 * state, so the fixture sets it before each test.
 */
#include "pages/calibration/compass/compass_constants.h"
#include "pages/calibration/compass/compass_utils.h"
#include "translations/app_translations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

namespace {

class CompassUtilsTest : public ::testing::Test {
protected:
    // MovementSuggestion ends with the locale at zh_CN, so without this reset a later test would
    // compare Chinese texts with English ones.
    void SetUp() override { AppTranslations::instance().setLocaleName(QStringLiteral("en_US")); }
};

// Packs bus type from bit 0, bus from bit 3, address from bit 8 and device type from bit 16.
// Nothing is masked, so a bus above 31 or an address above 255 would spill into the next field.
// Type 13, address 13, bus 1, bus type 1 gives 0xD0000 + 0xD00 + 8 + 1 = 0xD0D09.
int64_t deviceId(int64_t devType, int64_t address, int64_t bus, int64_t busType) {
    return (devType << 16) | (address << 8) | (bus << 3) | busType;
}

TEST_F(CompassUtilsTest, DeviceIdsDecodeToNamesAndCardLines) {
    struct Case {
        int64_t id;
        const char *type;
        const char *detail;
    };
    // Rows with bus type 1 or 2 show bus number and address, the others only a bus name. An
    // unlisted device type is printed in hex, so 25 reads 0x19.
    const Case cases[] = {
        {deviceId(13, 13, 1, 1), "QMC5883L", "QMC5883L via I2C-1 (Addr: 0xD)"},
        {deviceId(1, 125, 0, 3), "HMC5883_OLD", "HMC5883_OLD via DRONECAN"},
        {deviceId(10, 0x0E, 2, 2), "IST8310", "IST8310 via SPI-2 (Addr: 0xE)"},
        {deviceId(3, 1, 1, 1), "Unknown(0x3)", "Unknown(0x3) via I2C-1 (Addr: 0x1)"},
        {deviceId(25, 0, 0, 4), "Unknown(0x19)", "Unknown(0x19) via SITL"},
        {deviceId(24, 0, 0, 0), "IIS2MDC", "IIS2MDC via Unknown(0)"},
        {deviceId(23, 0, 0, 7), "BMM350", "BMM350 via Unknown(7)"},
        {0, "Unknown(0x0)", "Not detected"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CompassDeviceUtils::parseArduPilotDeviceId(c.id), QString::fromLatin1(c.type)) << c.id;
        EXPECT_EQ(CompassDeviceUtils::getDetailedDeviceInfo(c.id), QString::fromLatin1(c.detail)) << c.id;
    }
    // Negative ids and types never throw.
    EXPECT_FALSE(CompassDeviceUtils::getDetailedDeviceInfo(-1).isEmpty());
    EXPECT_EQ(CompassDeviceUtils::getBusTypeString(-2), QStringLiteral("Unknown(-2)"));
    EXPECT_EQ(CompassDeviceUtils::getPriorityIdDescription(0), QStringLiteral("Auto assigned"));
    EXPECT_EQ(CompassDeviceUtils::getPriorityIdDescription(0xD0D09),
              QStringLiteral("0xD0D09")); // the card puts "Priority ID: " before it
    EXPECT_EQ(CompassDeviceUtils::getPriorityIdDescription(0xD0D09), QStringLiteral("0xD0D09"));
}

TEST_F(CompassUtilsTest, HealthColours) {
    EXPECT_EQ(CompassDeviceUtils::getHealthColor(QStringLiteral("healthy")), QColor::fromRgba(0xFF4CAF50));
    EXPECT_EQ(CompassDeviceUtils::getHealthColor(QStringLiteral("poor_calibration")), QColor::fromRgba(0xFFF44336));
    EXPECT_EQ(CompassDeviceUtils::getHealthColor(QStringLiteral("disabled")),
              CompassDeviceUtils::getHealthColor(QStringLiteral("whatever")));
}

TEST_F(CompassUtilsTest, DriverMaskLeavesTheEnabledDrivers) {
    const QStringList all = CompassDriverUtils::updateSupportedCompassTypes(0);
    ASSERT_EQ(all.size(), 21);
    EXPECT_EQ(all.first(), QStringLiteral("HMC5883"));
    EXPECT_EQ(all.last(), QStringLiteral("IIS2MDC"));

    QStringList withoutTwo = all;
    withoutTwo.removeAll(QStringLiteral("HMC5883"));
    withoutTwo.removeAll(QStringLiteral("QMC5883"));
    // 4097 is 4096 + 1, so bits 12 and 0 are set. A set bit removes its driver and the rest keep
    // their order.
    EXPECT_EQ(CompassDriverUtils::updateSupportedCompassTypes(4097), withoutTwo);

    // Bits without a driver change nothing; all named bits set leave none.
    const int64_t unnamed = (1 << 10) | (1 << 13) | (int64_t(0x1FF) << 23);
    EXPECT_EQ(CompassDriverUtils::updateSupportedCompassTypes(unnamed), all);
    // Bits 0 to 22 are 23 bits; without the unnamed 10 and 13 that leaves the 21 drivers counted
    // above.
    EXPECT_TRUE(CompassDriverUtils::updateSupportedCompassTypes(0x7FFFFF).isEmpty());
}

TEST_F(CompassUtilsTest, StatusTextParser) {
    using Hit = std::tuple<int64_t, int64_t, QString>;
    // Turns the callback into a return value: std::nullopt means the parser never called back,
    // which is how it rejects a text.
    const auto parse = [](const QString &text) {
        std::optional<Hit> hit;
        CompassStatusTextParser::parseCompassInfoFromStatusText(text, [&](int64_t n, int64_t id, const QString &info) {
            hit = Hit{n, id, info};
        });
        return hit;
    };
    // The info ends at the comma, so the health word after it is not passed on.
    EXPECT_EQ(parse(QStringLiteral("Compass #2: id 97539, external, healthy")),
              Hit(2, 97539, QStringLiteral("external")));
    EXPECT_EQ(parse(QStringLiteral("Compass #1: id 5, internal")), Hit(1, 5, QStringLiteral("internal")));
    EXPECT_EQ(parse(QStringLiteral("Compass #1: id 5, ")), Hit(1, 5, QString()));
    // The info stops before a line break instead of spilling into the next line.
    EXPECT_EQ(parse(QStringLiteral("Compass #3: id 7, internal\nmore")), std::nullopt);
    EXPECT_EQ(parse(QStringLiteral("compass #2: id 97539, external")), std::nullopt);
    // Twenty digits exceed the int64_t maximum, so the text is dropped rather than reported with a
    // wrong number.
    EXPECT_EQ(parse(QStringLiteral("Compass #99999999999999999999: id 5, internal")), std::nullopt);
    EXPECT_EQ(parse(QStringLiteral("Compass #1: id 99999999999999999999, internal")), std::nullopt);
    EXPECT_EQ(parse(QStringLiteral("PreArm: Compass not calibrated")), std::nullopt);
}

TEST_F(CompassUtilsTest, Texts) {
    EXPECT_EQ(CompassUtils::getOffsetStatusText(0, 0, 0), QStringLiteral("Not calibrated"));
    // One non-zero axis is enough to count as calibrated, whatever its sign.
    EXPECT_EQ(CompassUtils::getOffsetStatusText(0, 0, -1), QStringLiteral("Calibrated"));
    EXPECT_EQ(CompassUtils::getOrientationName(12), QStringLiteral("Pitch 180°"));
    EXPECT_EQ(CompassUtils::getOrientationName(16), QStringLiteral("Unknown (16)"));
    EXPECT_EQ(CompassUtils::getOrientationName(-1), QStringLiteral("Unknown (-1)"));
    EXPECT_EQ(CompassUtils::getCalibrationStatusText(4), QStringLiteral("Success"));
    EXPECT_EQ(CompassUtils::getCalibrationStatusText(8), QStringLiteral("Unknown status (8)"));
    EXPECT_EQ(CompassUtils::getCalibrationSuggestion(4), QString());
    EXPECT_TRUE(CompassUtils::getCalibrationSuggestion(7).startsWith(QStringLiteral("Suggestion: Movement range")));
    EXPECT_EQ(toString(CompassCalStatus::runningStepTwo), QStringLiteral("CompassCalStatus.runningStepTwo"));
}

TEST_F(CompassUtilsTest, MovementSuggestion) {
    // An axis counts only beyond 0.3 in either direction: 0.5 gives Forward, -0.31 gives Left and
    // exactly 0.3 gives nothing.
    EXPECT_EQ(CompassUtils::generateMovementSuggestion(0.5, -0.31, 0.3),
              QStringLiteral("Movement Suggestion: Please move towards Forward, Left"));
    EXPECT_EQ(CompassUtils::generateMovementSuggestion(0.3, 0, -0.3), QString());
    EXPECT_EQ(CompassUtils::generateMovementSuggestion(-1, 1, -1),
              QStringLiteral("Movement Suggestion: Please move towards Backward, Right, Down"));
    // NaN compares false with both limits, so its axis drops out while the others still count.
    EXPECT_EQ(CompassUtils::generateMovementSuggestion(std::nan(""), 0, 0.9),
              QStringLiteral("Movement Suggestion: Please move towards Up"));
    // Each language joins the directions with its own list comma.
    AppTranslations::instance().setLocaleName(QStringLiteral("zh_CN"));
    EXPECT_EQ(CompassUtils::generateMovementSuggestion(0.5, -0.31, 0.3),
              QStringLiteral("移动建议: 请向前、左方向移动"));
}

TEST_F(CompassUtilsTest, OrientationLabelsKeepTheirFirstLanguage) {
    const QString first = CompassConstants::orientationOptions().at(1).label;
    AppTranslations::instance().setLocaleName(QStringLiteral("zh_CN"));
    // Labels already built do not follow a locale change; code that needs them in another language
    // cannot rely on switching the locale.
    EXPECT_EQ(CompassConstants::orientationOptions().at(1).label, first);
    EXPECT_EQ(CompassConstants::orientationOptions().size(), 16u);
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
}

} // namespace
