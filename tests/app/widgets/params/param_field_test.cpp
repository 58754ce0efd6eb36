#include "param_field_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace paramtest;

namespace {

using Reason = ParamWriteError::Reason;
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

} // namespace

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
    h.set("UNRELATED", 3); // another parameter: no change of this field
    EXPECT_EQ(changes, 1);
    h.set("OLD_NAME", 4); // the preferred name arrives
    EXPECT_EQ(field->name(), QStringLiteral("OLD_NAME"));
    EXPECT_EQ(field->value(), 4);
}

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
        EXPECT_FALSE(field->writing());
    }
}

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
    pump();
    ASSERT_EQ(h.writes.size(), 1);
    EXPECT_EQ(h.ui.messages(QStringLiteral("error")).last(),
              QStringLiteral("Could not write THR_MAX: the flight controller refused it (value differs)"));
    EXPECT_FALSE(field->editing());
    EXPECT_EQ(field->text(), QStringLiteral("75"));
}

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
            EXPECT_EQ(field->valueLabel(), QStringLiteral("Unknown (%1)").arg(c.whole));
            (void)field->bitSet(63);
            (void)field->withBitToggled(5);
            // Written back as it stands it is refused before anything is sent.
            if (!std::isfinite(c.value)) {
                EXPECT_EQ(failure(field->write(field->value())), Reason::Invalid);
                EXPECT_TRUE(h.writes.isEmpty());
            }
        }
    }
}

TEST(ParamField, ABitToggledTwiceKeepsEveryOtherBit) {
    Harness h;
    h.set("LOG_BITMASK", 65535);
    auto field = h.field({QStringLiteral("LOG_BITMASK")}, ParamField::Bitmask);
    for (const int bit : {3, 3, 20, 20}) {
        field->toggleBit(bit);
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
    EXPECT_EQ(field->withBitToggled(64), 65535);
}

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
    EXPECT_EQ(set.byName(QStringLiteral("MAV_SYSID")), set.field(QStringLiteral("sysid")));
    EXPECT_EQ(set.field(QStringLiteral("nothing")), nullptr);

    h.set("COMPASS_LEARN", 0);
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(set.field(QStringLiteral("learn"))->checked());
    const QHash<QString, double> expected{{QStringLiteral("COMPASS_LEARN"), 0}, {QStringLiteral("SYSID_THISMAV"), 3}};
    EXPECT_EQ(set.presentValues(), expected);

    set.stop();
    h.set("COMPASS_LEARN", 1);
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(set.field(QStringLiteral("learn"))->checked());
}
