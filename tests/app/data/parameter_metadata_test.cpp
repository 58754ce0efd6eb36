/*
 * Checks the parameter metadata table through its lookup functions: first single entries with
 * known contents, then the rules of the lookup, then properties of the table as a whole. Tests
 * that read a known entry go through entry(), which throws when the name is absent, so a missing
 * name fails that test instead of dereferencing null. Two tests hold the table against the
 * parameter list of the simulated vehicle, one by name and one by value. The tests share no state
 * and can run in any order.
 */
#include "data/parameter_metadata.h"
#include "utils/number_format_util.h"
#include "sim_vehicle.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::int64_t, std::string>>;

// Throws because gtest's ASSERT macros return without a value and so do not compile in a function
// that returns a reference. GoogleTest reports the exception as a failure of the running test and
// goes on with the next one.
const ParameterMetadataEntry &entry(const char *name) {
    const ParameterMetadataEntry *e = ParameterMetadata::find(QString::fromLatin1(name));
    if (!e)
        throw std::runtime_error(std::string("no entry for ") + name);
    return *e;
}

// Copies the values into owning pairs, so that one EXPECT_EQ compares count, order, keys and
// labels together. The labels become std::string because comparing C strings with == would compare
// addresses, not text.
Pairs valuesOf(const ParameterMetadataEntry &e) {
    Pairs out;
    for (const ParameterMetadataValue &v : e.valueList())
        out.emplace_back(v.key, v.label);
    return out;
}

TEST(ParameterMetadata, EnumeratedEntriesKeepDocumentationOrderAndBoundsFromKeys) {
    const ParameterMetadataEntry &serial = entry("SERIAL1_PROTOCOL");
    // Has to be an ASSERT: the next lines index into values, which must not happen when there are
    // none.
    ASSERT_TRUE(serial.hasValues());
    EXPECT_EQ(serial.values[0].key, -1);
    EXPECT_STREQ(serial.values[0].label, "None");
    EXPECT_STREQ(serial.labelOf(26), "Vantrel");
    EXPECT_STREQ(serial.labelOf(50), "IOMCU");
    // The bounds come from the keys: -1 (None) is the lowest and 50 (IOMCU) the highest, so an
    // added key outside this span moves min or max.
    EXPECT_EQ(serial.min, -1.0);
    EXPECT_EQ(serial.max, 50.0);
    EXPECT_FALSE(serial.hasBitmask());

    const Pairs relay = valuesOf(entry("RELAY1_PIN"));
    // Guards the three indexed reads below. Only the leading keys are pinned, so more pins may
    // follow them.
    ASSERT_GE(relay.size(), 3u);
    EXPECT_EQ(relay[0].first, -1);
    EXPECT_EQ(relay[1].first, 49);
    EXPECT_EQ(relay[2].first, 50);

    EXPECT_EQ(valuesOf(entry("Q_ENABLE")), (Pairs{{0, "Disable"}, {1, "Enable"}, {2, "Enable VTOL AUTO"}}));
    const Pairs osd = valuesOf(entry("OSD_TYPE"));
    // front() and back() on an empty vector are undefined, so the test stops here if nothing was
    // found.
    ASSERT_FALSE(osd.empty());
    EXPECT_EQ(osd.front(), (std::pair<std::int64_t, std::string>{0, "None"}));
    EXPECT_EQ(osd.back(), (std::pair<std::int64_t, std::string>{5, "MSP_DISPLAYPORT"}));

    const ParameterMetadataEntry &orientation = entry("AHRS_ORIENTATION");
    EXPECT_EQ(orientation.min, 0.0);
    EXPECT_EQ(orientation.max, 102.0);
    EXPECT_TRUE(orientation.rebootRequired); // documented in prose only, carried as a flag

    const ParameterMetadataEntry &baud = entry("SERIAL1_BAUD");
    // A key is not the rate its label shows: 57 is labelled 57600. The bounds are therefore in
    // keys as well, not in label values.
    EXPECT_STREQ(baud.labelOf(57), "57600");
    EXPECT_EQ(baud.min, 1.0);
    EXPECT_EQ(baud.max, 12500000.0);
}

// Keys are integers, so a documented key with a fraction cannot be kept. What remains decides the
// range: when an integer key survives, the bounds follow it; when none does, the entry counts as a
// plain number with its documented range.
TEST(ParameterMetadata, FractionalValueKeysAreDroppedWithTheirRange) {
    for (const char *name : {"ACRO_RP_EXPO", "ACRO_Y_EXPO", "PILOT_Y_EXPO", "Q_PLT_Y_EXPO", "IM_ACRO_COL_EXP"}) {
        SCOPED_TRACE(name);
        const ParameterMetadataEntry &e = entry(name);
        // Key 0 is the only one left, so the bounds taken from the keys collapse to 0 and 0.
        EXPECT_EQ(valuesOf(e), (Pairs{{0, "Disabled"}}));
        EXPECT_EQ(e.min, 0.0);
        EXPECT_EQ(e.max, 0.0);
    }
    // Only fractional keys: no named values, the documented range stands.
    const ParameterMetadataEntry &tc = entry("Q_A_INPUT_TC");
    EXPECT_FALSE(tc.hasValues());
    EXPECT_EQ(tc.min, 0.0);
    EXPECT_EQ(tc.max, 1.0);
}

TEST(ParameterMetadata, BitMasksHaveNoValuesAndNoRange) {
    for (const char *name : {"ARMING_CHECK", "LOG_BITMASK", "RC_OPTIONS"}) {
        SCOPED_TRACE(name);
        const ParameterMetadataEntry &e = entry(name);
        EXPECT_TRUE(e.hasBitmask());
        EXPECT_FALSE(e.hasValues());
        // Both bounds are 0, the same pair that the sole key 0 gives in the test above. The bounds
        // alone cannot tell the two kinds apart; hasBitmask() does.
        EXPECT_EQ(e.min, 0.0);
        EXPECT_EQ(e.max, 0.0);
    }
}

TEST(ParameterMetadata, RangesAndUnitWords) {
    const ParameterMetadataEntry &thrMax = entry("THR_MAX");
    EXPECT_EQ(thrMax.min, 0.0);
    EXPECT_EQ(thrMax.max, 100.0);
    EXPECT_STREQ(thrMax.units, "percent");

    const ParameterMetadataEntry &osdX = entry("OSD1_ALTITUDE_X");
    EXPECT_EQ(osdX.min, 0.0);
    EXPECT_EQ(osdX.max, 59.0);
    EXPECT_FALSE(osdX.hasUnits());

    EXPECT_STREQ(entry("SERVO1_MIN").units, "PWM in microseconds");
    EXPECT_STREQ(entry("WP_RADIUS").units, "meters");
    EXPECT_STREQ(entry("Q_A_INPUT_TC").units, "seconds");
}

TEST(ParameterMetadata, PlaneDocumentationWinsOverCopter) {
    // Both vehicles document these names with different meanings, so the label shows whose text
    // was used: mode 0 is Manual in ArduPlane but Stabilize in ArduCopter, and battery action 1 is
    // RTL in ArduPlane but Land in ArduCopter.
    EXPECT_STREQ(entry("FLTMODE1").labelOf(0), "Manual");
    EXPECT_STREQ(entry("BATT_FS_LOW_ACT").labelOf(1), "RTL");
}

TEST(ParameterMetadata, NamesMatchExactly) {
    // The lookup neither folds case, trims spaces nor accepts a prefix, and an empty or null view
    // is a plain miss.
    EXPECT_EQ(ParameterMetadata::find(u"serial1_protocol"), nullptr);
    EXPECT_EQ(ParameterMetadata::find(u""), nullptr);
    EXPECT_EQ(ParameterMetadata::find(QStringView()), nullptr);
    EXPECT_EQ(ParameterMetadata::find(u" SERIAL1_PROTOCOL"), nullptr);
    EXPECT_EQ(ParameterMetadata::find(u"SERIAL1_PROTOCO"), nullptr);
    // SERIAL1_PROTOCOL has 16 characters, the greatest length EveryEntryIsWellFormed accepts. A
    // lookup that cut its argument to 16 would wrongly find this name of 17.
    EXPECT_EQ(ParameterMetadata::find(u"SERIAL1_PROTOCOLX"), nullptr);
    EXPECT_EQ(ParameterMetadata::find(u"SERIAL1_PROTOCOL\u00e9"), nullptr);
    EXPECT_EQ(ParameterMetadata::find(u"CAM1_RC_TYPE"), nullptr); // left out on purpose
    EXPECT_NE(ParameterMetadata::find(u"FLTMODE_GCSBLOCK"), nullptr);
    EXPECT_NE(ParameterMetadata::find(u"SIM_ENGINE_FAIL"), nullptr);

    // The first and last names of the table are found too.
    const auto all = ParameterMetadata::entries();
    ASSERT_FALSE(all.empty());
    // Addresses are compared, not contents: find() has to return a pointer into the table that
    // entries() exposes. The two ends are where a search over a sorted table most easily misses by
    // one.
    EXPECT_EQ(ParameterMetadata::find(QString::fromLatin1(all.front().name)), &all.front());
    EXPECT_EQ(ParameterMetadata::find(QString::fromLatin1(all.back().name)), &all.back());
}

TEST(ParameterMetadata, MapAndDescriptionForms) {
    EXPECT_FALSE(ParameterMetadata::getMetadata(QStringLiteral("serial1_protocol")).has_value());
    // A QString compares equal to QString() whether it is null or merely empty, so this accepts
    // both.
    EXPECT_EQ(ParameterMetadata::description(QStringLiteral("NO_SUCH_NAME")), QString());

    const auto map = ParameterMetadata::getMetadata(QStringLiteral("THR_MAX"));
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->value(QStringLiteral("units")).toString(), QStringLiteral("percent"));
    EXPECT_EQ(map->value(QStringLiteral("max")).toDouble(), 100.0);
    // An entry without named values leaves the key out of the map, so callers can test for its
    // presence.
    EXPECT_FALSE(map->contains(QStringLiteral("values")));
    EXPECT_EQ(ParameterMetadata::description(QStringLiteral("THR_MAX")),
              QString::fromUtf8(entry("THR_MAX").description));
}

// The simulated vehicle serves a real ArduPlane's list: every name it serves is documented. The
// failure message lists the names without an entry.
TEST(ParameterMetadata, EveryNameTheSimulatedPlaneServesHasAnEntry) {
    const auto served = sim::planeParameters();
    // An empty or shortened list would let the loop below pass without checking much, so the size
    // is asserted first.
    ASSERT_GT(served.size(), 1000u);
    QStringList undocumented;
    for (const sim::Parameter &p : served)
        if (!ParameterMetadata::find(p.name))
            undocumented.append(p.name);
    EXPECT_TRUE(undocumented.isEmpty()) << undocumented.size() << " served names without an entry: "
                                        << undocumented.join(QLatin1Char(' ')).toStdString();
}

// Every value the simulated plane serves is one the documentation allows: inside the documented
// range where there is one, and a named value for enumerated parameters (compared as the card and
// editors do, truncated toward zero). The firmware's own values win over the documentation, so a
// value the documentation does not cover is listed here with the reason instead of loosening the
// check; any other offender fails with its name and value.
TEST(ParameterMetadata, EveryValueTheSimulatedPlaneServesIsDocumented) {
    // name -> why the firmware's value is right although the documentation says otherwise
    const std::map<QString, const char *> knownExceptions = {
        {QStringLiteral("AIRSPEED_STALL"), "0 means the firmware uses the minimum flying airspeed instead"},
        {QStringLiteral("CRASH_ACC_THRESH"), "0 turns the impact check off"},
        {QStringLiteral("RELAY1_PIN"), "board pin number; the documentation names only example pins"},
        {QStringLiteral("RLL2SRV_TCONST"), "tuned faster than the advised range, which the firmware accepts"},
        {QStringLiteral("RLL_RATE_FLTE"), "0 turns the error filter off"},
        {QStringLiteral("RLL_RATE_NTF"), "0 means no notch filter on the target"},
        {QStringLiteral("RLL_RATE_NEF"), "0 means no notch filter on the error"},
        {QStringLiteral("PTCH2SRV_TCONST"), "tuned faster than the advised range, which the firmware accepts"},
        {QStringLiteral("PTCH_RATE_FLTE"), "0 turns the error filter off"},
        {QStringLiteral("PTCH_RATE_NTF"), "0 means no notch filter on the target"},
        {QStringLiteral("PTCH_RATE_NEF"), "0 means no notch filter on the error"},
        {QStringLiteral("TECS_LAND_TDAMP"), "0 means the general throttle damping applies while landing"},
        {QStringLiteral("TECS_LAND_PDAMP"), "0 means the general pitch damping applies while landing"},
        {QStringLiteral("BATT_VOLT_PIN"), "board pin number; the documentation names only example pins"},
        {QStringLiteral("BATT_CURR_PIN"), "board pin number; the documentation names only example pins"},
        {QStringLiteral("BRD_VSERVO_MIN"), "0 turns the servo rail check off, as the description says"},
        {QStringLiteral("EK3_DRAG_BCOEF_Y"), "0 turns drag fusion off on that axis"},
        {QStringLiteral("FWD_BAT_VOLT_MAX"), "0 turns battery compensation off"},
        {QStringLiteral("FWD_BAT_VOLT_MIN"), "0 turns battery compensation off"},
        {QStringLiteral("GUIDED_NTF"), "0 means no notch filter on the target"},
        {QStringLiteral("GUIDED_NEF"), "0 means no notch filter on the error"},
        {QStringLiteral("ARSPD_PIN"), "board pin number; the documentation names only example pins"},
        {QStringLiteral("FENCE_TOTAL"), "0 while no fence points are stored"},
    };
    const auto served = sim::planeParameters();
    ASSERT_GT(served.size(), 1000u);
    QStringList offenders;
    // Collects the exceptions a served value really needed. One whose value now fits the
    // documentation, or whose name is no longer served or has no entry, never gets here and is
    // reported as stale at the end.
    QStringList exceptionsSeen;
    for (const sim::Parameter &p : served) {
        const ParameterMetadataEntry *e = ParameterMetadata::find(p.name);
        // A name without an entry is the concern of the test before this one, and there is nothing
        // to compare it with.
        if (!e)
            continue;
        bool documented = true;
        // The vehicle sends a 32-bit float: compare against the bounds as that float type holds them.
        if (e->hasRange() && (p.value < float(e->min) || p.value > float(e->max)))
            documented = false;
        if (e->hasValues()) {
            // A served 2.9 is looked up as key 2, and -0.5 as key 0.
            const qint64 key = NumberFormatUtil::truncToInt(p.value);
            bool named = false;
            for (const ParameterMetadataValue &v : e->valueList())
                named = named || v.key == key;
            // The range test alone is too weak for enumerated parameters: keys 0 and 2 give the
            // range 0 to 2, which lets 1 through although it has no name.
            documented = documented && named;
        }
        if (documented)
            continue;
        // Looked up only after the value has failed, which is what makes exceptionsSeen a record
        // of need. Offenders are printed with nine significant digits, enough to identify a 32-bit
        // float exactly.
        if (knownExceptions.contains(p.name))
            exceptionsSeen.append(p.name);
        else
            offenders.append(QStringLiteral("%1=%2").arg(p.name).arg(double(p.value), 0, 'g', 9));
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.size() << " served values outside the documentation: "
                                     << offenders.join(QLatin1Char(' ')).toStdString();
    // An exception the list no longer needs is taken out rather than kept on trust.
    QStringList stale;
    for (const auto &[name, reason] : knownExceptions)
        if (!exceptionsSeen.contains(name))
            stale.append(name);
    EXPECT_TRUE(stale.isEmpty()) << "exceptions no longer needed: " << stale.join(QLatin1Char(' ')).toStdString();
}

// Properties that hold for every entry of the table.
TEST(ParameterMetadata, EveryEntryIsWellFormed) {
    const auto all = ParameterMetadata::entries();
    ASSERT_GT(all.size(), 5000u);
    // The empty string sorts before any non-empty name, so the first entry passes the order check
    // without a special case.
    const char *previous = "";
    for (const ParameterMetadataEntry &e : all) {
        SCOPED_TRACE(e.name);
        const std::size_t length = std::strlen(e.name);
        EXPECT_GT(length, 0u);
        EXPECT_LE(length, 16u);
        EXPECT_LT(std::strcmp(previous, e.name), 0); // sorted, no name twice
        previous = e.name;
        // An ASSERT, since strlen() on a null pointer in the next line would be undefined.
        ASSERT_NE(e.description, nullptr);
        EXPECT_GT(std::strlen(e.description), 0u);
        // Equal bounds are allowed: masks have 0 and 0, and so does an entry whose only key is 0.
        EXPECT_LE(e.min, e.max);
        EXPECT_FALSE(e.hasValues() && e.hasBitmask());
        if (e.hasUnits())
            EXPECT_GT(std::strlen(e.units), 0u);
        if (e.hasValues())
            EXPECT_NE(e.values, nullptr);
        if (e.hasBitmask()) {
            EXPECT_EQ(e.min, 0.0);
            EXPECT_EQ(e.max, 0.0);
            EXPECT_LE(e.bitCount, 32);
            // Starting at -1 lets bit 0 come first. Each bit must then exceed the one before, so
            // 0, 1, 1 fails at the third, and with 31 as the top no more than 32 bits fit.
            int last = -1;
            for (const ParameterMetadataBit &b : e.bitList()) {
                EXPECT_GT(int(b.bit), last);
                EXPECT_LE(b.bit, 31);
                last = b.bit;
            }
        }
    }
}

} // namespace
