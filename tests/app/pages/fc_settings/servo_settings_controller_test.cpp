/*
 * Checks the servo outputs tab: the table of output functions and its search, the number of cards,
 * what a card shows, and how picked or typed values are written. Tests put parameters into the
 * harness's record, open the tab on it, act on a card and turn the event loop before reading the
 * writes and toasts. A card's function row is a position in its currently filtered list, while its
 * function name follows the vehicle's value, so a search can change the first without touching the
 * second. The harness has to outlive the opened tab, whose environment refers back to it.
 */
#include "pages/fc_settings/fc_settings_controller.h"
#include "pages/fc_settings/servo_settings_controller.h"
#include "tab_harness.h"

#include <gtest/gtest.h>

using tabtest::Harness;

namespace {

// Keeps the order of the rows, so the comparisons below check the sorting of a search result as
// well as its content.
QStringList namesOf(const std::vector<ServoFunction> &rows) {
    QStringList out;
    for (const ServoFunction &f : rows)
        out << QString::fromLatin1(f.name);
    return out;
}

// Builds the tab and starts it in one step, so parameters set before this object are there at
// loading and later ones arrive as updates. Declare it after the harness, so that it is destroyed
// first.
struct Open {
    explicit Open(Harness &h) : tab(h.env()) { tab.start(false); }
    ServoSettingsController tab;
};

// Reports all five parameters of one output. The defaults describe a plain servo that is not
// reversed, with pulses from 1000 to 2000 around 1500, so a test names only what it cares about.
void servo(Harness &h, int n, double function, double reversed = 0, double min = 1000, double trim = 1500,
           double max = 2000) {
    h.param(ServoOutput::parameterName(n, ServoOutput::Function), function);
    h.param(ServoOutput::parameterName(n, ServoOutput::Reversed), reversed);
    h.param(ServoOutput::parameterName(n, ServoOutput::Min), min);
    h.param(ServoOutput::parameterName(n, ServoOutput::Trim), trim);
    h.param(ServoOutput::parameterName(n, ServoOutput::Max), max);
}

} // namespace

TEST(ServoFunctionTable, SearchIsACaseBlindSubstringOfTheNameInValueOrder) {
    EXPECT_EQ(ServoFunctionTable::all().size(), 147u);
    EXPECT_TRUE(std::is_sorted(ServoFunctionTable::all().begin(), ServoFunctionTable::all().end(),
                               [](const ServoFunction &a, const ServoFunction &b) { return a.value < b.value; }));
    EXPECT_EQ(ServoFunctionTable::filter(QString()).size(), 147u);

    // Value order places the six tilt motors between Motor8 and Motor9, so the result is not in
    // the order of the motor numbers. The total is 8 + 6 + 24 = 38 rows.
    QStringList motor;
    for (int i = 1; i <= 8; ++i)
        motor << QStringLiteral("Motor%1").arg(i);
    motor << "TiltMotorsFront" << "TiltMotorsRear" << "TiltMotorRearLeft" << "TiltMotorRearRight"
          << "TiltMotorFrontLeft" << "TiltMotorFrontRight";
    for (int i = 9; i <= 32; ++i)
        motor << QStringLiteral("Motor%1").arg(i);
    EXPECT_EQ(namesOf(ServoFunctionTable::filter(QStringLiteral("mOTor"))), motor);

    // A substring search for RCIN1 also finds RCIN10 to RCIN16. That gives 8 plain names followed
    // by 8 scaled ones, 16 in all.
    QStringList rcin1{"RCIN1"};
    for (int i = 10; i <= 16; ++i)
        rcin1 << QStringLiteral("RCIN%1").arg(i);
    rcin1 << "RCIN1Scaled";
    for (int i = 10; i <= 16; ++i)
        rcin1 << QStringLiteral("RCIN%1Scaled").arg(i);
    EXPECT_EQ(namesOf(ServoFunctionTable::filter(QStringLiteral("RCIN1"))), rcin1);
    EXPECT_TRUE(ServoFunctionTable::filter(QStringLiteral("zzz")).empty());
    EXPECT_EQ(ServoFunctionTable::nameOf(-1), "GPIO");
    EXPECT_EQ(ServoFunctionTable::nameOf(179), "Motor32");
    // Value 5 has no entry in the table, so the lookup gives an empty result and not a
    // neighbouring name.
    EXPECT_FALSE(ServoFunctionTable::nameOf(5));
}

TEST(ServoSettingsController, CardCountFollowsServo32Enable) {
    struct Case {
        std::optional<double> flag;
        int cards;
    };
    // Of the values tried, only 1 turns on the second half of the cards; a missing flag, 0 and -1
    // all leave 16.
    for (const Case &c : {Case{std::nullopt, 16}, Case{0, 16}, Case{1, 32}, Case{-1, 16}}) {
        Harness h;
        // Gives the list one entry even in the case where the flag itself is missing.
        h.param(QStringLiteral("SERVO1_FUNCTION"), 4);
        if (c.flag)
            h.param(QStringLiteral("SERVO_32_ENABLE"), *c.flag);
        Open o(h);
        EXPECT_EQ(o.tab.servoCount(), c.cards);
        EXPECT_EQ(o.tab.outputs().size(), c.cards);
        // Cards are numbered from 1, so the number of the last card equals the count.
        EXPECT_EQ(o.tab.outputs().last()->number(), c.cards);
    }
    // Switched on the vehicle while the tab is open; the open search of card 3 stays.
    Harness h;
    h.param(QStringLiteral("SERVO_32_ENABLE"), 0);
    Open o(h);
    o.tab.output(3)->toggleSearch();
    o.tab.output(3)->setSearchText(QStringLiteral("motor"));
    int changes = 0;
    QObject::connect(&o.tab, &ServoSettingsController::servoCountChanged, [&] { ++changes; });
    h.param(QStringLiteral("SERVO_32_ENABLE"), 1);
    EXPECT_EQ(o.tab.servoCount(), 32);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(o.tab.output(3)->searchOpen());
    // The 38 motor rows show that the filter is still applied; a card without a search text would
    // offer all 147.
    EXPECT_EQ(o.tab.output(3)->functions()->count(), 38);
    h.param(QStringLiteral("SERVO_32_ENABLE"), 0);
    EXPECT_EQ(o.tab.servoCount(), 16);
}

TEST(ServoSettingsController, TheCardShowsWhatTheVehicleHoldsNeverAnotherFunction) {
    Harness h;
    servo(h, 1, 4, 1, 1100.9, 1500, 1900);
    servo(h, 2, 999);
    h.param(QStringLiteral("SERVO3_FUNCTION"), 33.7); // a real from the vehicle: truncated
    Open o(h);
    ServoOutput *one = o.tab.output(1);
    EXPECT_EQ(one->functionName(), "Aileron");
    // The row is a position in the unfiltered table and not the function code: Aileron has code 4
    // but stands in row 5.
    EXPECT_EQ(one->functionRow(), 5);
    EXPECT_EQ(one->reversed(), 1);
    EXPECT_EQ(one->minText(), "1100");
    EXPECT_EQ(one->maxText(), "1900");
    // Searching for motors while the output is an aileron: the name stays, nothing is written.
    one->toggleSearch();
    one->setSearchText(QStringLiteral("motor"));
    // The filtered list holds no Aileron, so no row can be selected, while the name below still
    // comes from the reported value.
    EXPECT_EQ(one->functionRow(), -1);
    EXPECT_EQ(one->functionName(), "Aileron");

    // A code without a table entry is shown with its number, and no row is selected that could
    // pass for a real choice.
    EXPECT_EQ(o.tab.output(2)->functionName(), "Unknown (999)");
    EXPECT_EQ(o.tab.output(2)->functionRow(), -1);
    // 33.7 is cut to 33, the code of Motor1; rounding would have given 34 and the next motor.
    EXPECT_EQ(o.tab.output(3)->functionName(), "Motor1");
    // Missing parameters.
    ServoOutput *nine = o.tab.output(9);
    EXPECT_FALSE(nine->hasFunction());
    EXPECT_EQ(nine->functionRow(), -1);
    // For an output the vehicle has not reported, the card falls back to not reversed and a trim
    // of 1500.
    EXPECT_EQ(nine->reversed(), 0);
    EXPECT_EQ(nine->trimText(), "1500");
    h.settle();
    // Neither searching nor showing defaults for missing parameters may send anything to the
    // vehicle.
    EXPECT_TRUE(h.writes().isEmpty());
}

TEST(ServoSettingsController, AListUpdateKeepsAnOpenSearchAndClosingEmptiesIt) {
    Harness h;
    servo(h, 5, 0);
    Open o(h);
    ServoOutput *five = o.tab.output(5);
    five->toggleSearch();
    five->setSearchText(QStringLiteral("RCIN1"));
    EXPECT_EQ(five->functions()->count(), 16);
    int valueChanges = 0;
    QObject::connect(five, &ServoOutput::valuesChanged, [&] { ++valueChanges; });
    h.param(QStringLiteral("SERVO5_TRIM"), 1520);
    h.param(QStringLiteral("SERVO6_TRIM"), 1520);
    // Two parameters changed, but only the one of output 5 notifies this card; the change to
    // output 6 does not.
    EXPECT_EQ(valueChanges, 1);
    EXPECT_TRUE(five->searchOpen());
    EXPECT_EQ(five->searchText(), "RCIN1");
    five->toggleSearch();
    EXPECT_FALSE(five->searchOpen());
    EXPECT_TRUE(five->searchText().isEmpty());
    // Closing the search drops the filter together with its text, so the full table is back and
    // reopening starts empty.
    EXPECT_EQ(five->functions()->count(), 147);
    five->toggleSearch();
    EXPECT_TRUE(five->searchText().isEmpty());
}

TEST(ServoSettingsController, PickingAFunctionThroughTheSearchWritesIt) {
    Harness h;
    servo(h, 5, 0);
    Open o(h);
    ServoOutput *five = o.tab.output(5);
    five->toggleSearch();
    five->setSearchText(QStringLiteral("motor"));
    // Rows count from zero in the filtered list, so row 2 is the third motor, whose code 35 is
    // what must be written.
    five->chooseFunctionRow(2); // Motor3
    h.settle();
    EXPECT_EQ(h.writes(), QStringList{"set:SERVO5_FUNCTION=35"});
    EXPECT_EQ(five->functionName(), "Motor3");
    // The search is still open, so the row is again counted among the motors and matches the one
    // picked.
    EXPECT_EQ(five->functionRow(), 2);
    five->chooseReversed(1);
    // An entry outside the two choices is ignored: the total below stays at two writes, one for
    // the function and one for this card's reversal.
    five->chooseReversed(7); // not a choice
    h.settle();
    EXPECT_EQ(h.writes().last(), "set:SERVO5_REVERSED=1");
    EXPECT_EQ(h.writes().size(), 2);
}

TEST(ServoSettingsController, PulseEntriesAreBoundedAndAskOutsideTheUsualRange) {
    struct Case {
        QString text;
        std::optional<bool> answer; // a question is expected, answered so
        QString written;            // empty: nothing written
        QString toast;              // error toast expected (substring)
    };
    // The limits 500 and 2500 are hard: 499 and 2501 are refused without a question. Inside them,
    // 500 and 2300 are asked about first and 1500 is written directly. Answering no to 500 gives
    // neither a write nor an error toast.
    const std::vector<Case> cases = {
        {"499", {}, {}, "outside 500 to 2500"},
        {"2501", {}, {}, "outside 500 to 2500"},
        {"500", false, {}, {}},
        {"500", true, "set:SERVO3_MAX=500", {}},
        {"2300", true, "set:SERVO3_MAX=2300", {}},
        {"1500", {}, "set:SERVO3_MAX=1500", {}},
        {"1500.7", {}, "set:SERVO3_MAX=1500.7", {}},
        {"abc", {}, {}, "invalid value"},
    };
    for (const Case &c : cases) {
        Harness h;
        servo(h, 3, 4);
        Open o(h);
        o.tab.output(3)->submitNumber(ServoOutput::Max, c.text);
        // The question is raised by now and nothing has been answered, so the count shows whether
        // the entry was asked about at all.
        h.settle();
        EXPECT_EQ(h.ui.questions.size(), c.answer ? 1 : 0) << c.text.toStdString();
        if (c.answer)
            h.ui.answer(*c.answer);
        h.settle();
        EXPECT_EQ(h.writes(), c.written.isEmpty() ? QStringList() : QStringList{c.written}) << c.text.toStdString();
        const QStringList errors = h.ui.messages(QStringLiteral("error"));
        if (c.toast.isEmpty())
            EXPECT_TRUE(errors.isEmpty()) << c.text.toStdString();
        else
            EXPECT_TRUE(errors.size() == 1 && errors[0].contains(c.toast, Qt::CaseInsensitive))
                << c.text.toStdString() << " " << errors.join('|').toStdString();
    }
    // The written value shows truncated once confirmed.
    Harness h;
    servo(h, 3, 4);
    Open o(h);
    o.tab.output(3)->submitNumber(ServoOutput::Trim, QStringLiteral("1500.7"));
    h.settle();
    // The fraction is dropped for display only; the table above shows that 1500.7 is sent in full.
    EXPECT_EQ(o.tab.output(3)->trimText(), "1500");
}

TEST(ServoSettingsController, AFailedWriteIsShownAndKeepsTheOldValue) {
    {
        Harness h(false); // no protocol set up
        servo(h, 1, 4);
        Open o(h);
        // The harness's run keeps moving the manual clock while it waits for the future, so the
        // result can be read on the next line.
        QFuture<void> w = h.run(o.tab.updateParameter(QStringLiteral("SERVO1_FUNCTION"), 19));
        EXPECT_EQ(ParamWriteError::reasonOf(w), ParamWriteError::NotConnected);
        EXPECT_EQ(h.ui.messages(QStringLiteral("error")), QStringList{"Failed to update parameter: not connected"});
        EXPECT_EQ(o.tab.output(1)->functionName(), "Aileron");
    }
    {
        Harness h;
        servo(h, 1, 4);
        h.vehicle.refused << QStringLiteral("SERVO1_FUNCTION");
        Open o(h);
        h.run(o.tab.updateParameter(QStringLiteral("SERVO1_FUNCTION"), 19));
        EXPECT_EQ(h.ui.messages(QStringLiteral("error")).size(), 1);
        EXPECT_EQ(o.tab.output(1)->functionName(), "Aileron");
        // The tab's own parameter map must keep 4 as well, not just the name on the card.
        EXPECT_EQ(o.tab.getParameter(QStringLiteral("SERVO1_FUNCTION"))->value(), 4);
    }
    {
        // Confirmed but not reported back yet: the card shows the written value from the local record.
        Harness h;
        servo(h, 2, 4);
        Open o(h);
        // The write is now recorded, but its confirmation is kept in the harness until release.
        h.vehicle.holdWrites = true;
        QFuture<void> w = o.tab.updateParameter(QStringLiteral("SERVO2_REVERSED"), 1);
        h.settle();
        // Until the confirmation has run, the card keeps the old value and does not show the
        // requested one in advance.
        EXPECT_EQ(o.tab.output(2)->reversed(), 0);
        // Runs the kept confirmation, which first puts the new value into the record and then
        // completes the future, and turns the event loop afterwards.
        h.release();
        EXPECT_TRUE(w.isFinished());
        EXPECT_EQ(o.tab.output(2)->reversed(), 1);
    }
}

TEST(ServoSettingsController, IsMadeByTheSettingsPage) {
    Harness h;
    FcSettingsController page(h.env());
    auto *tab = qobject_cast<ServoSettingsController *>(page.tab(FcSettingsController::Servo));
    ASSERT_NE(tab, nullptr);
    // Reported before onInit, so the page finds a list that is not empty and sends no request for
    // it.
    servo(h, 1, 21);
    page.onInit();
    EXPECT_EQ(tab->output(1)->functionName(), "Rudder");
    EXPECT_EQ(h.requests(), 0);
    page.onClose();
}
