#include "speech/qt_speech_engine.h"

#include "speech/voice_choice.h"

#include <reactive/scheduler.h>

#include <QProcess>
#include <QSemaphore>
#include <QPromise>
#include <QTextToSpeech>
#include <QVoice>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <deque>
#include <locale.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace sv {

namespace {

bool localeInstalled(const QString &name) {
    if (name.isEmpty())
        return true; // not set: the C locale
    locale_t loc = newlocale(LC_ALL_MASK, name.toLocal8Bit().constData(), static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        return false;
    freelocale(loc);
    return true;
}

constexpr const char *kLocaleVariables[] = {"LC_ALL",  "LC_CTYPE",   "LC_MESSAGES", "LC_NUMERIC",
                                            "LC_TIME", "LC_COLLATE", "LC_MONETARY", "LANG"};

// speech-dispatcher is started by the engine's client library with this process's environment;
// when that names a locale the machine does not have, the daemon refuses to start.
void startSpeechDispatcherIfNeeded(QStringList &notes) {
    const QProcessEnvironment current = QProcessEnvironment::systemEnvironment();
    const QProcessEnvironment repaired = QtSpeechEngine::speechDispatcherEnvironment(current);
    if (repaired == current)
        return;
    QProcess daemon;
    daemon.setProcessEnvironment(repaired);
    daemon.setProgram(QStringLiteral("speech-dispatcher"));
    // --spawn: start in the background unless one is already running for this user, and return.
    daemon.setArguments({QStringLiteral("--spawn")});
    daemon.start();
    if (!daemon.waitForFinished(10000)) {
        daemon.kill();
        daemon.waitForFinished(1000);
        notes << QStringLiteral("speechd: could not start speech-dispatcher (") + daemon.errorString() +
                     QLatin1Char(')');
        return;
    }
    notes << QStringLiteral("speechd: locale of the environment is not installed, speech-dispatcher started with ") +
                 repaired.value(QStringLiteral("LC_ALL"));
}

} // namespace

// Runs on the engine's own thread; every slot is reached through a queued call, so calls keep
// the order in which the application made them.
class QtSpeechWorker : public QObject {
    Q_OBJECT
public:
    using State = SpeechEngine::State;

public slots:
    void start(const QStringList &engineNames) {
        const QStringList available = QTextToSpeech::availableEngines();
        QStringList reasons;
        for (const QString &name : engineNames) {
            if (!available.contains(name)) {
                reasons << name + QStringLiteral(": not installed");
                continue;
            }
            if (name == QLatin1String("speechd"))
                startSpeechDispatcherIfNeeded(m_notes);
            auto *tts = new QTextToSpeech(name, this);
            if (tts->state() == QTextToSpeech::Error) {
                reasons << name + QStringLiteral(": failed to start");
                delete tts;
                continue;
            }
            m_tts = tts;
            connect(m_tts, &QTextToSpeech::stateChanged, this, &QtSpeechWorker::onTtsState);
            emit engineSelected(name);
            for (const QString &note : std::as_const(m_notes))
                emit errorOccurred(note);
            setState(State::Ready);
            return;
        }
        if (engineNames.isEmpty())
            emit errorOccurred(QStringLiteral("no text-to-speech engine configured, nothing will be spoken"));
        else
            emit errorOccurred(QStringLiteral("no text-to-speech engine available, nothing will be spoken (") +
                               reasons.join(QStringLiteral("; ")) + QLatin1Char(')'));
        setState(State::Unavailable);
    }

    // Settings take their place in the queue: texts handed over before a change are spoken
    // with the settings they were handed over with.
    void setLanguage(const QString &tag) { enqueue({Item::Language, tag, 0.0}); }
    void setRate(double rate) { enqueue({Item::Rate, QString(), rate}); }
    void setVolume(double volume) { enqueue({Item::Volume, QString(), volume}); }

    // Answered in its place in the queue, between utterances: listing the voices changes the
    // engine's locale for a moment.
    void languages(const std::shared_ptr<QPromise<QStringList>> &promise) {
        if (!m_tts) {
            promise->setException(std::make_exception_ptr(std::runtime_error("no text-to-speech engine")));
            promise->finish();
            return;
        }
        enqueue({Item::Languages, QString(), 0.0, promise});
    }

    void answerLanguages(QPromise<QStringList> &promise) {
        const QLocale previousLocale = m_tts->locale();
        const QVoice previousVoice = m_tts->voice();
        std::vector<VoiceCandidate> candidates;
        collectVoices([](const QLocale &) { return true; }, candidates, nullptr);
        m_tts->setLocale(previousLocale);
        m_tts->setVoice(previousVoice);
        promise.addResult(languageTags(candidates));
        promise.finish();
    }

    void speak(const QString &text) {
        if (!m_tts)
            return;
        if (m_queuedTexts >= QtSpeechEngine::kMaxQueued) {
            emit errorOccurred(QStringLiteral("speech queue full, dropped: ") + text);
            return;
        }
        ++m_queuedTexts;
        enqueue({Item::Text, text, 0.0});
    }

    void shutdown() {
        m_watchdog.cancel();
        m_queue.clear();
        m_queuedTexts = 0;
        if (m_tts) {
            disconnect(m_tts, nullptr, this, nullptr);
            m_tts->stop();
            delete m_tts;
            m_tts = nullptr;
        }
    }

signals:
    void stateChanged(sv::SpeechEngine::State state);
    void engineSelected(const QString &name);
    void errorOccurred(const QString &message);
    void languageApplied(const QString &tag, const QString &voiceName);
    void utteranceStarted(const QString &text);
    void utteranceFinished(const QString &text, bool ok);

private:
    // Longest wait for an utterance to start, and for one to end.
    static constexpr int64_t kStartLimitMs = 15000;
    static int64_t playLimitMs(const QString &text) { return 30000 + 500 * static_cast<int64_t>(text.size()); }

    void setState(State s) {
        if (m_state == s)
            return;
        m_state = s;
        emit stateChanged(s);
    }

    struct Item {
        enum Kind { Text, Language, Rate, Volume, Languages } kind;
        QString text;
        double number;
        std::shared_ptr<QPromise<QStringList>> languages = {};
    };

    void enqueue(Item item) {
        if (!m_tts)
            return;
        m_queue.push_back(std::move(item));
        pump();
    }

    void pump() {
        if (!m_tts || m_current)
            return;
        while (!m_queue.empty() && m_queue.front().kind != Item::Text) {
            const Item item = m_queue.front();
            m_queue.pop_front();
            apply(item);
        }
        if (m_queue.empty()) {
            setState(State::Ready);
            return;
        }
        m_current = m_queue.front().text;
        m_queue.pop_front();
        --m_queuedTexts;
        m_sawSpeaking = false;
        setState(State::Speaking);
        emit utteranceStarted(*m_current);
        arm(kStartLimitMs, QStringLiteral("utterance did not start"));
        m_tts->say(*m_current);
    }

    void apply(const Item &item) {
        switch (item.kind) {
            case Item::Language: applyLanguage(item.text); break;
            case Item::Rate:
                if (std::isfinite(item.number))
                    m_tts->setRate(QtSpeechEngine::toQtRate(item.number));
                break;
            case Item::Volume:
                if (std::isfinite(item.number))
                    m_tts->setVolume(std::clamp(item.number, 0.0, 1.0));
                break;
            case Item::Languages: answerLanguages(*item.languages); break;
            case Item::Text: break;
        }
    }

    void applyLanguage(const QString &tag) {
        const QLocale target = localeForTag(tag);
        const QLocale previousLocale = m_tts->locale();
        const QVoice previousVoice = m_tts->voice();
        std::vector<VoiceCandidate> candidates;
        std::vector<QVoice> voices;
        collectVoices(
            [&target](const QLocale &locale) {
                return locale.language() == target.language() || locale.language() == QLocale::C;
            },
            candidates, &voices);
        const int index = chooseVoice(tag, candidates);
        if (index < 0) {
            m_tts->setLocale(previousLocale);
            m_tts->setVoice(previousVoice);
            emit languageApplied(tag, QString());
            emit errorOccurred(QStringLiteral("no voice for language ") + tag);
            return;
        }
        m_tts->setLocale(candidates[index].locale);
        m_tts->setVoice(voices[index]);
        emit languageApplied(tag, voices[index].name());
    }

    // The voices of the listed locales that `wanted` accepts; leaves the engine on the last one.
    // Only locales that are listed are set: an unlisted one (zh_CN on speech-dispatcher) leaves
    // the engine in its error state.
    template <typename Wanted>
    void collectVoices(Wanted wanted, std::vector<VoiceCandidate> &candidates, std::vector<QVoice> *voices) {
        for (const QLocale &locale : m_tts->availableLocales()) {
            if (!wanted(locale))
                continue;
            m_tts->setLocale(locale);
            for (const QVoice &voice : m_tts->availableVoices()) {
                candidates.push_back({locale, voice.name()});
                if (voices)
                    voices->push_back(voice);
            }
        }
    }

    void arm(int64_t ms, const QString &reason) {
        m_watchdog.cancel();
        m_watchdog = m_clock.singleShot(ms, this, [this, reason] {
            if (!m_current)
                return;
            m_tts->stop();
            finish(false, reason);
        });
    }

    void onTtsState(QTextToSpeech::State s) {
        if (!m_current)
            return;
        if (s == QTextToSpeech::Speaking && !m_sawSpeaking) {
            m_sawSpeaking = true;
            arm(playLimitMs(*m_current), QStringLiteral("utterance ran too long"));
        } else if (s == QTextToSpeech::Ready && m_sawSpeaking) {
            finish(true, QString());
        } else if (s == QTextToSpeech::Error) {
            finish(false, QStringLiteral("engine error"));
        }
    }

    void finish(bool ok, const QString &reason) {
        m_watchdog.cancel();
        const QString text = *m_current;
        m_current.reset();
        if (!ok)
            emit errorOccurred(reason + QStringLiteral(": ") + text);
        emit utteranceFinished(text, ok);
        // Not from inside the engine's own state callback.
        QMetaObject::invokeMethod(this, &QtSpeechWorker::pump, Qt::QueuedConnection);
    }

    QTextToSpeech *m_tts = nullptr;
    QStringList m_notes;
    std::deque<Item> m_queue;
    int m_queuedTexts = 0;
    std::optional<QString> m_current;
    bool m_sawSpeaking = false;
    State m_state = State::Starting;
    // Its own Qt clock: this thread must not share a test's manual clock of the main thread.
    QtScheduler m_clock;
    TimerHandle m_watchdog;
};

QtSpeechEngine::QtSpeechEngine(const QStringList &engineNames, QObject *parent) : SpeechEngine(parent) {
    m_thread = new QThread();
    m_thread->setObjectName(QStringLiteral("speech"));
    m_worker = new QtSpeechWorker();
    m_worker->moveToThread(m_thread);
    connect(m_worker, &QtSpeechWorker::stateChanged, this, [this](State s) {
        m_state = s;
        emit stateChanged(s);
    });
    connect(m_worker, &QtSpeechWorker::engineSelected, this, [this](const QString &name) {
        m_engineName = name;
        emit engineSelected(name);
    });
    connect(m_worker, &QtSpeechWorker::errorOccurred, this, &SpeechEngine::errorOccurred);
    connect(m_worker, &QtSpeechWorker::languageApplied, this, [this](const QString &tag, const QString &voice) {
        m_voiceName = voice;
        emit languageApplied(tag, voice);
    });
    connect(m_worker, &QtSpeechWorker::utteranceStarted, this, &SpeechEngine::utteranceStarted);
    connect(m_worker, &QtSpeechWorker::utteranceFinished, this, &SpeechEngine::utteranceFinished);
    m_thread->start();
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, engineNames] { w->start(engineNames); }, Qt::QueuedConnection);
}

namespace {
// Speech threads left running because their library never returned; kept reachable so the
// process's end (not a leak report) takes them.
std::vector<QThread *> &abandonedThreads() {
    static std::vector<QThread *> threads;
    return threads;
}
} // namespace

QtSpeechEngine::~QtSpeechEngine() {
    // The worker and its engine are deleted on their own thread while it still runs; a deferred
    // delete queued at the thread's end is not always carried out, and the worker leaked.
    if (m_thread->isRunning()) {
        auto done = std::make_shared<QSemaphore>();
        QMetaObject::invokeMethod(
            m_worker,
            [w = m_worker, done] {
                w->shutdown();
                delete w;
                done->release();
            },
            Qt::QueuedConnection);
        // A speech daemon that stops answering leaves its client library waiting for a reply
        // for ever, and the thread with it: quitting must not wait for it.
        if (!done->tryAcquire(1, kShutdownWaitMs)) {
            std::fprintf(stderr, "speech: the speech thread did not stop within %d ms; left to the process's end\n",
                         kShutdownWaitMs);
            m_thread->quit(); // honoured should the call ever return
            abandonedThreads().push_back(m_thread);
            m_thread = nullptr;
            m_worker = nullptr;
            return;
        }
    } else {
        delete m_worker; // the thread never ran: nothing of the worker's is live on it
    }
    m_worker = nullptr;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QStringList QtSpeechEngine::defaultEngines() {
    if (!qEnvironmentVariableIsSet("SKYVANE_SPEECH_ENGINES"))
        return {QStringLiteral("speechd"), QStringLiteral("flite")};
    QStringList names;
    for (const QString &name : qEnvironmentVariable("SKYVANE_SPEECH_ENGINES").split(QLatin1Char(',')))
        if (!name.trimmed().isEmpty() && name.trimmed() != QLatin1String("none"))
            names << name.trimmed();
    return names;
}

QProcessEnvironment QtSpeechEngine::speechDispatcherEnvironment(const QProcessEnvironment &environment) {
    bool usable = true;
    for (const char *variable : kLocaleVariables)
        usable = usable && localeInstalled(environment.value(QLatin1String(variable)));
    if (usable)
        return environment;
    // C.UTF-8 is built into the C library: always there, and UTF-8 like the texts spoken.
    QProcessEnvironment repaired = environment;
    const QString fallback =
        localeInstalled(QStringLiteral("C.UTF-8")) ? QStringLiteral("C.UTF-8") : QStringLiteral("C");
    repaired.insert(QStringLiteral("LC_ALL"), fallback);
    repaired.insert(QStringLiteral("LANG"), fallback);
    return repaired;
}

double QtSpeechEngine::toQtRate(double rate) { return std::clamp((rate - 0.5) * 2.0, -1.0, 1.0); }

void QtSpeechEngine::setLanguage(const QString &languageTag) {
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, languageTag] { w->setLanguage(languageTag); }, Qt::QueuedConnection);
}

void QtSpeechEngine::setSpeechRate(double rate) {
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, rate] { w->setRate(rate); }, Qt::QueuedConnection);
}

void QtSpeechEngine::setVolume(double volume) {
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, volume] { w->setVolume(volume); }, Qt::QueuedConnection);
}

QFuture<QStringList> QtSpeechEngine::availableLanguages() {
    auto promise = std::make_shared<QPromise<QStringList>>();
    promise->start();
    QFuture<QStringList> future = promise->future();
    // Queued behind start(): answered once the engine is chosen.
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, promise] { w->languages(promise); }, Qt::QueuedConnection);
    return future;
}

void QtSpeechEngine::speak(const QString &text) {
    if (m_state == State::Unavailable)
        return;
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, text] { w->speak(text); }, Qt::QueuedConnection);
}

} // namespace sv

#include "qt_speech_engine.moc"
