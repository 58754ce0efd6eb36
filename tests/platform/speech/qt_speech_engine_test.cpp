#include <speech/qt_speech_engine.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using sv::QtSpeechEngine;
using sv::SpeechEngine;

TEST(QtSpeechEngine, RateScaleMapsOntoQtRange) {
    EXPECT_DOUBLE_EQ(QtSpeechEngine::toQtRate(0.5), 0.0);
    EXPECT_DOUBLE_EQ(QtSpeechEngine::toQtRate(0.0), -1.0);
    EXPECT_DOUBLE_EQ(QtSpeechEngine::toQtRate(1.0), 1.0);
    EXPECT_DOUBLE_EQ(QtSpeechEngine::toQtRate(0.75), 0.5);
    EXPECT_DOUBLE_EQ(QtSpeechEngine::toQtRate(3.0), 1.0);
}

TEST(QtSpeechEngine, EngineListComesFromTheEnvironment) {
    // The suite runs with SKYVANE_SPEECH_ENGINES=none.
    EXPECT_TRUE(QtSpeechEngine::defaultEngines().isEmpty());
    qputenv("SKYVANE_SPEECH_ENGINES", "flite, speechd");
    EXPECT_EQ(QtSpeechEngine::defaultEngines(), (QStringList{"flite", "speechd"}));
    qputenv("SKYVANE_SPEECH_ENGINES", "none");
}

TEST(QtSpeechEngine, NoUsableEngineIsReportedOnceAndSpeaksNothing) {
    for (const QStringList &names : {QStringList{}, QStringList{QStringLiteral("no-such-engine")}}) {
        QtSpeechEngine engine(names);
        QSignalSpy states(&engine, &SpeechEngine::stateChanged);
        QSignalSpy errors(&engine, &SpeechEngine::errorOccurred);
        QSignalSpy started(&engine, &SpeechEngine::utteranceStarted);
        engine.setLanguage(QStringLiteral("zh-CN"));
        engine.setSpeechRate(0.5);
        engine.speak(QStringLiteral("before the engine answered"));
        ASSERT_TRUE(states.wait(5000));
        EXPECT_EQ(engine.state(), SpeechEngine::State::Unavailable);
        engine.speak(QStringLiteral("after"));
        QCoreApplication::processEvents();
        EXPECT_EQ(errors.count(), 1) << names.join(',').toStdString();
        EXPECT_EQ(started.count(), 0);
        EXPECT_TRUE(engine.engineName().isEmpty());
    }
}

} // namespace
