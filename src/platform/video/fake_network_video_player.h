/*
 * Stands in for a network player by keeping a value, a call log and two tables keyed by operation
 * name, one for held operations and one for failures. initialize, setVolume, play and pause go
 * through op(), which logs the call and then leaves its future open, fails it or finishes it. A
 * test sets up hold() or failWith() before the call it should affect, and settles a held call
 * later with finish().
 */
#pragma once

#include "video/network_video_player.h"

#include <QPromise>
#include <QStringList>

#include <exception>
#include <map>
#include <stdexcept>
#include <utility>

namespace sv::video {

// A player for tests. Records every call ("initialize", "volume:0", "play", "pause",
// "release"); each operation's future finishes at once unless the test holds it (hold("initialize"))
// or makes it fail (failWith("initialize", "text")). The test plays the stream's side with setValue.
class FakeNetworkVideoPlayer final : public NetworkVideoPlayer {
    Q_OBJECT
public:
    explicit FakeNetworkVideoPlayer(QUrl url = {}, QObject *parent = nullptr)
        : NetworkVideoPlayer(parent), m_url(std::move(url)) {}

    PlayerValue value() const override { return m_value; }
    QFuture<void> initialize() override { return op(QStringLiteral("initialize"), QStringLiteral("initialize")); }
    QFuture<void> setVolume(double v) override {
        m_volume = v;
        // The log entry carries the level but the key does not: setVolume(0.5) logs "volume:0.5",
        // while hold() and failWith() expect "volume".
        return op(QStringLiteral("volume:") + QString::number(v), QStringLiteral("volume"));
    }
    QFuture<void> play() override {
        auto f = op(QStringLiteral("play"), QStringLiteral("play"));
        // A held play() returns here with its future still open, so the value stays as it was, and
        // finish() does not change it later; the test does that with setValue().
        if (f.isFinished() && !failed(QStringLiteral("play"))) {
            m_value.isPlaying = true;
            m_value.errorDescription.clear(); // playing again: the old error is over
            emit valueChanged();
        }
        return f;
    }
    QFuture<void> pause() override {
        auto f = op(QStringLiteral("pause"), QStringLiteral("pause"));
        // Unlike play(), this does not look at the future: the value changes even when the pause
        // is held or fails.
        m_value.isPlaying = false;
        emit valueChanged();
        return f;
    }
    void release() override { m_calls << QStringLiteral("release"); }
    double volume() const override { return m_volume; }
    void setVideoSink(QVideoSink *) override {}

    // The test's side.
    void setValue(const PlayerValue &v) {
        m_value = v;
        emit valueChanged();
    }
    // The null entry means "hold the next call"; op() replaces it with that call's promise.
    void hold(const QString &what) { m_held[what] = nullptr; }
    void failWith(const QString &what, const QString &text, PlayerFailure kind = PlayerFailure::failed) {
        m_failures[what] = {text, kind};
    }
    // Finishes a held operation (with the error text when not empty).
    void finish(const QString &what, const QString &error = {}) {
        auto it = m_held.find(what);
        if (it == m_held.end() || !it->second)
            return;
        // This is a plain runtime_error, so failureOf() reads it as failed; for another kind use
        // failWith().
        if (!error.isEmpty())
            it->second->setException(std::make_exception_ptr(std::runtime_error(error.toStdString())));
        it->second->finish();
        // A hold serves one finish(): the next call of that operation settles at once again.
        m_held.erase(it);
    }
    const QStringList &calls() const { return m_calls; }
    int count(const QString &call) const { return static_cast<int>(m_calls.count(call)); }
    const QUrl &url() const { return m_url; }

private:
    bool failed(const QString &what) const { return m_failures.count(what) != 0; }
    QFuture<void> op(const QString &call, const QString &what) {
        m_calls << call;
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        QFuture<void> f = promise->future();
        // A hold is looked up before a failure, so with both set the call stays open and finish()
        // alone decides its result.
        if (auto it = m_held.find(what); it != m_held.end()) {
            it->second = promise;
            return f;
        }
        // The entry is not erased, so the operation goes on failing on later calls.
        if (auto it = m_failures.find(what); it != m_failures.end())
            promise->setException(std::make_exception_ptr(PlayerError(it->second.second, it->second.first)));
        promise->finish();
        return f;
    }

    QUrl m_url;
    PlayerValue m_value;
    double m_volume = 1.0;
    QStringList m_calls;
    std::map<QString, std::shared_ptr<QPromise<void>>> m_held;
    std::map<QString, std::pair<QString, PlayerFailure>> m_failures;
};

} // namespace sv::video
