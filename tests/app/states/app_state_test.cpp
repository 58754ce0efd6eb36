/*
 * Follows settings through their whole path: start values, loading from the store by init, changes
 * written back, and a second state reading them again. Custom alerts take the same path as JSON
 * text, and the language setting also switches the interface texts. The tests share the static
 * store and give each scenario its own state object, so whatever a new object knows must have come
 * from the store. Order matters, since changes made before init are not stored.
 */
#include "support/fresh_store.h"

#include "states/app_state.h"
#include "translations/app_translations.h"

#include <QFile>
#include <QSignalSpy>

namespace {

using AppStateTest = FreshStore;

TEST_F(AppStateTest, StartValuesUntilInitThenDefaultsWithNothingWritten) {
    auto state = AppState::createForTest();
    // The start value differs from the default that init loads, google, so the later check shows
    // that init really replaced it.
    EXPECT_EQ(state->mapSource(), MapSource::opentopomap);
    EXPECT_EQ(state->language(), Language::chinese);
    // Storing this early would overwrite the user's saved choice before it had been read.
    state->updateUseRssi(false); // before init: not stored
    EXPECT_FALSE(StorageUtil::containsKey(QStringLiteral("useRssi")));

    state->init();
    EXPECT_EQ(state->mapSource(), MapSource::google);
    EXPECT_EQ(state->trackLineColor().rgba(), 0xFF2196F3u);
    EXPECT_EQ(state->batteryCells(), 4);
    EXPECT_DOUBLE_EQ(state->ttsSpeechRate(), 0.5);
    EXPECT_EQ(state->alertInterval(), 30);
    EXPECT_TRUE(state->customAlerts().isEmpty());
    // Loading wrote nothing (no language stored, so the language rule stores nothing either).
    EXPECT_FALSE(QFile::exists(StorageUtil::filePath()) &&
                 !StorageUtil::getString(QStringLiteral("language")).isEmpty());
    // A key that is absent lets a later change of the default reach this user. Writing defaults
    // during loading would freeze them.
    for (const char *key : {"mapSource", "useRssi", "language", "customAlerts", "trackLineColor"})
        EXPECT_FALSE(StorageUtil::containsKey(QLatin1String(key))) << key;
}

TEST_F(AppStateTest, ChangesAreStoredOnlyWhenTheyChangeSomething) {
    auto state = AppState::createForTest();
    state->init();
    state->updateUseRssi(true); // equal to the loaded value: nothing written
    EXPECT_FALSE(StorageUtil::containsKey(QStringLiteral("useRssi")));
    state->updateUseRssi(false);
    state->updateMapSource(MapSource::tianditu);
    state->updateTrackLineColor(QColor::fromRgba(0x80FF0000));
    state->updateTtsVolume(0.25);
    // The fallback passed here is the opposite of the expected value, so a missing key cannot pass
    // for a stored false.
    EXPECT_EQ(StorageUtil::getBool(QStringLiteral("useRssi"), true), false);
    // tianditu is stored as 0, which is also a likely fallback for a missing number, hence the -1.
    EXPECT_EQ(StorageUtil::getInt(QStringLiteral("mapSource"), -1), 0);
    // 0x80FF0000 is 2164195328, above the largest signed 32-bit value 2147483647. The cast
    // compares the four colour bytes whatever sign the stored number has.
    EXPECT_EQ(static_cast<quint32>(StorageUtil::getInt(QStringLiteral("trackLineColor"))), 0x80FF0000u);
    EXPECT_DOUBLE_EQ(StorageUtil::getDouble(QStringLiteral("ttsVolume")), 0.25);

    // A second object starts from its own start values, so equal settings here prove the trip
    // through the store, including the half-transparent alpha of the colour.
    auto reloaded = AppState::createForTest();
    reloaded->init();
    EXPECT_FALSE(reloaded->useRssi());
    EXPECT_EQ(reloaded->mapSource(), MapSource::tianditu);
    EXPECT_EQ(reloaded->trackLineColor().rgba(), 0x80FF0000u);
}

// A stored code of two parts joined by "_" is mapped by its language: zh gives Chinese, and the
// other languages tried here give English. The canonical code is then written back. Codes with no
// "_" or with two of them are left alone in the store.
TEST_F(AppStateTest, LanguageRule) {
    struct Case {
        const char *stored;
        Language expected;
        const char *storedAfter;
    };
    const Case cases[] = {
        {"zh_TW", Language::chinese, "zh_CN"}, // same language, rewritten canonically
        {"en_GB", Language::english, "en_US"}, {"fr_FR", Language::english, "en_US"},
        {"zh", Language::chinese, "zh"}, // no "_": nothing changes, start value stays
        {"a_b_c", Language::chinese, "a_b_c"},
    };
    for (const Case &c : cases) {
        // Each pass overwrites the same key and loads a new state, so the language found by the
        // previous case cannot leak into this one.
        StorageUtil::setString(QStringLiteral("language"), QLatin1String(c.stored));
        auto state = AppState::createForTest();
        state->init();
        EXPECT_EQ(state->language(), c.expected) << c.stored;
        EXPECT_EQ(StorageUtil::getString(QStringLiteral("language")), QLatin1String(c.storedAfter)) << c.stored;
    }
    StorageUtil::setString(QStringLiteral("language"), QStringLiteral("zh_TW"));
    auto state = AppState::createForTest();
    state->init();
    // The translations get the canonical zh_CN and not the stored zh_TW. They live in a
    // process-wide object, so loading one state changes the texts for everybody.
    EXPECT_EQ(AppTranslations::instance().localeName(), QStringLiteral("zh_CN")); // interface switched
}

// Loading refuses an entry with an unknown type or a missing field, text that is no JSON, and JSON
// of the wrong shape. Each of these leaves no alerts and logs one line, while an empty list is
// valid and stays silent.
TEST_F(AppStateTest, CustomAlertsLoadStrictlyAndStoreInKeyOrder) {
    const QString good = QStringLiteral(
        R"([{"name":"low","parameter":"Battery","type":1,"threshold":10.5,"message":"low {value}","enabled":true}])");
    const struct {
        QString text;
        int expectedCount;
        bool logged;
    } cases[] = {
        {good, 1, false},
        {QStringLiteral("[]"), 0, false},
        {QStringLiteral(R"([{"name":"x","parameter":"p","type":3,"threshold":1.5,"message":"m","enabled":true}])"), 0,
         true},
        {QStringLiteral(R"([{"name":"x","parameter":"p","type":0,"threshold":1.5,"message":"m"}])"), 0, true},
        {QStringLiteral(R"({"name":"x"})"), 0, true},
        {QStringLiteral("not json"), 0, true},
        {QStringLiteral(R"([1])"), 0, true},
    };
    for (const auto &c : cases) {
        StorageUtil::setString(QStringLiteral("customAlerts"), c.text);
        LogCapture log;
        auto state = AppState::createForTest();
        state->init();
        EXPECT_EQ(state->customAlerts().size(), c.expectedCount) << c.text.toStdString();
        // Filtering by the message keeps unrelated log lines out of the count, so the check stays
        // exact for the alert loader alone.
        EXPECT_EQ(log.records.filter(QStringLiteral("加载自定义警报出错: ")).size(), c.logged ? 1 : 0)
            << c.text.toStdString();
    }

    StorageUtil::setString(QStringLiteral("customAlerts"), good);
    auto state = AppState::createForTest();
    state->init();
    // The spy starts after init so that the signals of loading are not counted with those of the
    // updates below.
    QSignalSpy spy(state.get(), &AppState::customAlertsChanged);
    // This is a copy: changing its threshold does nothing to the state until it is handed to
    // updateCustomAlert.
    CustomAlert alert = state->customAlerts().at(0);
    alert.threshold = 30;
    // The list has one alert, so index 1 is the first one out of range and must neither store nor
    // signal.
    state->updateCustomAlert(1, alert); // index == length: nothing
    EXPECT_EQ(spy.count(), 0);
    state->updateCustomAlert(0, alert);
    EXPECT_EQ(spy.count(), 2); // replaced, then announced once more
    // The exact text pins the key order and the number form: a threshold of 30 is written as 30.0,
    // so it still reads as a fraction value.
    EXPECT_EQ(
        StorageUtil::getString(QStringLiteral("customAlerts")),
        QStringLiteral(
            R"([{"name":"low","parameter":"Battery","type":1,"threshold":30.0,"message":"low {value}","enabled":true}])"));
    state->updateCustomAlertEnabled(0, false);
    EXPECT_FALSE(state->customAlerts().at(0).enabled);
    EXPECT_TRUE(StorageUtil::getString(QStringLiteral("customAlerts")).contains(QStringLiteral("\"enabled\":false")));
    // Index 5 is past the end of the one-entry list and is ignored. The next call removes the real
    // entry.
    state->removeCustomAlert(5);
    state->removeCustomAlert(0);
    // Removing the last alert stores an empty list and keeps the key, which the loader accepts
    // without logging.
    EXPECT_EQ(StorageUtil::getString(QStringLiteral("customAlerts")), QStringLiteral("[]"));
}

TEST_F(AppStateTest, StoreReadsAndWrites) {
    EXPECT_TRUE(StorageUtil::getStringList(QStringLiteral("absent")).isEmpty());
    EXPECT_EQ(StorageUtil::getInt(QStringLiteral("absent"), 7), 7);
    StorageUtil::close();
    // Reading a closed store gives the fallback and raises no error, so callers need no check of
    // their own. Writing, in contrast, opens the store by itself.
    EXPECT_EQ(StorageUtil::getString(QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d")); // closed store
    EXPECT_TRUE(StorageUtil::setString(QStringLiteral("k"), QStringLiteral("v")));                    // opens it
    EXPECT_TRUE(StorageUtil::isOpen());
    EXPECT_TRUE(StorageUtil::setStringList(QStringLiteral("list"), {QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(StorageUtil::getStringList(QStringLiteral("list")), (QStringList{"a", "b"}));
    // The first value is still there after the store was opened by a write and a second key was
    // added.
    EXPECT_EQ(StorageUtil::getString(QStringLiteral("k")), QStringLiteral("v"));
}

} // namespace
