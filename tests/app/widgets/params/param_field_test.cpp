/*
 * Tests one parameter field, and a table of them, against a recorded vehicle. Harness::set plays a
 * report from the vehicle, and h.writes lists what the field sent back. write() returns a future
 * whose failure reason is checked directly, while submit(), submitText() and toggleBit() show
 * their outcome through the UI recorder or the field, and need pump() first so that the
 * continuations run.
 */
#include "param_field_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace paramtest;

namespace {

using Reason = ParamWriteError::Reason;
// The ends of the qint64 range, where values too large for the integer cast are expected to stop.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

} // namespace

// The order of the names is the order of preference: with both present OLD_NAME wins although
// NEW_NAME works too. With neither present the field still carries the first name, but a write
// fails before it reaches the adapter.
TEST(ParamField, TheFirstNameTheVehicleHasIsReadAndWritten) {
    struct Case {
        std::vector<const char *> present;
        QString expected; // the name in use
        bool isPresent;
    };
    const Case cases[] = {
        {{"NEW_NAME"}, QStringLiteral("NEW_NAME"), true},
        {{"OLD_NAME", "NEW_NAME"}, QStringLiteral("OLD_NAME"), true},
        {{}, QStringLiteral("OLD_NAME"), false},
    };
    for (const Case &c : cases) {
        Harness h;
        for (const char *name : c.present)
            h.set(name, 7);
        auto field = h.field({QStringLiteral("OLD_NAME"), QStringLiteral("NEW_NAME")}, ParamField::Whole);
        EXPECT_EQ(field->name(), c.expected);
        EXPECT_EQ(field->present(), c.isPresent);
        const auto result = failure(field->write(9));
        if (!c.isPresent) {
            EXPECT_EQ(result, Reason::NotPresent);
            EXPECT_TRUE(h.writes.isEmpty());
            continue;
        }
        EXPECT_EQ(result, std::nullopt);
        ASSERT_EQ(h.writes.size(), 1);
        EXPECT_EQ(h.writes.first().first, c.expected);
        // The harness sends no new report after the write, so the 9 comes from the confirmed write
        // itself.
        EXPECT_EQ(field->value(), 9);
    }
}

TEST(ParamField, FollowsTheRecordAndMovesToANameThatAppearsLater) {
    Harness h;
    h.set("NEW_NAME", 1);
    auto field = h.field({QStringLiteral("OLD_NAME"), QStringLiteral("NEW_NAME")});
    int changes = 0;
    QObject::connect(field.get(), &ParamField::valueChanged, [&] { ++changes; });
    h.set("NEW_NAME", 2.5);
    EXPECT_EQ(field->value(), 2.5);
    EXPECT_EQ(field->text(), QStringLiteral("2.5"));
    // 0.9f widened to double is about 0.899999976. The text must be the short form of the 32-bit
    // value, not those extra digits.
    h.set("NEW_NAME", double(0.9f)); // a vehicle's 32-bit real, widened on arrival
    EXPECT_EQ(field->text(), QStringLiteral("0.9"));
    h.set("NEW_NAME", 2.5);
    // Sets a known baseline; how often the updates above signalled is not checked here.
    changes = 1;
    h.set("UNRELATED", 3); // another parameter: no change of this field
    EXPECT_EQ(changes, 1);
    // The field was using NEW_NAME. When the earlier name in the list is reported, the field
    // switches over and takes its value, even though NEW_NAME is still present.
    h.set("OLD_NAME", 4); // the preferred name arrives
    EXPECT_EQ(field->name(), QStringLiteral("OLD_NAME"));
    EXPECT_EQ(field->value(), 4);
}

// Value and text part ways during an edit: the value follows the vehicle to 80 while the text
// stays "8". Ending the edit without submitting drops the typed text and shows the current value.
TEST(ParamField, AVehicleUpdateWhileEditingLeavesTheTypedText) {
    Harness h;
    h.set("THR_MAX", 75);
    auto field = h.field({QStringLiteral("THR_MAX")}, ParamField::Whole);
    EXPECT_EQ(field->text(), QStringLiteral("75"));
    field->setEditing(true);
    field->setText(QStringLiteral("8"));
    h.set("THR_MAX", 80);
    EXPECT_EQ(field->value(), 80);
    EXPECT_EQ(field->text(), QStringLiteral("8"));
    field->setEditing(false);
    EXPECT_EQ(field->text(), QStringLiteral("80"));
}

// The four ways a write can end. A refusal and a missing answer each count one write sent, but a
// link that is down is noticed first, so the adapter sees nothing.
TEST(ParamField, WriteOutcomes) {
    struct Case {
        const char *what;
        Answer answer;
        bool linkUp;
        std::optional<Reason> expected;
        int writesSent;
    };
    const Case cases[] = {
        {"confirmed", Answer::confirm, true, std::nullopt, 1},
        {"refused", Answer::refuse, true, Reason::Refused, 1},
        {"unconfirmed", Answer::never, true, Reason::Unconfirmed, 1},
        {"not connected", Answer::confirm, false, Reason::NotConnected, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.answer = c.answer;
        h.linkUp = c.linkUp;
        h.set("THR_MAX", 75);
        auto field = h.field({QStringLiteral("THR_MAX")});
        EXPECT_EQ(failure(field->write(60)), c.expected);
        EXPECT_EQ(h.writes.size(), c.writesSent);
        // Only a confirmed write changes what the field shows.
        EXPECT_EQ(field->value(), c.expected ? 75 : 60);
        // The busy flag must clear after failures as well as after success.
        EXPECT_FALSE(field->writing());
    }
}

// Two failures with different results: a text that cannot be read keeps the edit open and sends
// nothing, while a refused write closes the edit and returns the text from "60" to the vehicle's
// 75.
TEST(ParamField, SubmitShowsTheFailureAndEndsEditing) {
    Harness h;
    h.answer = Answer::refuse;
    h.set("THR_MAX", 75);
    auto field = h.field({QStringLiteral("THR_MAX")}, ParamField::Whole);
    field->setEditing(true);
    field->setText(QStringLiteral("abc"));
    field->submitText();
    EXPECT_EQ(h.ui.messages(QStringLiteral("error")), QStringList{QStringLiteral("Invalid value")});
    EXPECT_TRUE(field->editing()); // a text that does not read stays for correction
    EXPECT_TRUE(h.writes.isEmpty());

    field->setText(QStringLiteral("60"));
    field->submitText();
    // The refusal arrives through a continuation, so the message and the restored text are there
    // only after events have run.
    pump();
    ASSERT_EQ(h.writes.size(), 1);
    // The list still holds the earlier "Invalid value", hence last().
    EXPECT_EQ(h.ui.messages(QStringLiteral("error")).last(),
              QStringLiteral("Could not write THR_MAX: the flight controller refused it (value differs)"));
    EXPECT_FALSE(field->editing());
    EXPECT_EQ(field->text(), QStringLiteral("75"));
}

// Converting NaN or an out-of-range double to an integer is undefined in C++, so the field must
// clamp first: NaN gives 0, 1e300 gives the largest qint64 and minus infinity the smallest.
// Fractions are cut toward zero, -2.9 to -2. The three integer-like types must agree on this.
TEST(ParamField, UntrustedValuesNeverReachAnIntegerCastUnclamped) {
    struct Case {
        double value;
        qint64 whole;
        QString text;
    };
    const Case cases[] = {
        {std::nan(""), 0, QStringLiteral("NaN")},
        {1e300, kMax, QStringLiteral("9223372036854775807")},
        {-std::numeric_limits<double>::infinity(), kMin, QStringLiteral("-Infinity")},
        {-2.9, -2, QStringLiteral("-2")},
    };
    for (const ParamField::Type type : {ParamField::Whole, ParamField::Choice, ParamField::Bitmask}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.value);
            Harness h;
            h.set("SOME_MASK", c.value);
            auto field = h.field({QStringLiteral("SOME_MASK")}, type);
            EXPECT_EQ(field->wholeValue(), c.whole);
            EXPECT_EQ(field->checked(), c.whole != 0);
            // Whole numbers show as such; what is not finite shows as it is.
            EXPECT_EQ(field->text(), std::isfinite(c.value) ? QString::number(c.whole) : c.text);
            // This name has no documented options, so the label falls back to the clamped number;
            // 1e300 gives "Unknown (9223372036854775807)".
            EXPECT_EQ(field->valueLabel(), QStringLiteral("Unknown (%1)").arg(c.whole));
            (void)field->bitSet(63);
            (void)field->withBitToggled(5);
            // Written back as it stands it is refused before anything is sent.
            if (!std::isfinite(c.value)) {
                // Only the values that are not finite are checked here: they are refused as
                // Invalid, before the adapter is called.
                EXPECT_EQ(failure(field->write(field->value())), Reason::Invalid);
                EXPECT_TRUE(h.writes.isEmpty());
            }
        }
    }
}

// Each toggle writes the whole mask, so bits without a meaning of their own must be carried along.
// From 65535 the writes are 65527, 65535, 1114111 and 65535 again.
TEST(ParamField, ABitToggledTwiceKeepsEveryOtherBit) {
    Harness h;
    h.set("LOG_BITMASK", 65535);
    auto field = h.field({QStringLiteral("LOG_BITMASK")}, ParamField::Bitmask);
    for (const int bit : {3, 3, 20, 20}) {
        field->toggleBit(bit);
        // Lets the write be confirmed before the next tap, which is computed from the confirmed
        // value.
        pump();
    }
    ASSERT_EQ(h.writes.size(), 4);
    EXPECT_EQ(h.writes[0].second, 65535 - 8);
    EXPECT_EQ(h.writes[1].second, 65535);
    EXPECT_EQ(h.writes[2].second, 65535 + (1 << 20));
    EXPECT_EQ(field->value(), 65535);
    EXPECT_TRUE(field->bitSet(15));
    EXPECT_FALSE(field->bitSet(16));
    EXPECT_FALSE(field->bitSet(64));
    // A bit past 63 leaves the mask as it is, and bitSet reports it as clear.
    EXPECT_EQ(field->withBitToggled(64), 65535);
}

// An empty expected value means the text is rejected. Spaces around a number are allowed, so "
// -3e2 " reads as -300. 1e999 overflows a double and "nan" is no usable number, so both fail. For
// the whole-number types "1.5" is refused rather than cut to 1, and "0x10" is not read as
// hexadecimal.
TEST(ParamField, TypedTexts) {
    struct Case {
        const char *text;
        ParamField::Type type;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"12.5", ParamField::Real, 12.5},  {" -3e2 ", ParamField::Real, -300}, {".5", ParamField::Real, 0.5},
        {"1e999", ParamField::Real, {}},   {"nan", ParamField::Real, {}},      {"", ParamField::Real, {}},
        {"12", ParamField::Whole, 12},     {"+7", ParamField::Choice, 7},      {"1.5", ParamField::Whole, {}},
        {"0x10", ParamField::Bitmask, {}}, {"-", ParamField::Whole, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParamField::parse(QString::fromLatin1(c.text), c.type), c.expected) << c.text;
}

// The last entry of a row is the value shown until the vehicle reports one; "sysid" leaves it out.
// The set follows the record from its construction, so SYSID_THISMAV, reported earlier, is picked
// up at once.
TEST(ParamFieldSet, ATableMakesTheFieldsAndFollowsTheRecordOnce) {
    static constexpr ParamFieldSpec kTable[] = {
        {"learn", {"COMPASS_LEARN"}, ParamField::Switch, 1},
        {"fitness", {"COMPASS_CAL_FIT"}, ParamField::Whole, 16},
        {"sysid", {"MAV_SYSID", "SYSID_THISMAV"}, ParamField::Whole},
    };
    Harness h;
    h.set("SYSID_THISMAV", 3);
    ParamFieldSet set(h.env(), kTable);
    int refreshed = 0;
    QObject::connect(&set, &ParamFieldSet::refreshed, [&] { ++refreshed; });
    ASSERT_EQ(set.fields().size(), 3u);
    EXPECT_TRUE(set.field(QStringLiteral("learn"))->checked()); // the initial value until reported
    EXPECT_EQ(set.field(QStringLiteral("fitness"))->value(), 16);
    EXPECT_EQ(set.field(QStringLiteral("sysid"))->name(), QStringLiteral("SYSID_THISMAV"));
    // byName also finds a field by a name it is not using at the moment: this one currently reads
    // SYSID_THISMAV.
    EXPECT_EQ(set.byName(QStringLiteral("MAV_SYSID")), set.field(QStringLiteral("sysid")));
    EXPECT_EQ(set.field(QStringLiteral("nothing")), nullptr);

    h.set("COMPASS_LEARN", 0);
    // One report gives one refresh for the whole set, not one for each of its three fields.
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(set.field(QStringLiteral("learn"))->checked());
    // "fitness" shows 16 but is left out, because that is only its initial value and the vehicle
    // never reported it. Each value stands under the name in use.
    const QHash<QString, double> expected{{QStringLiteral("COMPASS_LEARN"), 0}, {QStringLiteral("SYSID_THISMAV"), 3}};
    EXPECT_EQ(set.presentValues(), expected);

    // After stop() a report neither signals nor changes a field: "learn" keeps its 0.
    set.stop();
    h.set("COMPASS_LEARN", 1);
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(set.field(QStringLiteral("learn"))->checked());
}

// Labels, units and ranges are looked up by parameter name, not taken from the vehicle, so THR_MAX
// has them here although it was never reported.
TEST(ParamField, TheDocumentationOfTheNameInUse) {
    Harness h;
    h.set("SERIAL1_PROTOCOL", 2);
    auto choice = h.field({QStringLiteral("SERIAL1_PROTOCOL")}, ParamField::Choice);
    ASSERT_TRUE(choice->hasMetadata());
    EXPECT_FALSE(choice->description().isEmpty());
    EXPECT_EQ(choice->valueLabel(), QStringLiteral("MAVLink2"));
    const ParamOption first = choice->options().first().value<ParamOption>();
    EXPECT_EQ(first.value, -1);
    EXPECT_EQ(first.text(), QStringLiteral("-1: None"));
    // A value without a documented option is still shown, with its number in the label.
    h.set("SERIAL1_PROTOCOL", 4000);
    EXPECT_EQ(choice->valueLabel(), QStringLiteral("Unknown (4000)"));

    auto number = h.field({QStringLiteral("THR_MAX")});
    EXPECT_EQ(number->units(), QStringLiteral("percent"));
    EXPECT_EQ(number->rangeText(), QStringLiteral("0.0 - 100.0"));
    // The upper bound belongs to the range. NaN counts as outside whenever a range is known.
    EXPECT_FALSE(number->isOutOfRange(100));
    EXPECT_TRUE(number->isOutOfRange(100.5));
    EXPECT_TRUE(number->isOutOfRange(std::nan("")));

    auto undocumented = h.field({QStringLiteral("NOT_A_PARAM")}, ParamField::Choice);
    EXPECT_FALSE(undocumented->hasMetadata());
    // Without documentation there is no range to break, so even 1e9 passes.
    EXPECT_FALSE(undocumented->isOutOfRange(1e9));
    EXPECT_EQ(undocumented->valueLabel(), QStringLiteral("Unknown (0)"));
}

// write() and submit() treat the range differently: write(150) fails with OutOfRange and asks
// nobody, while submit(150) puts the question and sends the value only on a yes.
TEST(ParamField, OutOfRangeIsWrittenOnlyAfterTheUserAgrees) {
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        Harness h;
        h.set("THR_MAX", 75);
        auto field = h.field({QStringLiteral("THR_MAX")});
        EXPECT_EQ(failure(field->write(150)), Reason::OutOfRange);
        EXPECT_TRUE(h.writes.isEmpty());

        field->submit(150);
        pump();
        ASSERT_EQ(h.ui.questions.size(), 1);
        EXPECT_EQ(h.ui.questions.first().message,
                  QStringLiteral("THR_MAX = 150.0 is outside the documented range 0.0 - 100.0. Write it anyway?"));
        h.ui.answer(agree);
        pump();
        // After a no the adapter has still seen nothing and the field keeps 75; after a yes the
        // single write goes through and the field shows 150.
        EXPECT_EQ(h.writes.size(), agree ? 1 : 0);
        EXPECT_EQ(field->value(), agree ? 150 : 75);
        EXPECT_TRUE(h.ui.messages(QStringLiteral("error")).isEmpty()); // a "no" needs no message
    }
}

// Both writes are confirmed, but the exact one-entry list shows that only the parameter marked as
// needing a restart produces a notice; THR_MAX is written silently.
TEST(ParamField, AWriteThatNeedsARestartSaysSo) {
    Harness h;
    h.set("AHRS_ORIENTATION", 0);
    h.set("THR_MAX", 75);
    auto orientation = h.field({QStringLiteral("AHRS_ORIENTATION")}, ParamField::Choice);
    auto throttle = h.field({QStringLiteral("THR_MAX")});
    ASSERT_TRUE(orientation->rebootRequired());
    orientation->submit(4);
    throttle->submit(80);
    pump();
    EXPECT_EQ(h.ui.messages(QStringLiteral("info")),
              QStringList{QStringLiteral("AHRS_ORIENTATION takes effect after the flight controller restarts")});
}
