#pragma once

#include "speech/speech_engine.h"

#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

namespace sv {

class QtSpeechWorker;

// The platform's speech engine through QtTextToSpeech. The engines are tried by name in the
// order given (engine order of the plugin list varies from run to run, so it is never relied
// upon): speech-dispatcher first (espeak-ng voices, Chinese included), flite (English only) as
// the fallback. The engine lives on its own thread: connecting to speech-dispatcher and listing
// its voices takes seconds, and the user interface must not wait for it.
//
// QTextToSpeech's say() cuts off the utterance in progress; this class queues instead, and
// hands the next text over when the engine is back to ready (or the utterance failed or ran
// far too long). At most kMaxQueued texts wait; further ones are dropped and reported.
class QtSpeechEngine final : public SpeechEngine {
    Q_OBJECT
public:
    static constexpr int kMaxQueued = 32;
    // "speechd", then "flite"; the environment variable SKYVANE_SPEECH_ENGINES replaces the list
    // (comma-separated names; "none" for no speech at all, as the test suite runs).
    static QStringList defaultEngines();

    explicit QtSpeechEngine(const QStringList &engineNames = defaultEngines(), QObject *parent = nullptr);
    ~QtSpeechEngine() override;

    State state() const override { return m_state; }
    void setLanguage(const QString &languageTag) override;
    void setSpeechRate(double rate) override;
    void setVolume(double volume) override;
    void speak(const QString &text) override;
    QFuture<QStringList> availableLanguages() override;

    // The environment speech-dispatcher is started with: `environment` itself when every locale it
    // names is installed, else the same with LC_ALL and LANG set to C.UTF-8 (the daemon refuses to
    // start under a locale the machine lacks, and the engine would fall back to one with no Chinese).
    static QProcessEnvironment speechDispatcherEnvironment(const QProcessEnvironment &environment);

    // The engine in use ("speechd", "flite"), empty while starting or when none works.
    QString engineName() const { return m_engineName; }
    // The voice chosen by the last setLanguage (empty when none fitted).
    QString voiceName() const { return m_voiceName; }

    // Rate on the 0..1 scale (0.5 normal) as QTextToSpeech's -1..1 (0 normal).
    static double toQtRate(double rate);

    // How long the engine's end waits for its thread to let go of the speech library.
    static constexpr int kShutdownWaitMs = 2000;

signals:
    void engineSelected(const QString &engineName);

private:
    // Deleted with the engine, unless the speech library is stuck in a call when the engine goes
    // (see the destructor).
    QThread *m_thread = nullptr;
    QtSpeechWorker *m_worker = nullptr;
    State m_state = State::Starting;
    QString m_engineName;
    QString m_voiceName;
};

} // namespace sv
