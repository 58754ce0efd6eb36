/*
 * Tests the speech engine without needing a voice: rate conversion, engine choice, behaviour when
 * no engine works, shutdown while a backend hangs, and the environment prepared for
 * speech-dispatcher. The engine reports its state and its languages asynchronously, so the tests
 * wait on signals or a future. Tests that change environment variables put them back, because the
 * whole process shares them.
 */
#include <speech/qt_speech_engine.h>

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using sv::QtSpeechEngine;
using sv::SpeechEngine;

// The scale 0 to 1 maps linearly onto -1 to 1 as 2 * rate - 1, so 0.75 gives 0.5. Input above the
// range is clamped: 3.0 gives 1.0 and not 5.0.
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
    // The blank after the comma must not end up in the second name.
    qputenv("SKYVANE_SPEECH_ENGINES", "flite, speechd");
    EXPECT_EQ(QtSpeechEngine::defaultEngines(), (QStringList{"flite", "speechd"}));
    qputenv("SKYVANE_SPEECH_ENGINES", "none");
}

TEST(QtSpeechEngine, NoUsableEngineIsReportedOnceAndSpeaksNothing) {
    // An empty list and a list with only an unknown name have to end in the same way.
    for (const QStringList &names : {QStringList{}, QStringList{QStringLiteral("no-such-engine")}}) {
        QtSpeechEngine engine(names);
        QSignalSpy states(&engine, &SpeechEngine::stateChanged);
        QSignalSpy errors(&engine, &SpeechEngine::errorOccurred);
        QSignalSpy started(&engine, &SpeechEngine::utteranceStarted);
        engine.setLanguage(QStringLiteral("zh-CN"));
        engine.setSpeechRate(0.5);
        // Spoken while the state is still undecided; neither this text nor the later one may raise
        // an error of its own.
        engine.speak(QStringLiteral("before the engine answered"));
        ASSERT_TRUE(states.wait(5000));
        EXPECT_EQ(engine.state(), SpeechEngine::State::Unavailable);
        engine.speak(QStringLiteral("after"));
        // Delivers queued signals first, so that a second error would be counted below.
        QCoreApplication::processEvents();
        EXPECT_EQ(errors.count(), 1) << names.join(',').toStdString();
        EXPECT_EQ(started.count(), 0);
        EXPECT_TRUE(engine.engineName().isEmpty());
    }
}

TEST(QtSpeechEngine, ADaemonThatNeverAnswersDoesNotHoldUpTheEnd) {
    // A speech-dispatcher socket that takes the connection and never replies: the client library
    // waits for ever inside its first call.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = dir.filePath(QStringLiteral("speechd.sock")).toLocal8Bit();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.constData());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // Listening is enough: the kernel completes connections into the backlog, so the client
    // connects although nothing here calls accept.
    ASSERT_EQ(::listen(listener, 4), 0);
    const QByteArray previous = qgetenv("SPEECHD_ADDRESS");
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + path);

    QElapsedTimer ending;
    {
        QtSpeechEngine engine({QStringLiteral("speechd")});
        engine.speak(QStringLiteral("never heard"));
        QThread::msleep(200); // the worker is inside the library's call by now
        // Started as the last statement of the block, so the time measured is that of the engine's
        // destructor.
        ending.start();
    }
    const qint64 endMs = ending.elapsed();
    // The destructor must wait out its limit and then give up on the worker. The 100 ms below and
    // 3000 ms above the limit leave room for timer precision and a busy machine.
    EXPECT_GE(endMs, QtSpeechEngine::kShutdownWaitMs - 100);
    EXPECT_LT(endMs, QtSpeechEngine::kShutdownWaitMs + 3000);

    if (previous.isEmpty())
        qunsetenv("SPEECHD_ADDRESS");
    else
        qputenv("SPEECHD_ADDRESS", previous);
    // The listener stays open to the process's end: closing it would let the abandoned call
    // return, which is the process's end's case, not this test's.
}

TEST(QtSpeechEngine, SpeechDispatcherGetsAnInstalledLocale) {
    // speech-dispatcher refuses to start under a locale the machine lacks.
    QProcessEnvironment good;
    good.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    good.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("/run/user/1000"));
    EXPECT_EQ(QtSpeechEngine::speechDispatcherEnvironment(good), good);
    EXPECT_EQ(QtSpeechEngine::speechDispatcherEnvironment(QProcessEnvironment()), QProcessEnvironment());

    for (const char *variable : {"LANG", "LC_ALL", "LC_MESSAGES"}) {
        // Each pass starts again from the good environment, so exactly one variable names a
        // missing locale.
        QProcessEnvironment bad = good;
        bad.insert(QLatin1String(variable), QStringLiteral("xx_NOWHERE.UTF-8"));
        const QProcessEnvironment repaired = QtSpeechEngine::speechDispatcherEnvironment(bad);
        // LC_ALL overrides the other locale variables, so a valid value there repairs the locale
        // whichever one was bad. Unrelated variables must survive.
        EXPECT_EQ(repaired.value(QStringLiteral("LC_ALL")), QStringLiteral("C.UTF-8")) << variable;
        EXPECT_EQ(repaired.value(QStringLiteral("LANG")), QStringLiteral("C.UTF-8")) << variable;
        EXPECT_EQ(repaired.value(QStringLiteral("XDG_RUNTIME_DIR")), QStringLiteral("/run/user/1000")) << variable;
    }
}

TEST(QtSpeechEngine, NoEngineListsNoLanguages) {
    QtSpeechEngine engine(QStringList{});
    QFuture<QStringList> languages = engine.availableLanguages();
    // The failure travels inside the future as an exception, and waiting for it rethrows it here.
    EXPECT_THROW(languages.waitForFinished(), std::runtime_error);
}

} // namespace
