#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

class QVideoSink;

namespace sv::video {

// How a network stream is opened. lowLatency 2 asks for the smallest receive buffer the stream
// allows; rtspTransport "udp" carries RTSP media over UDP (the lowest delay on a clean link).
struct PlayerOptions {
    int lowLatency = 2;
    QString rtspTransport = QStringLiteral("udp");
    bool mixWithOthers = true;
    bool allowBackgroundPlayback = false;
};

// Why a stream could not be shown, in the few kinds a user can act on. The engine's own text
// goes with it as the detail (for the log).
enum class PlayerFailure {
    unreachable, // no answer, refused connection, no picture arriving
    notFound,    // the server has no stream at that path
    refused,     // the server wants credentials it did not get
    ended,       // the sender ended the stream
    unsupported, // a format or codec the player cannot decode
    failed,      // anything else
};

// The exception a player's failed operation holds.
class PlayerError : public std::runtime_error {
public:
    PlayerError(PlayerFailure kind, const QString &detail) : std::runtime_error(detail.toStdString()), m_kind(kind) {}
    PlayerFailure kind() const { return m_kind; }

private:
    PlayerFailure m_kind;
};

// The kind an operation's exception names: a PlayerError's own, else `failed`.
inline PlayerFailure failureOf(const std::exception_ptr &error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const PlayerError &e) {
        return e.kind();
    } catch (...) {
    }
    return PlayerFailure::failed;
}

// The player's state as the window reads it.
struct PlayerValue {
    bool isPlaying = false;
    bool isBuffering = false;
    QString errorDescription; // empty: no error
    double aspectRatio = 4.0 / 3.0;
    PlayerFailure failure = PlayerFailure::failed; // with an error: its kind
    bool hasError() const { return !errorDescription.isEmpty(); }
};

// A player of one network video stream. Operations return at once; their futures finish when the
// player has done them (or hold the error). valueChanged() is emitted on the thread the player
// lives on, after every change of value(). Frames go to the video sink set with setVideoSink.
class NetworkVideoPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual PlayerValue value() const = 0;
    // Opens the stream; finishes once the first frame is ready to show, or with the error.
    virtual QFuture<void> initialize() = 0;
    virtual QFuture<void> setVolume(double volume) = 0;
    virtual QFuture<void> play() = 0;
    virtual QFuture<void> pause() = 0;
    // Ends the stream and frees what the player holds; later calls do nothing.
    virtual void release() = 0;
    virtual double volume() const = 0;
    virtual void setVideoSink(QVideoSink *sink) = 0;

signals:
    void valueChanged();
};

// Makes a player for an address.
using PlayerFactory = std::function<std::unique_ptr<NetworkVideoPlayer>(const QUrl &, const PlayerOptions &)>;

// True for the stream addresses a player may open: rtsp:// and rtsps:// with a host. Anything
// else (files, other protocols, no host) is refused before a player exists.
inline bool isStreamAddress(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("rtsp") || scheme == QLatin1String("rtsps")) &&
           !url.host().isEmpty();
}

} // namespace sv::video
