#pragma once

#include "speech/speech_engine.h"

#include <QStringList>

namespace sv {

// An engine for tests: records every call, in order, and speaks nothing.
//   calls(): "language:zh-CN", "rate:0.5", "volume:1", "speak:Aircraft armed", ...
class FakeSpeechEngine final : public SpeechEngine {
    Q_OBJECT
public:
    explicit FakeSpeechEngine(bool available = true, QObject *parent = nullptr)
        : SpeechEngine(parent), m_available(available) {}

    State state() const override { return m_available ? State::Ready : State::Unavailable; }
    void setLanguage(const QString &tag) override { record(QStringLiteral("language:") + tag); }
    void setSpeechRate(double rate) override { record(QStringLiteral("rate:") + QString::number(rate)); }
    void setVolume(double volume) override { record(QStringLiteral("volume:") + QString::number(volume)); }
    void speak(const QString &text) override {
        if (!m_available)
            return;
        record(QStringLiteral("speak:") + text);
        m_spoken << text;
    }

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
    QStringList m_calls;
    QStringList m_spoken;
};

} // namespace sv
