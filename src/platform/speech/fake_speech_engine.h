#pragma once

#include "speech/speech_engine.h"

#include <QPromise>
#include <QStringList>

#include <stdexcept>

namespace sv {

// An engine for tests: records every call, in order, and speaks nothing.
//   calls(): "language:zh-CN", "rate:0.5", "volume:1", "speak:Aircraft armed", ...
// It has a voice ("fake voice") for every language except those given to setVoiceless(), and
// answers availableLanguages() at once with the list set (or the error set).
class FakeSpeechEngine final : public SpeechEngine {
    Q_OBJECT
public:
    explicit FakeSpeechEngine(bool available = true, QObject *parent = nullptr)
        : SpeechEngine(parent), m_available(available) {}

    State state() const override { return m_available ? State::Ready : State::Unavailable; }
    void setLanguage(const QString &tag) override {
        record(QStringLiteral("language:") + tag);
        const bool voiced = m_available && !m_voiceless.contains(tag);
        emit languageApplied(tag, voiced ? QStringLiteral("fake voice") : QString());
    }
    void setSpeechRate(double rate) override { record(QStringLiteral("rate:") + QString::number(rate)); }
    void setVolume(double volume) override { record(QStringLiteral("volume:") + QString::number(volume)); }
    void speak(const QString &text) override {
        if (!m_available)
            return;
        record(QStringLiteral("speak:") + text);
        m_spoken << text;
    }

    QFuture<QStringList> availableLanguages() override {
        ++m_languageRequests;
        QPromise<QStringList> promise;
        promise.start();
        if (!m_languagesError.isEmpty())
            promise.setException(std::make_exception_ptr(std::runtime_error(m_languagesError.toStdString())));
        else
            promise.addResult(m_languages);
        promise.finish();
        return promise.future();
    }

    void setAvailableLanguages(const QStringList &tags) {
        m_languages = tags;
        m_languagesError.clear();
    }
    // Every later availableLanguages() fails with this text.
    void setLanguagesError(const QString &message) { m_languagesError = message; }
    void setVoiceless(const QStringList &tags) { m_voiceless = tags; }
    int languageRequests() const { return m_languageRequests; }

    const QStringList &calls() const { return m_calls; }
    const QStringList &spoken() const { return m_spoken; }
    // Calls of one kind ("language", "rate", "volume", "speak"), values only.
    QStringList callsOf(const QString &kind) const {
        QStringList out;
        const QString prefix = kind + QLatin1Char(':');
        for (const QString &c : m_calls)
            if (c.startsWith(prefix))
                out << c.mid(prefix.size());
        return out;
    }
    void clear() {
        m_calls.clear();
        m_spoken.clear();
    }

private:
    void record(const QString &call) { m_calls << call; }

    bool m_available;
    QStringList m_languages{QStringLiteral("en-US"), QStringLiteral("zh-CN")};
    QString m_languagesError;
    QStringList m_voiceless;
    int m_languageRequests = 0;
    QStringList m_calls;
    QStringList m_spoken;
};

} // namespace sv
