/*
 * Exercises the basic settings tab from typed text to the parameter call sent to a simulated
 * vehicle. An entry is first checked as text, may then raise a question about its range, and is
 * finally written; the field takes the new value only if the write succeeds. Orientation goes
 * another way, by list index instead of text. BasicTab starts with all values present, while the
 * last test begins with an empty record to watch the loading.
 */
#include "fc_settings_harness.h"

#include "pages/fc_settings/basic_settings_controller.h"
#include "widgets/params/param_field_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using fctest::Harness;

namespace {

// The order matters: the last test expects the tab to request its parameters in exactly this
// sequence.
const char *const kNames[] = {"RTL_ALTITUDE",     "WP_LOITER_RAD",    "NAVL1_PERIOD",    "ROLL_LIMIT_DEG",
                              "PTCH_LIM_MAX_DEG", "PTCH_LIM_MIN_DEG", "FBWB_CLIMB_RATE", "THR_MIN",
                              "THR_MAX",          "AHRS_ORIENTATION"};

// A basic tab over a vehicle that has all ten names.
struct BasicTab {
    BasicTab() {
        // Filling the record before start() means the tab finds its values at once and sends no
        // requests that would show up among the recorded calls.
        for (const char *name : kNames)
            h.set(QString::fromLatin1(name), 10);
        h.set("PTCH_LIM_MIN_DEG", -20);
        h.set("AHRS_ORIENTATION", 0);
        tab.start(false);
    }
    ParamField *field(const char *id) { return tab.fields()->field(QString::fromLatin1(id)); }
    // The harness must come before the tab, which is built from its environment and has to be
    // destroyed first.
    Harness h;
    BasicSettingsController tab{h.env()};
};

} // namespace

TEST(BasicSettingsTab, ConfirmedEntries) {
    struct Case {
        const char *id;
        const char *text;
        bool handedOn;   // the entry is accepted and the field writes it
        QString written; // "" for nothing sent
    };
    // Surrounding spaces are ignored, but a decimal comma is not read as a point. Whether 0 or a
    // negative number is allowed depends on the field: THR_MIN takes both, THR_MAX refuses 0.
    const Case cases[] = {
        {"THR_MIN", "0", true, "setParameter THR_MIN 0"},
        {"THR_MIN", "-20", true, "setParameter THR_MIN -20"},
        {"PTCH_LIM_MIN_DEG", "-10", true, "setParameter PTCH_LIM_MIN_DEG -10"},
        {"WP_LOITER_RAD", "12.5", true, "setParameter WP_LOITER_RAD 12.5"},
        {"WP_LOITER_RAD", " 12.5 ", true, "setParameter WP_LOITER_RAD 12.5"},
        {"THR_MAX", "80", true, "setParameter THR_MAX 80"},
        {"WP_LOITER_RAD", "12,5", false, ""},
        {"WP_LOITER_RAD", "abc", false, ""},
        {"WP_LOITER_RAD", "", false, ""},
        {"RTL_ALTITUDE", "0", false, ""},
        {"WP_LOITER_RAD", "0", false, ""},
        {"NAVL1_PERIOD", "0", false, ""},
        {"ROLL_LIMIT_DEG", "0", false, ""},
        {"PTCH_LIM_MAX_DEG", "0", false, ""},
        {"FBWB_CLIMB_RATE", "-1", false, ""},
        {"THR_MAX", "0", false, ""},
        {"AHRS_ORIENTATION", "2", false, ""}, // chosen from the list, never typed
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.id) + " \"" + c.text + "\"");
        // A new tab for each row keeps the recorded calls down to this one entry.
        BasicTab t;
        EXPECT_EQ(t.tab.submitText(QString::fromLatin1(c.id), QString::fromLatin1(c.text)), c.handedOn);
        t.h.run(100);
        EXPECT_EQ(t.h.calledNames(), c.written.isEmpty() ? QStringList{} : QStringList{c.written});
        EXPECT_TRUE(t.h.ui.questions.isEmpty());
        // A refused entry is dropped quietly, without a question or an error message.
        EXPECT_TRUE(t.h.ui.messages("error").isEmpty());
    }
}

TEST(BasicSettingsTab, AnEntryOutsideTheDocumentedRangeAsksFirst) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        BasicTab t;
        // True means only that the entry was accepted for handling. Nothing is sent until the
        // question is answered, and a no leaves the seeded 10 in place.
        ASSERT_TRUE(t.tab.submitText("ROLL_LIMIT_DEG", "150"));
        t.h.run(20);
        ASSERT_EQ(t.h.ui.questions.size(), 1);
        EXPECT_TRUE(t.h.calls.isEmpty());
        t.h.ui.answer(yes);
        t.h.run(20);
        EXPECT_EQ(t.h.calledNames(), yes ? QStringList{"setParameter ROLL_LIMIT_DEG 150"} : QStringList{});
        EXPECT_EQ(t.field("ROLL_LIMIT_DEG")->value(), yes ? 150 : 10);
    }
}

TEST(BasicSettingsTab, OrientationSelection) {
    BasicTab t;
    EXPECT_EQ(BasicSettingsController::orientations().size(), 46);
    struct Case {
        double value;
        int index;
    };
    // The list index equals the code only up to 40. Code 41 does not exist, so 42 sits at index
    // 41, and 100 to 102 take the last places, 43 to 45. Fractions are cut off, so 2.9 counts as
    // 2. NaN, infinities and 1e300 must be sorted out before any conversion to an integer, which
    // C++ leaves undefined for them.
    const Case cases[] = {
        {0, 0},
        {2, 2},
        {2.9, 2},
        {40, 40},
        {42, 41},
        {100, 43},
        {102, 45},
        {41, -1},
        {50, -1},
        {-1, -1},
        {std::nan(""), -1},
        {std::numeric_limits<double>::infinity(), -1},
        {-std::numeric_limits<double>::infinity(), -1},
        {1e300, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(t.tab.orientationIndex(c.value), c.index);
    }
    // A vehicle value that is no code reads through the record without harm.
    t.h.set("AHRS_ORIENTATION", std::nan(""));
    EXPECT_EQ(t.tab.orientationIndex(t.field("AHRS_ORIENTATION")->value()), -1);
}

TEST(BasicSettingsTab, ChoosingAnOrientationWritesItsCodeAndSaysItNeedsAReboot) {
    BasicTab t;
    t.tab.chooseOrientation(43);
    t.h.run(20);
    t.tab.chooseOrientation(0); // the current entry is written again
    t.h.run(20);
    // With 46 entries the last index is 45, so 46 and -1 both lie outside the list and must send
    // nothing.
    t.tab.chooseOrientation(46);
    t.tab.chooseOrientation(-1);
    t.h.run(20);
    EXPECT_EQ(t.h.calledNames(), (QStringList{"setParameter AHRS_ORIENTATION 100", "setParameter AHRS_ORIENTATION 0"}));
    const QStringList infos = t.h.ui.messages("info");
    // One notice for each of the two writes; the two invalid choices add none.
    ASSERT_EQ(infos.size(), 2);
    EXPECT_TRUE(infos[0].contains("AHRS_ORIENTATION")) << infos[0].toStdString();
    // A number field of no reboot says nothing of one.
    t.tab.submitText("THR_MAX", "70");
    t.h.run(20);
    EXPECT_EQ(t.h.ui.messages("info").size(), 2);
}

TEST(BasicSettingsTab, AFailedWriteIsLoggedShownAndTheVehiclesValueStays) {
    BasicTab t;
    t.h.answer = fctest::Answer::refuse;
    testsupport::LogCapture log;
    ParamField *thrMax = t.field("THR_MAX");
    // The field is put into editing with the new text, as if the user had just typed it, so the
    // check below can prove that a failure brings back the vehicle's 10.0.
    thrMax->setEditing(true);
    thrMax->setText("90");
    ASSERT_TRUE(t.tab.submitText("THR_MAX", "90"));
    t.h.run(20);
    EXPECT_EQ(thrMax->value(), 10);
    EXPECT_EQ(thrMax->text(), "10.0");
    EXPECT_EQ(t.h.ui.messages("error").size(), 1);
    // The log text names the setting that failed, and it must appear exactly once for one failed
    // write.
    EXPECT_TRUE(log.records.filter(QStringLiteral("设置最大油门错误: ")).size() == 1)
        << log.records.join('\n').toStdString();
}

TEST(BasicSettingsTab, WithTheLinkDownNothingIsSentAndNotConnectedIsShown) {
    BasicTab t;
    t.h.linkUp = false;
    // The link state plays no part in accepting the text; the missing connection surfaces later,
    // when the write is attempted.
    ASSERT_TRUE(t.tab.submitText("THR_MAX", "90"));
    t.h.run(20);
    EXPECT_TRUE(t.h.calls.isEmpty());
    const QStringList errors = t.h.ui.messages("error");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(ParamWriteError(ParamWriteError::NotConnected, {}).text()))
        << errors[0].toStdString();
    EXPECT_EQ(t.field("THR_MAX")->value(), 10);
}

TEST(BasicSettingsTab, OnACrsfLinkAWriteFailsAndChangesNothing) {
    BasicTab t;
    // The protocol changes after the tab has started, so it has to be considered at the time of
    // the write.
    t.h.telemetry->setAdapter(QStringLiteral("crsf"));
    testsupport::LogCapture log;
    ASSERT_TRUE(t.tab.submitText("THR_MAX", "90"));
    t.h.run(20);
    EXPECT_EQ(t.field("THR_MAX")->value(), 10);
    EXPECT_EQ(t.h.ui.messages("error").size(), 1);
    EXPECT_EQ(log.records.filter(QStringLiteral("CRSF 协议不支持")).size() >= 1, true)
        << log.records.join('\n').toStdString();
    EXPECT_EQ(log.records.filter(QStringLiteral("设置最大油门错误: ")).size(), 1);
}

TEST(BasicSettingsTab, StartValuesAndTheLoadedFlag) {
    Harness h;
    BasicSettingsController tab(h.env());
    tab.start(false);
    // Nothing of the tab in the record: it asks for its ten names, and shows circles until the
    // record changes.
    EXPECT_FALSE(tab.loaded());
    // Until the vehicle answers, fields show built-in start values, which are not the same for
    // each field: 75 here, 0 for the altitude.
    EXPECT_EQ(tab.fields()->field("THR_MAX")->value(), 75);
    EXPECT_EQ(tab.fields()->field("THR_MAX")->text(), "75.0");
    EXPECT_EQ(tab.fields()->field("RTL_ALTITUDE")->text(), "0.0");
    h.run(1000);
    QStringList expected;
    for (const char *name : kNames)
        expected << QStringLiteral("requestParameter ") + QString::fromLatin1(name);
    EXPECT_EQ(h.calledNames(), expected);
    // Sending the requests is not enough to count as loaded, however much time passes.
    EXPECT_FALSE(tab.loaded());
    // A change to any parameter ends the waiting, even one the tab does not show.
    h.set("SOME_OTHER", 1);
    EXPECT_TRUE(tab.loaded());
    h.set("THR_MAX", 0.5);
    EXPECT_EQ(tab.fields()->field("THR_MAX")->text(), "0.5");
}
