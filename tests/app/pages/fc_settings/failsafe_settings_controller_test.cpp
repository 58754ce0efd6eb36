/*
 * Runs a FailsafeSettingsController against an adapter that logs requests and writes, and checks
 * name lookup, option tables, typed entries, loading and failures. A Tab builds the whole chain:
 * values set on the writer reach the fields through the telemetry service, and writes from the
 * controller end in the shared log. Parameters passed to its constructor are in the record before
 * the controller starts, so the tab copies them; with none it begins to request names. Requests
 * and writes finish through continuations, so the event loop has to be pumped before results are
 * read.
 */
#include "support/fake_adapter.h"
#include "support/future_wait.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"

#include "pages/fc_settings/failsafe_settings_controller.h"
#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"

#include <reactive/scheduler.h>

#include <gtest/gtest.h>

#include <QList>
#include <QSignalSpy>
#include <QPair>

#include <memory>

namespace {

// Records parameter requests (with the virtual time they went out) and writes; writes are
// confirmed unless the test says otherwise.
class RecordingAdapter : public NullAdapter {
public:
    // Kept outside the adapter, because the telemetry service owns the adapter while the tests
    // need to read the log and switch refusal on.
    struct Log {
        QList<QPair<QString, qint64>> requests;
        QList<QPair<QString, double>> writes;
        bool refuse = false;
    };
    RecordingAdapter(TelemetryWriter &d, Log &log) : NullAdapter(d, QStringLiteral("mavlink")), m_log(log) {}

protected:
    QFuture<void> doRequestParameter(const QString &name) override {
        // Stamped with the scheduler's time, so a test can compare it with its manual clock.
        m_log.requests.append({name, sv::Scheduler::current().nowMs()});
        return done();
    }
    QFuture<void> doSetParameter(const QString &name, double value) override {
        // Recorded before the refusal is looked at, so a refused write still counts as sent.
        m_log.writes.append({name, value});
        if (m_log.refuse)
            return QtFuture::makeExceptionalFuture(AdapterError(QStringLiteral("value differs")));
        return done();
    }

private:
    Log &m_log;
};

// Everything one open failsafe tab needs. The constructor body keeps a fixed order: adapter first,
// then the record, then the controller, whose start() looks at the record to choose between
// copying and requesting.
struct Tab {
    explicit Tab(std::initializer_list<QPair<const char *, double>> params = {}) {
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        telemetry =
            std::make_unique<TelemetryService>(writer, [this](const QString &, TelemetryWriter &d, const LinkSender &) {
                // The requested protocol name is ignored: this adapter always calls itself
                // mavlink.
                return std::make_unique<RecordingAdapter>(d, log);
            });
        telemetry->setAdapter(QStringLiteral("mavlink"));
        for (const auto &[name, value] : params)
            set(name, value);
        controller =
            std::make_unique<FailsafeSettingsController>(ParamFieldEnv{telemetry.get(), [this] { return linkUp; }});
        controller->start(false);
    }
    // Plays a report from the vehicle: the value enters through the writer and not through the
    // controller, so it does not show up in log.writes.
    void set(const char *name, double value) {
        writer.updateParameter(Parameter(QString::fromLatin1(name), value, QString(), 0, 0, 9));
    }
    ParamField *field(const char *id) const { return controller->fields()->field(QString::fromLatin1(id)); }
    // Passes a number straight to the controller and waits for the result, whereas submit() goes
    // through the rules for typed text.
    void write(const char *id, double value) { settle(controller->write(QString::fromLatin1(id), value)); }
    bool submit(const char *id, const char *text) {
        // True means that the text passed the entry rule, not that a write succeeded: it is also
        // true when a question is still open or the vehicle refuses.
        const bool started = controller->submitText(QString::fromLatin1(id), QString::fromUtf8(text));
        pump();
        return started;
    }
    // Lets finished requests and writes report back through their continuations.
    static void pump() {
        // Several rounds, because one continuation may post the event that the next one waits for.
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the order here matters: the controller goes
    // before the telemetry service it points to, and the service with its adapter goes before the
    // log and the writer they refer to. The clock outlives them all.
    sv::ScopedManualClock clock;
    TelemetryWriter writer;
    RecordingAdapter::Log log;
    bool linkUp = true;
    std::unique_ptr<TelemetryService> telemetry;
    std::unique_ptr<FailsafeSettingsController> controller;
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
};

// Returns the text key of the first option with this value, or a null string when the table has no
// such entry.
QString optionKey(const QVariantList &options, qint64 value) {
    for (const QVariant &o : options)
        if (o.value<FailsafeOption>().value == value)
            return o.value<FailsafeOption>().key;
    return {};
}

} // namespace

TEST(FailsafeSettings, EachValueIsReadFromAndWrittenToTheFirstNameTheVehicleHas) {
    struct Case {
        std::vector<QPair<const char *, double>> params;
        const char *id;
        double shown;
        const char *writtenTo;
    };
    // Rows with two names check which one wins: BATT_FS_LOW_ACT beats FS_BATT_ENABLE, and LOW_VOLT
    // beats BATT_LOW_VOLT. The target for an empty record is a separate choice and need not be
    // that winner: with nothing reported the battery action goes to FS_BATT_ENABLE and the voltage
    // to BATT_LOW_VOLT.
    const Case cases[] = {
        // A plane's spellings: read and written under the name it has.
        {{{"FS_GCS_ENABL", 2}}, "gcsFailsafeAction", 2, "FS_GCS_ENABL"},
        {{{"FS_GCS_ENABLE", 1}, {"FS_GCS_ENABL", 2}}, "gcsFailsafeAction", 1, "FS_GCS_ENABLE"},
        {{{"THR_FAILSAFE", 1}}, "throttleFailsafeEnable", 1, "THR_FAILSAFE"},
        {{{"THR_FS_VALUE", 950}}, "throttleFailsafeValue", 950, "THR_FS_VALUE"},
        {{{"LOW_VOLT", 10.2}, {"BATT_LOW_VOLT", 11.1}}, "batteryLowVoltage", 10.2, "LOW_VOLT"},
        {{{"FS_BATT_VOLTAGE", 9.9}, {"BATT_LOW_VOLT", 11.1}}, "batteryLowVoltage", 9.9, "FS_BATT_VOLTAGE"},
        {{{"BATT_LOW_VOLT", 11.1}}, "batteryLowVoltage", 11.1, "BATT_LOW_VOLT"},
        {{{"FS_BATT_ENABLE", 2}, {"BATT_FS_LOW_ACT", 1}}, "batteryFailsafeAction", 1, "BATT_FS_LOW_ACT"},
        {{{"BATT_LOW_MAH", 3.9}}, "batteryLowMah", 3, "BATT_LOW_MAH"}, // whole fields truncate
        // Nothing reported: the start value; battery values go to their current names.
        {{}, "batteryLowVoltage", 10.5, "BATT_LOW_VOLT"},
        {{}, "batteryLowMah", 0, "BATT_LOW_MAH"},
        {{}, "batteryFailsafeAction", 0, "FS_BATT_ENABLE"},
        {{}, "gcsFailsafeAction", 0, "FS_GCS_ENABLE"},
        {{}, "gcsTimeout", 5.0, "FS_GCS_TIMEOUT"},
        {{}, "throttleFailsafeValue", 975, "FS_THR_VALUE"},
        {{}, "longTimeout", 20.0, "FS_LONG_TIMEOUT"},
        {{}, "shortTimeout", 1.5, "FS_SHORT_TIMEOUT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        Tab tab;
        // The tab is already open with an empty record, so these values arrive as later reports
        // and the fields must pick their names again.
        for (const auto &[name, value] : c.params)
            tab.set(name, value);
        ParamField *field = tab.field(c.id);
        // Real and whole fields keep their values apart. A whole field drops the fraction, so a
        // reported 3.9 is shown, and later written, as 3.
        if (field->type() == ParamField::Real)
            EXPECT_DOUBLE_EQ(field->value(), c.shown);
        else
            EXPECT_EQ(field->wholeValue(), qint64(c.shown));
        // Writing back what is shown stays inside every documented range (no question).
        tab.write(c.id, c.shown);
        // Guards first() below, and shows that one name is written, not every spelling.
        ASSERT_EQ(tab.log.writes.size(), 1);
        EXPECT_EQ(tab.log.writes.first(), (QPair<QString, double>(QString::fromLatin1(c.writtenTo), c.shown)));
    }
}

TEST(FailsafeSettings, AGcsActionOfTwoReadsContinueMissionAndShortActionSevenHasNoEntry) {
    Tab tab({{"FS_GCS_ENABL", 2}, {"FS_SHORT_ACTN", 7}});
    EXPECT_EQ(optionKey(tab.controller->gcsActionOptions(), tab.field("gcsFailsafeAction")->wholeValue()),
              QStringLiteral("fc.failsafe.gcs.action.continue"));
    // 7 is kept as the field's value although no option matches it; the lookup then returns an
    // empty string.
    EXPECT_EQ(optionKey(tab.controller->shortActionOptions(), tab.field("shortAction")->wholeValue()), QString());
    EXPECT_TRUE(tab.controller->isParametersLoaded());
}

TEST(FailsafeSettings, APlaneReadsItsOwnMeaningsOfTheActionNumbers) {
    // A plane's firmware: GCS 2 = heartbeat or remote RSSI lost, battery 1 = RTL (2 would be
    // Land), throttle 2 = enabled without an action, long action 5 = autoland.
    Tab tab({{"FS_GCS_ENABL", 2}, {"BATT_FS_LOW_ACT", 1}, {"THR_FAILSAFE", 2}, {"FS_LONG_ACTN", 5}});
    // Attached after the tab has started, so it counts just the changes caused by the identity
    // below.
    QSignalSpy changed(tab.controller.get(), &FailsafeSettingsController::optionsChanged);
    // Before the vehicle is known, 1 reads as land; for a plane the same number reads as RTL
    // further down.
    EXPECT_EQ(optionKey(tab.controller->batteryActionOptions(), 1), QStringLiteral("fc.failsafe.battery.action.land"));

    // The identity arrives after the tab opened: the tables follow it.
    tab.writer.setAutopilotType(QStringLiteral("ArduPilot"));
    tab.writer.setVehicleType(QStringLiteral("ArduPlane"));
    // The two identity calls together announce the new tables once.
    EXPECT_EQ(changed.count(), 1);
    // The option lists are copied into this array as it is built, so it must come after the
    // identity; lists fetched earlier would hold the general meanings.
    const struct {
        QVariantList options;
        const char *id;
        const char *key;
    } cases[] = {
        {tab.controller->gcsActionOptions(), "gcsFailsafeAction", "fc.failsafe.gcs.action.heartbeat_rssi"},
        {tab.controller->batteryActionOptions(), "batteryFailsafeAction", "fc.failsafe.battery.action.rtl"},
        {tab.controller->throttleEnableOptions(), "throttleFailsafeEnable", "fc.failsafe.enabled_no_action"},
        {tab.controller->longActionOptions(), "longAction", "fc.failsafe.long.action.autoland"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(optionKey(c.options, tab.field(c.id)->wholeValue()), QString::fromLatin1(c.key));
        // every key of the table has a text in both languages
        for (const QVariant &o : c.options)
            for (const char *locale : {"en_US", "zh_CN"}) {
                AppTranslations::instance().setLocaleName(QString::fromLatin1(locale));
                const QString key = o.value<FailsafeOption>().key;
                // Relies on tr() handing the key back when it has no text for it.
                EXPECT_NE(AppTranslations::instance().tr(key), key) << locale;
            }
    }
    // The translations are one shared instance, so the last locale of the loop would otherwise
    // outlive this test.
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
}

TEST(FailsafeSettings, TypedEntriesFollowTheirRulesAndAskOutsideTheDocumentedRange) {
    struct Case {
        const char *id;
        const char *text;
        bool accepted;  // passes the entry rule
        bool asks;      // outside the vehicle's documented range
        double written; // when accepted and written
    };
    // Two separate checks show in the throttle rows: 799 breaks the entry rule and is dropped, 800
    // passes it but lies below 925 and raises a question, 1200 passes both.
    const Case cases[] = {
        {"throttleFailsafeValue", "799", false, false, 0},
        {"throttleFailsafeValue", "1201", false, false, 0},
        {"throttleFailsafeValue", "950.5", false, false, 0},
        {"throttleFailsafeValue", "abc", false, false, 0},
        {"throttleFailsafeValue", "800", true, true, 800}, // a plane documents 925..2200
        {"throttleFailsafeValue", "1200", true, false, 1200},
        {"batteryLowMah", "0", true, false, 0},
        {"batteryLowMah", "-1", false, false, 0},
        {"batteryLowVoltage", "0", false, false, 0},
        {"batteryLowVoltage", "-2.5", false, false, 0},
        {"batteryLowVoltage", "10.8", true, false, 10.8},
        {"gcsTimeout", "0", false, false, 0},
        {"longTimeout", "-1", false, false, 0},
        {"shortTimeout", "2.5", true, false, 2.5},
        {"gcsFailsafeAction", "1", false, false, 0}, // choices take no typed entries
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.text);
        Tab tab({{"THR_FS_VALUE", 950}, {"BATT_LOW_MAH", 500}, {"BATT_LOW_VOLT", 10.5}});
        // An entry that leads to a question already counts as accepted, before the answer is
        // known.
        EXPECT_EQ(tab.submit(c.id, c.text), c.accepted);
        EXPECT_EQ(tab.ui.questions.size(), c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_TRUE(tab.log.writes.isEmpty()); // nothing before the answer
            tab.ui.answer(true);
            tab.pump();
        }
        if (!c.accepted) {
            EXPECT_TRUE(tab.log.writes.isEmpty());
            continue;
        }
        ASSERT_EQ(tab.log.writes.size(), 1);
        EXPECT_DOUBLE_EQ(tab.log.writes.first().second, c.written);
    }
}

TEST(FailsafeSettings, ANoToAnOutOfRangeValueWritesNothing) {
    Tab tab({{"THR_FS_VALUE", 950}});
    // 900 is inside the entry limits of 800 to 1200 but below the documented 925, so the entry is
    // accepted and a question opens.
    EXPECT_TRUE(tab.submit("throttleFailsafeValue", "900"));
    ASSERT_EQ(tab.ui.questions.size(), 1);
    tab.ui.answer(false);
    tab.pump();
    EXPECT_TRUE(tab.log.writes.isEmpty());
    EXPECT_EQ(tab.field("throttleFailsafeValue")->wholeValue(), 950);
}

TEST(FailsafeSettings, AnEmptyStartRequestsTheTwentyOneNamesFiftyMillisecondsApart) {
    Tab tab;
    EXPECT_TRUE(tab.controller->loading());
    EXPECT_FALSE(tab.controller->isParametersLoaded());
    // Building the tab does not move the clock, so this is also the time of the first request.
    const qint64 start = tab.clock.clock.nowMs();
    // Thirty rounds for 21 names: the spare ones would reveal a request too many. Pumping before
    // each advance lets the finished request report back first.
    for (int i = 0; i < 30; ++i) {
        tab.pump();
        tab.clock.clock.advance(FcTabController::kRequestPauseMs);
    }
    const QStringList &names = FailsafeSettingsController::failsafeParamNames();
    ASSERT_EQ(names.size(), 21);
    ASSERT_EQ(tab.log.requests.size(), 21);
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(tab.log.requests.at(i).first, names.at(i));
        // The first request has offset 0 and the last one 20 pauses, which is 1000 ms.
        EXPECT_EQ(tab.log.requests.at(i).second - start, i * FcTabController::kRequestPauseMs);
    }
    EXPECT_FALSE(tab.controller->loading());
    tab.set("FS_LONG_ACTN", 1); // an answer reaches the fields through the list
    EXPECT_EQ(tab.field("longAction")->wholeValue(), 1);
    EXPECT_TRUE(tab.controller->isParametersLoaded());
}

TEST(FailsafeSettings, AnyOfTheNamesAtStartMeansNoRequests) {
    Tab tab({{"FS_OPTIONS", 0}});
    tab.pump();
    // Far longer than the 21 requests would take at 50 ms each, so none is merely late.
    tab.clock.clock.advance(5000);
    EXPECT_TRUE(tab.log.requests.isEmpty());
    EXPECT_TRUE(tab.controller->isParametersLoaded());
    // Names missing from the record are not asked for; their fields keep the start values.
    EXPECT_EQ(tab.field("throttleFailsafeValue")->wholeValue(), 975);
    EXPECT_DOUBLE_EQ(tab.field("shortTimeout")->value(), 1.5);
}

TEST(FailsafeSettings, VehicleChangesReachEveryFieldButTheOneBeingEdited) {
    Tab tab({{"FS_LONG_TIMEOUT", 5}, {"FS_SHORT_TIMEOUT", 1.5}});
    ParamField *editing = tab.field("longTimeout");
    // While a field is being edited, reports from the vehicle leave its text alone; otherwise the
    // 6 below would wipe out the typed 7.
    editing->setEditing(true);
    editing->setText(QStringLiteral("7"));
    tab.set("FS_LONG_TIMEOUT", 6);
    tab.set("FS_SHORT_TIMEOUT", 2);
    EXPECT_EQ(editing->text(), QStringLiteral("7"));
    EXPECT_EQ(tab.field("shortTimeout")->text(), QStringLiteral("2.0"));
    // Entering ends the edit: the field shows the written value.
    EXPECT_TRUE(tab.submit("longTimeout", "7"));
    EXPECT_FALSE(editing->editing());
    EXPECT_EQ(editing->text(), QStringLiteral("7.0"));
    // With the edit over, the field follows the vehicle again.
    tab.set("FS_LONG_TIMEOUT", 8);
    EXPECT_EQ(editing->text(), QStringLiteral("8.0"));
}

TEST(FailsafeSettings, AFailedWriteIsLoggedAndKeepsTheValue) {
    struct Case {
        bool linkUp;
        bool refuse;
    };
    // The first case fails before anything is sent, the second after the adapter has taken the
    // write. Both must look the same to the user: the old value and a log entry.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        Tab tab({{"THR_FS_VALUE", 950}});
        // Created after the tab, so messages from opening it are not captured.
        testsupport::LogCapture logs;
        tab.linkUp = c.linkUp;
        tab.log.refuse = c.refuse;
        EXPECT_TRUE(tab.submit("throttleFailsafeValue", "1000"));
        EXPECT_EQ(tab.log.writes.size(), c.linkUp ? 1 : 0);
        EXPECT_EQ(tab.field("throttleFailsafeValue")->wholeValue(), 950);
        ASSERT_FALSE(logs.records.isEmpty());
        // Only the leading text is compared, since the reason that follows may differ between the
        // two cases.
        EXPECT_TRUE(logs.records.last().contains(QStringLiteral("设置油门失控值错误: ")))
            << logs.records.last().toStdString();
    }
}

TEST(FailsafeSettings, AfterCloseTheTabNoLongerFollowsTheVehicle) {
    Tab tab({{"FS_SHORT_ACTN", 1}});
    // Closing ends the updates but keeps the fields, which still show the last value.
    tab.controller->close();
    tab.set("FS_SHORT_ACTN", 2);
    EXPECT_EQ(tab.field("shortAction")->wholeValue(), 1);
}
