// The one table of telemetry fields the screens show: every row is named in both languages, and
// every reader moves exactly when the record signal the row names fires.
#include "models/telemetry_data.h"
#include "models/telemetry_field.h"
#include "translations/app_translations.h"

#include <gtest/gtest.h>

#include <QGeoCoordinate>
#include <QMetaMethod>

#include <cmath>
#include <map>
#include <variant>
#include <vector>

namespace {

using D = TelemetryData;
using Value = std::variant<double, QString>;

// One write per record signal the table names; `step` makes every write a new value.
struct Writer {
    TelemetryField::Signal signal;
    void (*write)(D &, int step);
};

// clang-format off
const Writer kWriters[] = {
    {&D::batteryVoltageChanged, [](D &d, int s) { d.setBatteryVoltage(10 + s * 0.37); }},
    {&D::cellVoltageChanged, [](D &d, int s) { d.setCellVoltage(3 + s * 0.01); }},
    {&D::usedMahChanged, [](D &d, int s) { d.setUsedMah(100 + s); }},
    {&D::currentChanged, [](D &d, int s) { d.setCurrent(1 + s * 0.5); }},
    {&D::groundSpeedChanged, [](D &d, int s) { d.setGroundSpeed(20 + s); }},
    {&D::airSpeedChanged, [](D &d, int s) { d.setAirSpeed(30 + s); }},
    {&D::relativeAltitudeChanged, [](D &d, int s) { d.setRelativeAltitude(40 + s); }},
    {&D::absoluteAltitudeChanged, [](D &d, int s) { d.setAbsoluteAltitude(500 + s); }},
    {&D::throttleChanged, [](D &d, int s) { d.setThrottle(s); }},
    {&D::windDirectionChanged, [](D &d, int s) { d.setWindDirection(s * 3); }},
    {&D::windSpeedChanged, [](D &d, int s) { d.setWindSpeed(s * 0.7); }},
    {&D::verticalSpeedChanged, [](D &d, int s) { d.setVerticalSpeed(-s * 0.3); }},
    {&D::headingChanged, [](D &d, int s) { d.setHeading(s * 2); }},
    {&D::pitchChanged, [](D &d, int s) { d.setPitch(s * 0.4); }},
    {&D::rollChanged, [](D &d, int s) { d.setRoll(-s * 0.6); }},
    {&D::positionChanged, [](D &d, int s) { d.setPosition(QGeoCoordinate(s * 0.5, s * 0.25)); }},
    {&D::gpsFixTypeChanged, [](D &d, int s) { d.setGpsFixType(QString::number(s)); }},
    {&D::satelliteCountChanged, [](D &d, int s) { d.setSatelliteCount(s); }},
    {&D::hdopChanged, [](D &d, int s) { d.setHdop(s * 0.1); }},
    {&D::vdopChanged, [](D &d, int s) { d.setVdop(s * 0.2); }},
    {&D::courseOverGroundChanged, [](D &d, int s) { d.setCourseOverGround(s * 5); }},
    {&D::flightModeChanged, [](D &d, int s) { d.setFlightMode(QString::number(s)); }},
    {&D::armedChanged, [](D &d, int s) { d.setArmed(s % 2 == 1); }},
    {&D::landedStateChanged, [](D &d, int s) { d.setLandedState(QString::number(s)); }},
    {&D::batteryLevelChanged, [](D &d, int s) { d.setBatteryLevel(s); }},
    {&D::batteryCapacityChanged, [](D &d, int s) { d.setBatteryCapacity(1000 + s); }},
    {&D::remainingFlightTimeChanged, [](D &d, int s) { d.setRemainingFlightTime(60 * s); }},
    {&D::cpuLoadChanged, [](D &d, int s) { d.setCpuLoad(s); }},
    {&D::systemVoltageChanged, [](D &d, int s) { d.setSystemVoltage(5 + s * 0.01); }},
    {&D::boardTemperatureChanged, [](D &d, int s) { d.setBoardTemperature(20 + s); }},
    {&D::rssiChanged, [](D &d, int s) { d.setRssi(s); }},
    {&D::linkQualityChanged, [](D &d, int s) { d.setLinkQuality(100 - s); }},
    {&D::sensorHealthChanged, [](D &d, int s) {
         QVariantMap health;
         for (const char *sensor : {"3D_GYRO", "3D_ACCEL", "3D_MAG", "ABSOLUTE_PRESSURE", "GPS"})
             health.insert(QString::fromLatin1(sensor), s % 2 == 1);
         d.setSensorHealth(health);
     }},
    {&D::vibrationXChanged, [](D &d, int s) { d.setVibrationX(s * 0.11); }},
    {&D::vibrationYChanged, [](D &d, int s) { d.setVibrationY(s * 0.12); }},
    {&D::vibrationZChanged, [](D &d, int s) { d.setVibrationZ(s * 0.13); }},
};
// clang-format on

// Signals counted by their index in the record's meta-object.
int indexOf(TelemetryField::Signal signal) { return QMetaMethod::fromSignal(signal).methodIndex(); }

Value read(const TelemetryField &field, const D &d) {
    if (field.read)
        return field.read(d);
    return field.readText(d);
}

// Equal, counting not-a-number (a position not yet known) as equal to itself.
bool same(const Value &a, const Value &b) {
    if (std::holds_alternative<double>(a) && std::holds_alternative<double>(b) && std::isnan(std::get<double>(a)))
        return std::isnan(std::get<double>(b));
    return a == b;
}

TEST(TelemetryFieldTable, EveryRowIsTranslatedAndItsReaderFollowsItsSignal) {
    const AppTranslations &tr = AppTranslations::instance();
    const auto table = [&tr](const char *locale) -> const AppTranslations::Table * {
        for (const auto &[name, keys] : tr.keys())
            if (name == QLatin1String(locale))
                return &keys;
        return nullptr;
    };
    const AppTranslations::Table *en = table("en_US");
    const AppTranslations::Table *zh = table("zh_CN");
    ASSERT_TRUE(en && zh);

    const auto fields = TelemetryField::all();
    ASSERT_EQ(fields.size(), size_t(TelemetryField::Count));
    for (int i = 0; i < TelemetryField::Count; ++i) {
        const TelemetryField &f = fields[size_t(i)];
        SCOPED_TRACE(f.labelKey);
        EXPECT_EQ(f.id, i) << "rows in the order of their ids";
        EXPECT_EQ(&TelemetryField::of(f.id), &f);
        for (const char *key : {f.labelKey, f.unitKey}) {
            if (!key)
                continue;
            EXPECT_TRUE(en->contains(QString::fromLatin1(key))) << key << " in English";
            EXPECT_TRUE(zh->contains(QString::fromLatin1(key))) << key << " in Chinese";
        }
        EXPECT_FALSE(f.iconText().isEmpty());
        EXPECT_FALSE(f.read && f.readText) << "one reader at most";
        if (f.read || f.readText) {
            ASSERT_NE(f.changed, nullptr) << "a reader needs the signal that moves it";
            bool writable = false;
            for (const Writer &w : kWriters)
                writable = writable || w.signal == f.changed;
            EXPECT_TRUE(writable) << "the test has no write for this row's signal";
        }
    }

    // Write each field in turn. A reader may move only when its own signal fires, and must move
    // whenever it does.
    D data;
    std::map<int, int> fired;
    for (const Writer &w : kWriters)
        QObject::connect(&data, w.signal, &data, [&fired, signal = indexOf(w.signal)] { ++fired[signal]; });
    // Two rounds, so that each flag is written both ways.
    for (int round = 0; round < 2; ++round) {
        for (const Writer &w : kWriters) {
            const int step = int(&w - kWriters) * 2 + 1 + round;
            std::vector<Value> before;
            for (const TelemetryField &f : fields)
                before.push_back(f.read || f.readText ? read(f, data) : Value());
            fired.clear();
            w.write(data, step);
            ASSERT_EQ(fired[indexOf(w.signal)], 1) << "the write itself moves its field";
            for (const TelemetryField &f : fields) {
                if (!f.read && !f.readText)
                    continue;
                SCOPED_TRACE(f.labelKey);
                const bool moved = !same(read(f, data), before[size_t(f.id)]);
                const bool signalled = fired[indexOf(f.changed)] > 0;
                EXPECT_EQ(moved, signalled)
                    << "signalled " << signalled << ", moved " << moved << " on write #" << (&w - kWriters);
            }
        }
    }
}

} // namespace
