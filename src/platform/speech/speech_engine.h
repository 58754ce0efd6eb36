#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

namespace sv {

// A text-to-speech engine as the application sees it. Every call returns at once; the engine
// applies the calls in the order they were made. speak() queues: an utterance never cuts off the
// one before it, texts are played one after the other in the order given.
//
// Rates are on the scale 0.0 (slowest) to 1.0 (fastest), 0.5 being the engine's normal pace;
// volumes from 0.0 to 1.0. A language is a tag such as "en-US" or "zh-CN".
class SpeechEngine : public QObject {
    Q_OBJECT
public:
    enum class State {
        Starting,    // looking for a usable engine
        Ready,       // idle, nothing queued
        Speaking,    // an utterance is playing (more may be queued)
        Unavailable, // no usable engine on this machine: speak() drops its text
    };
    Q_ENUM(State)

    using QObject::QObject;

    virtual State state() const = 0;
    virtual void setLanguage(const QString &languageTag) = 0;
    virtual void setSpeechRate(double rate) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void speak(const QString &text) = 0;
    // The languages the engine has a voice for, as tags ("en-US", "zh-CN"), in the engine's order.
    // Answered once the engine has started; fails (an exception in the future) when no engine works.
    virtual QFuture<QStringList> availableLanguages() = 0;

signals:
    void stateChanged(sv::SpeechEngine::State state);
    // A problem the engine met (no engine, no voice for a language, an utterance that failed).
    void errorOccurred(const QString &message);
    // The voice that now speaks a language ("" when none was found for it).
    void languageApplied(const QString &languageTag, const QString &voiceName);
    void utteranceStarted(const QString &text);
    void utteranceFinished(const QString &text, bool ok);
};

} // namespace sv
