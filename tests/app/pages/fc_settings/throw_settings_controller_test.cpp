/*
 * Checks the tab for throw launch settings: when it asks the vehicle for single parameters, which
 * ones it keeps, and how a typed value is checked and written. Requests are paced by the manual
 * clock, so tests advance it and compare the times in the vehicle's call log; writes need only the
 * event loop turned. Typed text goes from a field through the tab's submit to the vehicle, and the
 * field then shows the confirmed value, returns to the old one or keeps the text. The vehicle must
 * outlive the tab, whose environment refers to it.
 */
#include "pages/fc_settings/fc_settings_controller.h"
#include "pages/fc_settings/throw_settings_controller.h"

#include "support/log_capture.h"
#include "tab_vehicle.h"

using fctabs::Vehicle;

namespace {

// Selects the requests for single parameters; a request for the whole list is logged as "all" and
// is not counted here.
QStringList requests(const Vehicle &v) { return v.calls.filter(QStringLiteral("get:")); }

} // namespace

TEST(ThrowSettingsTab, WithoutTakeoffNamesRequestsElevenFiftyMillisecondsApart) {
    Vehicle v;
    v.param(QStringLiteral("THR_MAX"), 75); // a basic name: the list is not empty
    ThrowSettingsController tab(v.env());
    tab.start(false);
    // Loading is already reported when start returns, before the clock has moved.
    EXPECT_TRUE(tab.loading());
    // Eleven requests have ten gaps of 50 ms, so the last one falls at 500 ms and a full second
    // covers the whole sequence.
    v.advance(1000);
    const QStringList expected{"get:TKOFF_THR_ENABLE@0",   "get:TKOFF_ALT@50",         "get:TKOFF_DIST@100",
                               "get:TKOFF_ACCEL_CNT@150",  "get:TKOFF_THR_MINACC@200", "get:TKOFF_THR_DELAY@250",
                               "get:TKOFF_THR_MINSPD@300", "get:TKOFF_TIMEOUT@350",    "get:TKOFF_THR_MAX@400",
                               "get:TKOFF_THR_MAX_T@450",  "get:TKOFF_THR_SLEW@500"};
    EXPECT_EQ(requests(v), expected);
    EXPECT_FALSE(tab.loading());
}

TEST(ThrowSettingsTab, AnyTakeoffNameOrAFullListRequestMeansNoRequests) {
    {
        Vehicle v;
        // A single takeoff name is enough: the other ten stay missing and are still not requested.
        v.param(QStringLiteral("TKOFF_THR_ENABLE"), 1);
        ThrowSettingsController tab(v.env());
        tab.start(false);
        // Longer than the 500 ms the sequence would take, so any request from it would have shown
        // up in the log.
        v.advance(600);
        EXPECT_TRUE(v.calls.isEmpty()) << v.calls.join(u' ').toStdString();
    }
    {
        // An empty list: the page asks once for the whole list and the tab waits for it.
        Vehicle v;
        FcSettingsController page(v.env());
        page.onInit();
        v.advance(600);
        EXPECT_EQ(v.calls, QStringList{QStringLiteral("all")});
        page.onClose();
    }
}

TEST(ThrowSettingsTab, ClosedTabNeitherLoadsOnNorFollowsTheList) {
    Vehicle v;
    ThrowSettingsController tab(v.env());
    tab.start(false);
    // Long enough for the requests at 0 and 50 ms and too short for the one at 100 ms, so closing
    // interrupts the sequence after two.
    v.advance(60);
    tab.close();
    v.advance(1000);
    EXPECT_EQ(requests(v).size(), 2);
    v.param(QStringLiteral("TKOFF_ALT"), 50);
    // The parameter arrived after closing, so the tab's map stays empty although the vehicle's
    // record has the value.
    EXPECT_EQ(tab.parameterCount(), 0);
    EXPECT_FALSE(tab.loading());
}

TEST(ThrowSettingsTab, KeepsEveryTakeoffParameterAndShowsOneDecimal) {
    Vehicle v;
    v.param(QStringLiteral("TKOFF_ALT"), 50);
    v.param(QStringLiteral("TKOFF_THR_ENABLE"), 1);
    // This name is not among the eleven the tab asks for, yet it counts towards the three
    // parameters kept.
    v.param(QStringLiteral("TKOFF_LVL_ALT"), 10);
    v.param(QStringLiteral("THR_MAX"), 75);
    ThrowSettingsController tab(v.env());
    tab.start(false);
    EXPECT_EQ(tab.parameterCount(), 3);
    EXPECT_TRUE(tab.parameter(QStringLiteral("TKOFF_THR_ENABLE")));
    EXPECT_FALSE(tab.parameter(QStringLiteral("THR_MAX")));
    EXPECT_EQ(tab.fields()->field(QStringLiteral("TKOFF_ALT"))->text(), QStringLiteral("50.0"));
    // The field exists even though the vehicle has not reported its parameter; present tells the
    // two states apart.
    EXPECT_FALSE(tab.fields()->field(QStringLiteral("TKOFF_THR_MINSPD"))->present());

    // The list changes: the map and the field follow.
    v.param(QStringLiteral("TKOFF_ALT"), 62.5);
    EXPECT_EQ(tab.parameter(QStringLiteral("TKOFF_ALT"))->value(), 62.5);
    EXPECT_EQ(tab.fields()->field(QStringLiteral("TKOFF_ALT"))->text(), QStringLiteral("62.5"));
}

// A typed text and what reaches the vehicle (documented ranges: TKOFF_ALT 0..200,
// TKOFF_ACCEL_CNT 1..10, TKOFF_THR_SLEW -1..127, TKOFF_THR_MAX 0..100).
TEST(ThrowSettingsTab, TypedValueIsCheckedAgainstTheRange) {
    struct Case {
        const char *field;
        const char *text;
        const char *written; // "" for nothing
        bool asked;          // a range question, answered yes
        bool refused;        // an error toast
    };
    // A number below the minimum is refused with a toast, as -5 for a range from 0. One above the
    // maximum, as 300 for a limit of 200, is written after a yes. Text that is not a number,
    // including 12,5 with a comma, has no effect and raises no toast.
    const Case cases[] = {
        {"TKOFF_ALT", "50", "set:TKOFF_ALT=50", false, false},
        {"TKOFF_ALT", "0", "set:TKOFF_ALT=0", false, false},
        {"TKOFF_ALT", "-5", "", false, true},
        {"TKOFF_ALT", "abc", "", false, false},
        {"TKOFF_ALT", "12,5", "", false, false},
        {"TKOFF_ALT", "300", "set:TKOFF_ALT=300", true, false},
        {"TKOFF_THR_MAX", "12", "set:TKOFF_THR_MAX=12", false, false},
        {"TKOFF_ACCEL_CNT", "0", "", false, true},
        {"TKOFF_ACCEL_CNT", "3", "set:TKOFF_ACCEL_CNT=3", false, false},
        {"TKOFF_THR_SLEW", "-1", "set:TKOFF_THR_SLEW=-1", false, false},
        {"TKOFF_THR_SLEW", "-2", "", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 <- %2").arg(QLatin1String(c.field), QLatin1String(c.text)).toStdString());
        Vehicle v;
        // Set before the text is submitted, so that a range question is answered as soon as it
        // comes up.
        v.ui.answerEach(true);
        // Every field starts from 5, which no row submits, so a write or a return to the old value
        // can be told apart.
        v.param(QLatin1String(c.field), 5);
        ThrowSettingsController tab(v.env());
        tab.start(false);
        ParamField *field = tab.fields()->field(QLatin1String(c.field));
        // The field is put into editing and given the text first, because the checks below look at
        // what submit leaves in it.
        field->setEditing(true);
        field->setText(QLatin1String(c.text));

        // The result is true exactly in the rows where a write is expected, including the one that
        // needs a yes.
        EXPECT_EQ(tab.submit(QLatin1String(c.field), QLatin1String(c.text)), !QByteArray(c.written).isEmpty());
        v.settle();
        EXPECT_EQ(v.writes().join(u' '), QLatin1String(c.written));
        EXPECT_EQ(v.ui.questions.size(), c.asked ? 1 : 0);
        EXPECT_EQ(v.errors().size(), c.refused ? 1 : 0) << v.errors().join(u'|').toStdString();
        if (!QByteArray(c.written).isEmpty()) {
            // Confirmed: the map holds the written value and the field shows it.
            const double written = QString::fromLatin1(c.text).toDouble();
            EXPECT_EQ(tab.parameter(QLatin1String(c.field))->value(), written);
            // A confirmed write also ends editing, so the field follows the vehicle's value again.
            EXPECT_FALSE(field->editing());
        } else if (c.refused) {
            EXPECT_EQ(field->text(), QStringLiteral("5.0")); // back to the vehicle's value
        } else {
            EXPECT_EQ(field->text(), QLatin1String(c.text)); // left as typed
        }
    }
}

TEST(ThrowSettingsTab, FailedWriteIsLoggedAndTheVehicleValueStays) {
    struct Case {
        const char *what;
        const char *protocol;
        bool linkUp;
        bool sent;
    };
    const Case cases[] = {
        {"vehicle refuses", "mavlink", true, true},
        {"link down", "mavlink", false, false},
        {"crsf link", "crsf", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Vehicle v{QLatin1String(c.protocol)};
        // Created before the tab, so that it also catches records written while the tab starts.
        testsupport::LogCapture log;
        v.param(QStringLiteral("TKOFF_ALT"), 50);
        v.failing.insert(QStringLiteral("TKOFF_ALT"));
        v.linkUp = c.linkUp;
        ThrowSettingsController tab(v.env());
        tab.start(false);
        ParamField *field = tab.fields()->field(QStringLiteral("TKOFF_ALT"));
        field->setEditing(true);
        field->setText(QStringLiteral("80"));

        // True means only that the text was accepted for writing. The failure comes later through
        // the event loop, which is why it is true even with the link down.
        EXPECT_TRUE(tab.submit(QStringLiteral("TKOFF_ALT"), QStringLiteral("80")));
        v.settle();
        // A refused write still counts as sent, since the vehicle logged it; the other two rows
        // stop before that.
        EXPECT_EQ(v.writes().size(), c.sent ? 1 : 0);
        EXPECT_EQ(tab.parameter(QStringLiteral("TKOFF_ALT"))->value(), 50);
        // The typed 80 gives way to the vehicle's 50, shown with one decimal.
        EXPECT_EQ(field->text(), QStringLiteral("50.0"));
        // Each failure leaves exactly one record with this prefix, whichever of the three causes
        // stopped the write.
        EXPECT_EQ(log.records.filter(QStringLiteral("更新参数失败: ")).size(), 1)
            << log.records.join(u'|').toStdString();
    }
}
