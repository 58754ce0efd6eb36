#include "parameters_harness.h"

#include <gtest/gtest.h>

using paramtest::Harness;

namespace {

// The editors' entry points against the real documentation table: SERIAL1_PROTOCOL names its
// values, ACRO_ROLL_RATE is documented as 10 to 500, and MY_OWN_PARAM is not documented.
class ParameterEditors : public ::testing::Test {
protected:
    void SetUp() override {
        h.param(QStringLiteral("SERIAL1_PROTOCOL"), 2);
        h.param(QStringLiteral("ACRO_ROLL_RATE"), 25);
        h.param(QStringLiteral("MY_OWN_PARAM"), 0);
        h.open();
    }
    // Submits, answers a question when one comes, and lets the write finish.
    void settle() {
        for (int i = 0; i < 200; ++i) {
            QCoreApplication::processEvents();
            h.time.clock.advance(1);
        }
    }

    Harness h;
};

constexpr const char *kRebootToast =
    "success: Parameters saved successfully. The change takes effect after the flight controller restarts";

struct EntryCase {
    const char *name;
    const char *text;
    bool closes;
    bool asks;
    const char *written; // "" for nothing
    const char *toast;
};

TEST_F(ParameterEditors, TypedValuesAreReadCheckedAndAskedAbout) {
    const EntryCase cases[] = {
        // direct entry of an enum value: whole numbers only
        {"SERIAL1_PROTOCOL", "3.5", false, false, "", "error: Invalid Value"},
        {"SERIAL1_PROTOCOL", "", false, false, "", "error: Invalid Value"},
        {"SERIAL1_PROTOCOL", "abc", false, false, "", "error: Invalid Value"},
        // (a serial port's protocol takes effect after a restart, and the toast says so)
        {"SERIAL1_PROTOCOL", "-1", true, false, "set:SERIAL1_PROTOCOL=-1", kRebootToast},
        // a number that names no value: asked, then written
        {"SERIAL1_PROTOCOL", "99", true, true, "set:SERIAL1_PROTOCOL=99", kRebootToast},
        // the numeric sheet against the documented 10..500: the bounds are inside
        {"ACRO_ROLL_RATE", "9.99", true, true, "set:ACRO_ROLL_RATE=9.99", "success: Parameters saved successfully"},
        {"ACRO_ROLL_RATE", "500.01", true, true, "set:ACRO_ROLL_RATE=500.01", "success: Parameters saved successfully"},
        {"ACRO_ROLL_RATE", "10", true, false, "set:ACRO_ROLL_RATE=10", "success: Parameters saved successfully"},
        {"ACRO_ROLL_RATE", "500", true, false, "set:ACRO_ROLL_RATE=500", "success: Parameters saved successfully"},
        {"ACRO_ROLL_RATE", "nan", false, false, "", "error: Invalid Value"},
        {"ACRO_ROLL_RATE", "inf", false, false, "", "error: Invalid Value"},
        // no documented range: any finite number
        {"MY_OWN_PARAM", "-12345.5", true, false, "set:MY_OWN_PARAM=-12345.5",
         "success: Parameters saved successfully"},
        {"MY_OWN_PARAM", "1e300", true, false, "set:MY_OWN_PARAM=1e+300", "success: Parameters saved successfully"},
    };
    h.ui.answerEach(true);
    for (const EntryCase &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        h.calls.clear();
        h.ui.toasts.clear();
        h.ui.questions.clear();
        ParamField *field = h.controller->editField(QString::fromLatin1(c.name));
        const bool whole = field->type() == ParamField::Choice;
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(whole ? h.controller->submitWhole(field, text) : h.controller->submitNumber(field, text), c.closes);
        settle();
        EXPECT_EQ(h.ui.questions.size(), c.asks ? 1 : 0);
        EXPECT_EQ(h.writes(), *c.written ? QStringList{QString::fromUtf8(c.written)} : QStringList());
        EXPECT_EQ(h.ui.lines(), QStringList{QString::fromUtf8(c.toast)});
    }
}

TEST_F(ParameterEditors, ANoToTheQuestionWritesNothing) {
    h.ui.answerEach(false);
    ParamField *field = h.controller->editField(QStringLiteral("ACRO_ROLL_RATE"));
    EXPECT_TRUE(h.controller->submitNumber(field, QStringLiteral("600")));
    settle();
    ASSERT_EQ(h.ui.questions.size(), 1);
    EXPECT_EQ(h.ui.questions[0].title, QStringLiteral("Value outside the allowed range"));
    EXPECT_TRUE(h.writes().isEmpty());
    EXPECT_TRUE(h.ui.toasts.isEmpty());
}

TEST_F(ParameterEditors, EditorsPickTheirKindAndTheSheetItsStartAndSuffix) {
    ParamField *choice = h.controller->editField(QStringLiteral("SERIAL1_PROTOCOL"));
    EXPECT_EQ(choice->type(), ParamField::Choice);
    EXPECT_EQ(h.controller->editField(QStringLiteral("SERIAL1_PROTOCOL")), choice); // kept
    ParamField *rate = h.controller->editField(QStringLiteral("ACRO_ROLL_RATE"));
    EXPECT_EQ(rate->type(), ParamField::Real);
    EXPECT_EQ(rate->text(), QStringLiteral("25.0")); // the sheet's start
    EXPECT_EQ(ParametersController::sheetUnits(rate), QStringLiteral("(10.0 - 500.0) degrees per second"));
    EXPECT_EQ(ParametersController::sheetUnits(h.controller->editField(QStringLiteral("MY_OWN_PARAM"))), QString());
}

} // namespace
