/*
 * Follows changes in telemetry, settings and language through a VoiceService to the calls its
 * speech engine receives, and checks the texts, their order and the silences between them.
 * TelemetryWriter changes the data the service watches, AppState holds the settings and the
 * alerts, and a fake engine records what it is told. Time moves only when a test advances the
 * manual clock, so a 30 second interval passes at once. Fixture tests start the service before
 * making the changes they expect to hear. The rules for conditions and number formats are tested
 * apart, through static functions that need no service.
 */
#include "models/telemetry_writer.h"
#include "services/voice/voice_service.h"
#include "states/app_state.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "translations/app_translations.h"
#include "utils/number_format_util.h"
#include "utils/storage_util.h"

#include <reactive/scheduler.h>
#include <speech/fake_speech_engine.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// With the default message, parameter CUR and value 21 give "CUR 21.0", so an expected text shows
// both which alert spoke and for which value.
CustomAlert makeAlert(const QString &name, const QString &parameter, CustomAlertType type, double threshold,
                      const QString &message = QStringLiteral("{parameter} {value}")) {
    CustomAlert a;
    a.name = name;
    a.parameter = parameter;
    a.type = type;
    a.threshold = threshold;
    a.message = message;
    return a;
}

// A voice service on a fresh AppState (start values: speech on, interval 30 s), its own record,
// a recording engine and a manual clock; the interface in English unless a test switches it.
class VoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Redirected before AppState is created, so that settings it loads or saves stay in this
        // test's own directory.
        StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        appState = AppState::createForTest();
    }
    void TearDown() override {
        // The service goes first, since it reacts to language changes and would otherwise respond
        // to the reset below. The engine pointer dangles from here on.
        service.reset();
        // The translations are a singleton, so a language left switched would carry over into the
        // next test.
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        StorageUtil::setFilePathOverride(QString());
    }
    // Clearing drops the language, rate and volume calls made at the start, so that a test sees
    // just what its own changes caused. Pass false to examine those calls.
    void start(bool clearCalls = true) {
        service = std::make_unique<VoiceService>(
            *appState, [this] { return &data; },
            [this] {
                auto e = std::make_unique<sv::FakeSpeechEngine>();
                // The service takes ownership of the engine; this raw pointer is valid only as
                // long as the service lives.
                engine = e.get();
                return e;
            });
        service->onStart();
        if (clearCalls)
            engine->clear();
    }
    // The cast drops fractions of a millisecond; 0.1 s advances the clock by 100.
    void advanceSeconds(double s) { clock.clock.advance(static_cast<int64_t>(s * 1000)); }

    // Declared first, so the manual clock is in place before the other members are built and is
    // removed after they are gone.
    sv::ScopedManualClock clock;
    QTemporaryDir dir;
    std::unique_ptr<AppState> appState;
    TelemetryWriter writer;
    // Refers into writer, which therefore has to be declared before it.
    TelemetryData &data = writer.data();
    // Declared after the state and data it works on, so it is destroyed before them even without
    // TearDown.
    std::unique_ptr<VoiceService> service;
    // Set by the engine factory in start(); stays null in a test that builds the service itself.
    sv::FakeSpeechEngine *engine = nullptr;
};

TEST_F(VoiceTest, SpeechLanguageFollowsTheSettingOrTheInterface) {
    AppTranslations::instance().setLocaleName(QStringLiteral("zh_CN"));
    start(false);
    // The start applied language, rate and volume, in that order.
    EXPECT_EQ(engine->calls(), (QStringList{"language:zh-CN", "rate:0.5", "volume:1"}));

    engine->clear();
    // Changing one setting sends all three again, in the same order as at the start.
    appState->updateTtsSpeechRate(0.8);
    EXPECT_EQ(engine->calls(), (QStringList{"language:zh-CN", "rate:0.8", "volume:1"}));
    engine->clear();
    appState->updateTtsLanguage(QStringLiteral("en-GB"));
    appState->updateTtsVolume(0.25);
    EXPECT_EQ(engine->calls(),
              (QStringList{"language:en-GB", "rate:0.8", "volume:1", "language:en-GB", "rate:0.8", "volume:0.25"}));

    // A language of its own is kept when the interface language changes...
    engine->clear();
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    EXPECT_TRUE(engine->calls().isEmpty());
    // ...an empty one follows the interface.
    appState->updateTtsLanguage(QString());
    EXPECT_EQ(engine->callsOf(QStringLiteral("language")), QStringList{"en-US"});
    AppTranslations::instance().setLocaleName(QStringLiteral("zh_CN"));
    // The list was not cleared in between, so "en-US" is still the entry of the previous step.
    EXPECT_EQ(engine->callsOf(QStringLiteral("language")), (QStringList{"en-US", "zh-CN"}));
}

TEST_F(VoiceTest, ModeAndArmingAnnouncements) {
    start();
    writer.setFlightMode(QStringLiteral("AUTO"));
    writer.setFlightMode(QStringLiteral("AUTO")); // reported again unchanged: not news
    writer.setArmed(true);
    writer.setArmed(false);
    EXPECT_EQ(engine->spoken(), (QStringList{"AUTO mode", "Aircraft armed", "Aircraft disarmed"}));

    // Translated at the moment of speaking.
    engine->clear();
    AppTranslations::instance().setLocaleName(QStringLiteral("zh_CN"));
    writer.setFlightMode(QStringLiteral("RTL"));
    writer.setArmed(true);
    EXPECT_EQ(engine->spoken(), (QStringList{QStringLiteral("RTL模式"), QStringLiteral("已解锁")}));

    engine->clear();
    // From here both kinds are switched off, and neither the new mode nor the disarming may be
    // heard.
    appState->updateModeAnnounceEnabled(false);
    appState->updateArmStateAnnounceEnabled(false);
    writer.setFlightMode(QStringLiteral("LOITER"));
    writer.setArmed(false);
    // Mode announcements are on again, so the silence after the next mode change is due to the
    // main speech switch alone.
    appState->updateModeAnnounceEnabled(true);
    appState->updateTtsEnabled(false);
    writer.setFlightMode(QStringLiteral("AUTO"));
    EXPECT_TRUE(engine->spoken().isEmpty());
}

TEST_F(VoiceTest, LinkDropSpeaksNothing) {
    appState->addCustomAlert(makeAlert(QStringLiteral("low"), QStringLiteral("CELL"), CustomAlertType::lessThan, 3.5));
    // Without an interval no alert can be held back by time, so the silence checked below cannot
    // come from the gate.
    appState->updateAlertInterval(0);
    start();
    writer.setCellVoltage(3.9);
    writer.setFlightMode(QStringLiteral("AUTO"));
    writer.setArmed(true);
    engine->clear();
    writer.clear(); // armed -> false, mode -> UNKNOWN, cell voltage -> 0
    // The cleared cell voltage of 0 is below 3.5 and would meet the alert's condition, so the
    // service has to tell a clearing from real news.
    EXPECT_TRUE(engine->spoken().isEmpty()) << engine->spoken().join('|').toStdString();
    EXPECT_FALSE(data.isClearing());
    // The next link's news is spoken again.
    writer.setFlightMode(QStringLiteral("MANUAL"));
    writer.setCellVoltage(3.4);
    EXPECT_EQ(engine->spoken(), (QStringList{"MANUAL mode", "CELL 3.4"}));
}

TEST_F(VoiceTest, AlertGate) {
    appState->addCustomAlert(makeAlert(QStringLiteral("cur"), QStringLiteral("CUR"), CustomAlertType::greaterThan, 20));
    start();

    // A condition that has just become true is spoken at once, though it was examined just before.
    writer.setCurrent(10);
    advanceSeconds(1);
    writer.setCurrent(21);
    EXPECT_EQ(engine->spoken(), QStringList{"CUR 21.0"});
    // Within the interval (whole seconds, fraction dropped) it stays quiet...
    advanceSeconds(29.9);
    writer.setCurrent(22);
    EXPECT_EQ(engine->spoken().size(), 1);
    // ...and speaks again once 30 whole seconds have passed since it spoke.
    advanceSeconds(0.1);
    writer.setCurrent(23);
    EXPECT_EQ(engine->spoken(), (QStringList{"CUR 21.0", "CUR 23.0"}));

    // Interval 0: every change of a watched value speaks.
    engine->clear();
    appState->updateAlertInterval(0);
    writer.setCurrent(24);
    // A change of any watched value examines the alerts again, so the current alert repeats its
    // unchanged 24.0.
    writer.setRelativeAltitude(5);
    EXPECT_EQ(engine->spoken(), (QStringList{"CUR 24.0", "CUR 24.0"}));

    // Disabled alerts are skipped.
    engine->clear();
    appState->updateCustomAlertEnabled(0, false);
    writer.setCurrent(25);
    EXPECT_TRUE(engine->spoken().isEmpty());
}

TEST_F(VoiceTest, SpeechOffRecordsNoTimes) {
    appState->addCustomAlert(makeAlert(QStringLiteral("cur"), QStringLiteral("CUR"), CustomAlertType::greaterThan, 20));
    start();
    appState->updateTtsEnabled(false);
    // The condition holds, but nothing is spoken, so the interval must not start either.
    writer.setCurrent(21);
    EXPECT_TRUE(engine->spoken().isEmpty());
    // The gate's key is "custom_" followed by the alert's name.
    EXPECT_TRUE(service->canAlert(QStringLiteral("custom_cur")));
    appState->updateTtsEnabled(true);
    // The clock has not moved since the silent pass; a time recorded there would keep this one
    // quiet for 30 s.
    writer.setCurrent(22); // the next evaluation lets it through
    EXPECT_EQ(engine->spoken(), QStringList{"CUR 22.0"});
    EXPECT_FALSE(service->canAlert(QStringLiteral("custom_cur")));
}

TEST_F(VoiceTest, AlertsWithOneNameShareAGate) {
    // The gate is kept by name, so two alerts with the same name silence each other even when they
    // watch different values.
    const QString name = QStringLiteral("Custom Alert");
    appState->addCustomAlert(
        makeAlert(name, QStringLiteral("CUR"), CustomAlertType::greaterThan, 20, QStringLiteral("first")));
    appState->addCustomAlert(
        makeAlert(name, QStringLiteral("RSSI"), CustomAlertType::lessThan, 50, QStringLiteral("second")));
    start();
    // Only the second holds: it speaks, and closes the shared gate.
    writer.setCurrent(5);
    EXPECT_EQ(engine->spoken(), QStringList{"second"});
    // Longer than the 30 s interval, so the shared gate is open again.
    advanceSeconds(31);
    // Both hold: the first in list order speaks, the second finds the gate closed.
    writer.setCurrent(25);
    EXPECT_EQ(engine->spoken(), (QStringList{"second", "first"}));
}

TEST_F(VoiceTest, SeveralAlertsOfOnePassAreAllHandedOverInOrder) {
    appState->addCustomAlert(
        makeAlert(QStringLiteral("a"), QStringLiteral("Satellites"), CustomAlertType::lessThan, 6));
    appState->addCustomAlert(
        makeAlert(QStringLiteral("b"), QStringLiteral("Relative Altitude"), CustomAlertType::lessThan, 10));
    appState->addCustomAlert(
        makeAlert(QStringLiteral("c"), QStringLiteral("Unknown value"), CustomAlertType::lessThan, 10));
    start();
    // One change examines the whole list: 4 is below 6, and the altitude, never written, reads 0
    // and is below 10. The two have different names, so neither closes the other's gate.
    writer.setSatelliteCount(4);
    EXPECT_EQ(engine->spoken(), (QStringList{"Satellites 4.0", "Relative Altitude 0.0"}));
    EXPECT_TRUE(service->canAlert(QStringLiteral("custom_c"))); // matched nothing: no time recorded
}

TEST_F(VoiceTest, AlertMadeInChineseFiresAfterSwitchingToEnglish) {
    AppTranslations::instance().setLocaleName(QStringLiteral("zh_CN"));
    // The alert stores the display name of the language it was made in, so the service has to
    // recognise that name under another interface language as well.
    appState->addCustomAlert(makeAlert(QStringLiteral("电流过大"), QStringLiteral("电流"), CustomAlertType::greaterThan,
                                       20, QStringLiteral("{parameter}过大 {value}")));
    start();
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    writer.setCurrent(30);
    // The text is filled with the stored parameter name, not with its English counterpart.
    EXPECT_EQ(engine->spoken(), QStringList{QStringLiteral("电流过大 30.0")});
    // Stored format unchanged: the parameter stays the Chinese display name.
    EXPECT_EQ(appState->customAlerts().at(0).parameter, QStringLiteral("电流"));
}

// Equality allows a small distance: 11.95 and 12.05 lie 0.05 from 12 and match, while 11.85 lies
// 0.15 away and does not. Greater and less are strict, so a value on the threshold meets neither.
// NaN meets no condition at all, so a missing number cannot set off an alert.
TEST(VoiceRules, ConditionTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        CustomAlertType type;
        double value, threshold;
        bool met;
    } cases[] = {
        {CustomAlertType::equals, 11.95, 12.0, true},
        {CustomAlertType::equals, 12.05, 12.0, true},
        {CustomAlertType::equals, 12.0, 12.0, true},
        {CustomAlertType::equals, 11.85, 12.0, false},
        {CustomAlertType::equals, 12.2, 12.0, false},
        {CustomAlertType::greaterThan, 12.0, 12.0, false},
        {CustomAlertType::greaterThan, 12.000001, 12.0, true},
        {CustomAlertType::lessThan, 12.0, 12.0, false},
        {CustomAlertType::lessThan, 11.999999, 12.0, true},
        {CustomAlertType::lessThan, -5, 0, true},
        {CustomAlertType::greaterThan, nan, 0, false},
        {CustomAlertType::lessThan, nan, 0, false},
        {CustomAlertType::equals, nan, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VoiceService::conditionMet(c.type, c.value, c.threshold), c.met)
            << int(c.type) << " " << c.value << " vs " << c.threshold;
}

// A value is spoken with one decimal, a threshold in its shortest exact form: 23.46 becomes "23.5"
// and "23.46". Halves round away from zero, so -1.25 gives "-1.3". Whole numbers keep a ".0" in
// both forms. 1e20 is still written out in full, while 1e21 switches to an exponent; a tiny 1e-7
// does so only as a threshold and is spoken as "0.0".
TEST(VoiceRules, FormattingTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        const char *value;
        const char *threshold;
    } cases[] = {
        {23.46, "23.5", "23.46"},
        {12, "12.0", "12.0"},
        {3.5, "3.5", "3.5"},
        {0, "0.0", "0.0"},
        {-1.25, "-1.3", "-1.25"},
        {0.1, "0.1", "0.1"},
        {nan, "NaN", "NaN"},
        {inf, "Infinity", "Infinity"},
        {1e21, "1e+21", "1e+21"},
        {-1.5e22, "-1.5e+22", "-1.5e+22"},
        {1e20, "100000000000000000000.0", "100000000000000000000.0"},
        {1e-7, "0.0", "1e-7"},
        {123456.789, "123456.8", "123456.789"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VoiceService::formatValue(c.v), QLatin1String(c.value)) << c.v;
        EXPECT_EQ(NumberFormatUtil::shortest(c.v), QLatin1String(c.threshold)) << c.v;
    }
    // One message with all three placeholders shows that value and threshold each get their own
    // format.
    const CustomAlert alert = makeAlert(QStringLiteral("w"), QStringLiteral("CUR"), CustomAlertType::greaterThan, 12,
                                        QStringLiteral("Warning {parameter} value is {value}, limit {threshold}"));
    EXPECT_EQ(VoiceService::alertText(alert, 23.46), QStringLiteral("Warning CUR value is 23.5, limit 12.0"));
}

TEST_F(VoiceTest, NoSpeechEngineSpeaksNothingAndLogsOnce) {
    // The suite runs with SKYVANE_SPEECH_ENGINES=none: the platform engine finds none.
    testsupport::LogCapture log;
    // No engine factory is passed, so the service makes its default engine.
    service = std::make_unique<VoiceService>(*appState, [this] { return &data; });
    service->onStart();
    // Attached after onStart, so the wait needs a state change that arrives later, through the
    // event loop.
    QSignalSpy states(&service->tts(), &sv::SpeechEngine::stateChanged);
    ASSERT_TRUE(states.wait(5000));
    EXPECT_EQ(service->tts().state(), sv::SpeechEngine::State::Unavailable);
    // Mode, arming and volume changes would each reach for the engine; with none available they
    // must neither speak nor add a log line.
    writer.setFlightMode(QStringLiteral("AUTO"));
    writer.setArmed(true);
    appState->updateTtsVolume(0.5);
    QCoreApplication::processEvents();
    // The capture began before the service was built, so this single record covers the start as
    // well as the changes after it.
    ASSERT_EQ(log.records.size(), 1) << log.records.join('|').toStdString();
    EXPECT_TRUE(log.records.first().startsWith(QStringLiteral("语音: no text-to-speech engine")));
}

} // namespace
