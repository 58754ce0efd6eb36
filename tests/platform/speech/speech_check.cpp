// By-hand check of the real speech engine (scripts/check-speech.sh runs it under a private
// PulseAudio null sink and measures the recording). Speaks two English and two Chinese texts
// through QtSpeechEngine and prints what the engine reports. Exit code 0 when every utterance
// finished normally with a voice chosen for both languages.
#include <speech/qt_speech_engine.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QMetaEnum>
#include <QTimer>

#include <cstdio>
#include <exception>

// Queues all the texts up front and lets the signal handlers do the rest: they log each report,
// keep the counts and choose the exit code. Code 1 means a failed utterance or a wrong number of
// voices, 2 that no engine is usable, and 3 that time ran out.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    const auto say = [&clock](const QString &line) {
        // Flushed after each line, so progress shows at once even when the output goes to a pipe
        // or file.
        std::printf("%7.2f s  %s\n", clock.elapsed() / 1000.0, qPrintable(line));
        std::fflush(stdout);
    };
    const QStringList texts{QStringLiteral("Aircraft armed"), QStringLiteral("AUTOmode"), QStringLiteral("已解锁"),
                            QStringLiteral("自动模式")};
    sv::QtSpeechEngine engine;
    int finished = 0;
    int failed = 0;
    int voices = 0;
    QObject::connect(&engine, &sv::SpeechEngine::stateChanged, &app, [&](sv::SpeechEngine::State s) {
        say(QStringLiteral("state %1")
                .arg(QLatin1String(QMetaEnum::fromType<sv::SpeechEngine::State>().valueToKey(int(s)))));
        // The normal exit depends on utterances finishing, so an engine that cannot speak has to
        // end the run here.
        if (s == sv::SpeechEngine::State::Unavailable)
            app.exit(2);
    });
    QObject::connect(&engine, &sv::QtSpeechEngine::engineSelected, &app,
                     [&](const QString &name) { say(QStringLiteral("engine %1").arg(name)); });
    // The languages the engine offers (what the voice settings page lists).
    auto *languages = new QFutureWatcher<QStringList>(&app);
    QObject::connect(languages, &QFutureWatcherBase::finished, &app, [&, languages] {
        // result() rethrows an exception carried by the future. Catching it makes a failed
        // language list a line in the log that leaves the exit code alone.
        try {
            const QStringList tags = languages->future().result();
            say(QStringLiteral("languages (%1): en-US %2, zh-CN %3; %4")
                    .arg(tags.size())
                    .arg(tags.contains(QStringLiteral("en-US")) ? QStringLiteral("yes") : QStringLiteral("no"))
                    .arg(tags.contains(QStringLiteral("zh-CN")) ? QStringLiteral("yes") : QStringLiteral("no"))
                    .arg(tags.mid(0, 8).join(QLatin1Char(' '))));
        } catch (const std::exception &e) {
            say(QStringLiteral("languages: failed (%1)").arg(QString::fromUtf8(e.what())));
        }
    });
    // Set after the finished handler is connected, so that a future which completes at once is not
    // missed.
    languages->setFuture(engine.availableLanguages());
    QObject::connect(&engine, &sv::SpeechEngine::errorOccurred, &app,
                     [&](const QString &m) { say(QStringLiteral("error: %1").arg(m)); });
    QObject::connect(&engine, &sv::SpeechEngine::languageApplied, &app, [&](const QString &tag, const QString &voice) {
        say(QStringLiteral("language %1 -> voice \"%2\"").arg(tag, voice));
        // An empty name means no voice was found for the language, so it does not count towards
        // the two voices needed.
        if (!voice.isEmpty())
            ++voices;
    });
    QObject::connect(&engine, &sv::SpeechEngine::utteranceStarted, &app,
                     [&](const QString &t) { say(QStringLiteral("speaking \"%1\"").arg(t)); });
    QObject::connect(&engine, &sv::SpeechEngine::utteranceFinished, &app, [&](const QString &t, bool ok) {
        say(QStringLiteral("finished \"%1\" %2").arg(t, ok ? QStringLiteral("ok") : QStringLiteral("FAILED")));
        if (!ok)
            ++failed;
        // The last of the four texts decides. With four finished, none failed and one voice, the
        // code is 1, because both language changes must have found a voice.
        if (++finished == texts.size())
            app.exit(failed == 0 && voices == 2 ? 0 : 1);
    });
    engine.setSpeechRate(0.5);
    engine.setVolume(1.0);
    // The order of these calls matters: each language is meant for the texts queued after it, not
    // for those already waiting.
    engine.setLanguage(QStringLiteral("en-US"));
    engine.speak(texts[0]);
    engine.speak(texts[1]);
    engine.setLanguage(QStringLiteral("zh-CN"));
    engine.speak(texts[2]);
    engine.speak(texts[3]);
    // Ends the run after two minutes if the utterances never all finish.
    QTimer::singleShot(120000, &app, [&] {
        say(QStringLiteral("timed out"));
        app.exit(3);
    });
    const int rc = app.exec();
    say(QStringLiteral("exit %1").arg(rc));
    return rc;
}
