/*
 * Checks the voice page's state together with a real AppState and VoiceService, with only the
 * speech engine faked. Choices made on the page pass through VoiceSettingsState into AppState and
 * on to the store, and the tests look at both ends. open() brings the page up in the needed order:
 * start the service, create the state, ask for languages, then run the event loop so the answer
 * can arrive. The alert tests go through the page's dialogs and its embedded editor, and then
 * reload AppState from the same store.
 */
#include "pages/settings/voice/voice_settings_state.h"
#include "services/voice/voice_service.h"
#include "states/app_state.h"
#include "support/fresh_store.h"
#include "translations/app_translations.h"
#include "utils/storage_util.h"

#include <speech/fake_speech_engine.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

// The page's state on a fresh, stored AppState and a voice service with a recording engine.
class VoicePageTest : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        // Loaded only after the base fixture has prepared the store, because loading reads from
        // it.
        appState = loadedAppState();
        setLocale("en_US");
        voice = std::make_unique<VoiceService>(
            *appState, [] { return nullptr; },
            [this] {
                // engineAvailable is read when the service asks for an engine, not in SetUp(), so
                // a test can still clear it before calling open().
                auto e = std::make_unique<sv::FakeSpeechEngine>(engineAvailable);
                // The service owns the engine; this pointer is set only once the factory has run.
                // Tests use it after open() or after voice->tts().
                engine = e.get();
                return e;
            });
    }
    void TearDown() override {
        // The state works with the voice service, and the service with appState, so they are
        // dropped in that order.
        state.reset();
        voice.reset();
        setLocale("en_US");
        FreshStore::TearDown();
    }
    // Reads whatever the store holds at that moment, so a second call within a test acts like a
    // restart of the app.
    static std::unique_ptr<AppState> loadedAppState() {
        auto s = AppState::createForTest();
        s->init();
        return s;
    }
    static void setLocale(const char *name) { AppTranslations::instance().setLocaleName(QLatin1String(name)); }
    // The page opened: the service started, the languages asked for and answered.
    VoiceSettingsState &open() {
        voice->onStart();
        state = std::make_unique<VoiceSettingsState>(*appState, voice.get());
        state->loadLanguages();
        // The list of languages arrives through the event loop; without this the state would still
        // be loading.
        QCoreApplication::processEvents();
        return *state;
    }
    // Reads the value straight from the settings file, so it shows what was written and not what
    // AppState remembers. The pattern matches one key=value line, and the key goes into it
    // unescaped, so pass plain names only. A missing file or key gives an empty string, the same
    // as an empty value.
    QString storedText(const QString &key) const {
        QFile file(dir.filePath(QStringLiteral("store.ini")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const auto match =
            QRegularExpression(QStringLiteral("(?m)^%1=(.*)$").arg(key)).match(QString::fromUtf8(file.readAll()));
        return match.hasMatch() ? match.captured(1).trimmed() : QString();
    }

    bool engineAvailable = true;
    // Declared in order of dependence, so even without TearDown() the state would be destroyed
    // first and appState last.
    std::unique_ptr<AppState> appState;
    std::unique_ptr<VoiceService> voice;
    sv::FakeSpeechEngine *engine = nullptr;
    std::unique_ptr<VoiceSettingsState> state;
};

TEST_F(VoicePageTest, LanguageEntriesFromTheEngineOrTheFallback) {
    const QStringList fallbackLabels{"Auto (Follow System)", "中文 (简体)", "English (US)"};
    struct Case {
        const char *what;
        QStringList engineList;
        QString error;
        QStringList labels;
    } cases[] = {
        {"listed", {"de-DE", "en-US"}, {}, {"Auto (Follow System)", "de-DE", "en-US"}},
        {"empty list", {}, {}, fallbackLabels},
        {"error", {"de-DE"}, QStringLiteral("engine broke"), fallbackLabels},
    };
    for (const Case &c : cases) {
        // The fixture is set up and torn down again for each case, so no language list, error or
        // stored value carries over from the case before.
        SetUp();
        voice->tts(); // the engine exists before the page asks it
        engine->setAvailableLanguages(c.engineList);
        // The error case also sets a list, which shows that an error wins: de-DE must not appear
        // among the labels.
        if (!c.error.isEmpty())
            engine->setLanguagesError(c.error);
        VoiceSettingsState &st = open();
        EXPECT_FALSE(st.isLoadingLanguages()) << c.what;
        EXPECT_EQ(st.languageLabels(), c.labels) << c.what;
        EXPECT_EQ(st.languageValues().first(), QString()) << c.what;
        EXPECT_EQ(st.languageIndex(), 0) << c.what; // nothing stored: the automatic entry
        // Opening the page must ask the engine once, not once for each getter that needs the list.
        EXPECT_EQ(engine->languageRequests(), 1) << c.what;
        TearDown();
    }
}

TEST_F(VoicePageTest, StoredLanguageSelectsItsEntryOrNothing) {
    appState->updateTtsLanguage(QStringLiteral("fr-FR"));
    VoiceSettingsState &st = open();
    EXPECT_EQ(st.languageValues(), (QStringList{"", "en-US", "zh-CN"}));
    // fr-FR is not among the entries, so nothing is selected; the state does not jump to another
    // language by itself.
    EXPECT_EQ(st.languageIndex(), -1);
    st.chooseLanguage(2);
    EXPECT_EQ(appState->ttsLanguage(), QStringLiteral("zh-CN"));
    EXPECT_EQ(st.languageIndex(), 2);
    st.chooseLanguage(0);
    EXPECT_EQ(appState->ttsLanguage(), QString());
    EXPECT_EQ(storedText(QStringLiteral("ttsLanguage")), QString());
}

TEST_F(VoicePageTest, AnswerAfterThePageClosedIsDropped) {
    // open() is not used here because it runs the event loop, and the answer would arrive before
    // the page could be closed.
    voice->onStart();
    state = std::make_unique<VoiceSettingsState>(*appState, voice.get());
    state->loadLanguages();
    state->close();
    QCoreApplication::processEvents();
    // Still loading and still without labels: the late answer came in during event processing but
    // was not applied.
    EXPECT_TRUE(state->isLoadingLanguages());
    EXPECT_TRUE(state->languageLabels().isEmpty());
}

TEST_F(VoicePageTest, SaysSoWhenNoEngineSpeaksTheLanguage) {
    VoiceSettingsState &st = open();
    QSignalSpy changes(&st, &VoiceSettingsState::noVoiceTextChanged);
    // Only zh-CN loses its voice, so the warning must depend on the chosen language and not on the
    // engine as a whole.
    engine->setVoiceless({QStringLiteral("zh-CN")});
    EXPECT_TRUE(st.noVoiceText().isEmpty()); // en-US has a voice
    appState->updateTtsLanguage(QStringLiteral("zh-CN"));
    EXPECT_EQ(st.noVoiceText(), QStringLiteral("No installed speech engine speaks zh-CN: spoken announcements and "
                                               "alerts in this language will not be heard."));
    // Changes the language of the interface only. The spoken language stays zh-CN, so the warning
    // remains but is now worded in Chinese.
    setLocale("zh_CN");
    EXPECT_TRUE(st.noVoiceText().startsWith(QStringLiteral("没有已安装的语音引擎"))) << st.noVoiceText().toStdString();
    appState->updateTtsLanguage(QStringLiteral("en-US"));
    EXPECT_TRUE(st.noVoiceText().isEmpty());
    // The text appears, is translated and disappears, which makes three changes. Further signals
    // are allowed, so this is a lower bound.
    EXPECT_GE(changes.count(), 3);
}

TEST_F(VoicePageTest, NoWorkingEngineSpeaksNoLanguage) {
    // Has to be cleared before open(), as the factory passes it on when it creates the engine.
    engineAvailable = false;
    VoiceSettingsState &st = open();
    EXPECT_TRUE(st.noVoiceText().contains(QStringLiteral("en-US"))) << st.noVoiceText().toStdString();
}

TEST_F(VoicePageTest, SlidersStoreSnappedSteps) {
    VoiceSettingsState &st = open();
    // Positions as a slider reaches them by adding its step, with the error that brings
    // (0.30000000000000004), and each of them stored as one decimal.
    st.setVolume(0.5);
    // Starts at the first step and drifts as 0.1 is added, while `tenth` counts exactly and gives
    // the expected value.
    double position = 0.1;
    for (int tenth = 1; tenth <= 10; ++tenth, position += 0.1) {
        st.setSpeechRate(position);
        // The volume runs downwards while the rate runs upwards: at tenth 3 the rate is 0.3 and
        // the volume 0.8, which is (11 - 3) / 10.
        st.setVolume(1.1 - position);
        // Written without trailing zeros, so the last step is "1" and not "1.0". The pattern for
        // the volume below allows for the same.
        const QString rate = QString::number(tenth / 10.0);
        EXPECT_EQ(appState->ttsSpeechRate(), tenth / 10.0) << tenth;
        EXPECT_EQ(storedText(QStringLiteral("ttsSpeechRate")), rate) << tenth;
        EXPECT_EQ(appState->ttsVolume(), (11 - tenth) / 10.0) << tenth;
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(0\\.\\d|1)$"))
                        .match(storedText(QStringLiteral("ttsVolume")))
                        .hasMatch())
            << storedText(QStringLiteral("ttsVolume")).toStdString();
    }
    // Zero lies below the range and is raised to the lowest step; the volume of 7.0 is cut to the
    // highest.
    st.setSpeechRate(0.0);
    EXPECT_EQ(appState->ttsSpeechRate(), 0.1);
    st.setVolume(7.0);
    EXPECT_EQ(appState->ttsVolume(), 1.0);
    // Seconds are rounded to whole numbers and kept within 10 to 60: 44.6 gives 45, 3 gives 10 and
    // 75 gives 60, while both ends are kept as they are.
    for (const auto &[seconds, stored] : {std::pair{44.6, 45}, {10.0, 10}, {3.0, 10}, {60.0, 60}, {75.0, 60}}) {
        st.setAlertInterval(seconds);
        EXPECT_EQ(appState->alertInterval(), stored) << seconds;
    }
}

TEST_F(VoicePageTest, AlertsAddEditDeleteAndSurviveAReload) {
    VoiceSettingsState &st = open();
    // Made while the interface is Chinese.
    setLocale("zh_CN");
    // The dialog takes its parameter names from the language in force as it opens, so entry 4 is
    // stored here under its Chinese name.
    st.showAddCustomAlertDialog();
    EXPECT_TRUE(st.alertDialogOpen());
    st.editor()->setParameterIndex(4); // 单节
    st.editor()->setTypeIndex(1);
    st.editor()->setThreshold(QStringLiteral("3.5"));
    ASSERT_TRUE(st.saveCustomAlert());
    EXPECT_FALSE(st.alertDialogOpen());
    // And one in English, saved as it opened.
    setLocale("en_US");
    // Opening the dialog again must start from the defaults, not from the fields of the alert just
    // saved.
    st.showAddCustomAlertDialog();
    ASSERT_TRUE(st.saveCustomAlert());
    ASSERT_EQ(appState->customAlerts().size(), 2);
    EXPECT_EQ(st.alerts()->rowCount(), 2);
    const QModelIndex first = st.alerts()->index(0, 0);
    // The description is built from the stored name, so it stays Chinese although the interface is
    // English again.
    EXPECT_EQ(first.data(st.alerts()->roleNames().key("description")).toString(), QStringLiteral("单节 < 3.5"));

    // Edited in English without choosing a parameter: the Chinese name stays; the switch only
    // changes `enabled`, and editing keeps it.
    st.setCustomAlertEnabled(0, false);
    st.showEditCustomAlertDialog(0);
    // The Chinese name is recognised as the entry at position 4, CELL in the English list, so the
    // dialog shows the right choice without changing what is stored.
    EXPECT_EQ(st.editor()->parameterIndex(), 4);
    st.editor()->setName(QStringLiteral("Low cell"));
    ASSERT_TRUE(st.saveCustomAlert());
    const CustomAlert edited = appState->customAlerts().at(0);
    EXPECT_EQ(edited.parameter, QStringLiteral("单节"));
    EXPECT_EQ(edited.name, QStringLiteral("Low cell"));
    EXPECT_EQ(edited.type, CustomAlertType::lessThan);
    EXPECT_FALSE(edited.enabled);

    // A refused save keeps the dialog open and stores nothing.
    st.showEditCustomAlertDialog(1);
    st.editor()->setMessage(QString());
    EXPECT_FALSE(st.saveCustomAlert());
    EXPECT_TRUE(st.alertDialogOpen());
    // Cancelling throws the emptied message away; the stored alert still has its default text.
    st.cancelCustomAlertDialog();
    EXPECT_EQ(appState->customAlerts().at(1).message, QStringLiteral("Warning: {parameter} value is {value}"));

    // The type is stored as its position; a reload gives the same list.
    const QJsonArray stored =
        QJsonDocument::fromJson(StorageUtil::getString(QStringLiteral("customAlerts")).toUtf8()).array();
    ASSERT_EQ(stored.size(), 2);
    // Position 1 is lessThan, so changing the order of the types would change the meaning of
    // alerts already stored.
    EXPECT_EQ(stored.at(0).toObject().value(QStringLiteral("type")), QJsonValue(1));
    // A second AppState reads what the first one wrote. Comparing whole lists covers the Chinese
    // name and the off switch as well.
    const auto reloaded = loadedAppState();
    EXPECT_EQ(reloaded->customAlerts().items(), appState->customAlerts().items());

    // Delete asks first; cancel keeps the row.
    st.showDeleteCustomAlertDialog(1);
    EXPECT_EQ(st.pendingDeleteIndex(), 1);
    st.answerDelete(false);
    // With -1 no question is open; both answers have to lead back to it.
    EXPECT_EQ(st.pendingDeleteIndex(), -1);
    EXPECT_EQ(appState->customAlerts().size(), 2);
    st.showDeleteCustomAlertDialog(0);
    st.answerDelete(true);
    ASSERT_EQ(appState->customAlerts().size(), 1);
    // Removing row 0 moves the second alert up, so the untouched English default is now first.
    EXPECT_EQ(appState->customAlerts().at(0).name, QStringLiteral("Custom Alert"));
    st.showDeleteCustomAlertDialog(5); // no such row: no question
    EXPECT_EQ(st.pendingDeleteIndex(), -1);
}

} // namespace
