#pragma once

#include "video/network_video_player.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QVideoSink>

#include <atomic>
#include <memory>

typedef struct _GstElement GstElement;

namespace sv::video {

// The network video player on GStreamer: rtspsrc (media over UDP by default, jitter buffer at its
// minimum), decodebin, videoconvert to RGBA, appsink without clock sync so each frame is shown as
// soon as it is decoded. Audio is not decoded: the window is silent. Frames go to the video sink.
class GstVideoPlayer final : public NetworkVideoPlayer {
    Q_OBJECT
public:
    GstVideoPlayer(QUrl url, PlayerOptions options, QObject *parent = nullptr);
    ~GstVideoPlayer() override;

    PlayerValue value() const override { return m_value; }
    QFuture<void> initialize() override;
    QFuture<void> setVolume(double volume) override;
    QFuture<void> play() override;
    QFuture<void> pause() override;
    void release() override;
    double volume() const override { return m_volume; }
    void setVideoSink(QVideoSink *sink) override { m_sink = sink; }

    // Figures for the benchmark: frames shown so far, the pipeline's reported latency (ms, -1 when
    // unknown) and the delay from a decoded frame to its hand-over on the player's thread (ms).
    int framesShown() const { return m_framesShown; }
    double pipelineLatencyMs() const;
    double lastHandOverMs() const { return m_lastHandOverMs; }
    double maxHandOverMs() const { return m_maxHandOverMs; }

    // The factory for the application: GStreamer is initialised once on first use.
    static PlayerFactory factory();

private:
    struct Gst;
    void onFrame(const QVideoFrame &frame, qint64 decodedAtNs);
    void onBusError(const QString &text, PlayerFailure kind);
    void onPlayingChanged(bool playing);
    void onBuffering(int percent);
    void failInit(const QString &text, PlayerFailure kind);
    void setValue(const PlayerValue &v);

    QUrl m_url;
    PlayerOptions m_options;
    PlayerValue m_value;
    double m_volume = 1.0;
    QPointer<QVideoSink> m_sink;
    std::unique_ptr<Gst> m_gst;
    std::shared_ptr<QPromise<void>> m_init;
    int m_framesShown = 0;
    int m_runFrames = 0; // pictures since the pipeline last started
    double m_lastHandOverMs = 0, m_maxHandOverMs = 0;
    bool m_released = false;
};

} // namespace sv::video
