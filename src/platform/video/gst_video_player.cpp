/*
 * Plays an RTSP stream through a GStreamer pipeline and hands the decoded pictures to a Qt video
 * sink. initialize() builds and starts the pipeline; its streaming threads call the static
 * functions of Gst, which copy what they need and queue it to the player's thread, where onFrame()
 * and the other handlers update the value. m_init is set while the stream is being opened: the
 * first picture, an error, the time limit or release() takes it and finishes its future. After
 * that, errors go into the value, and play() restarts the same pipeline.
 */
#include "video/gst_video_player.h"

#include "video/engine_errors.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPromise>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <stdexcept>

namespace sv::video {

namespace {
// Covers the whole opening, from the start of the pipeline to the first picture on the player's
// thread.
constexpr int kOpenTimeoutMs = 10000;

// The future is already finished when the caller gets it, for operations with nothing left to wait
// for.
QFuture<void> done() {
    QPromise<void> p;
    p.start();
    p.finish();
    return p.future();
}

QFuture<void> failed(const QString &text, PlayerFailure kind = PlayerFailure::failed) {
    QPromise<void> p;
    p.start();
    p.setException(std::make_exception_ptr(PlayerError(kind, text)));
    p.finish();
    return p.future();
}

// The GLib clock counts microseconds, hence the factor 1000. onSample() and onFrame() read this
// same clock on different threads, so their readings can be subtracted.
qint64 monotonicNs() { return static_cast<qint64>(g_get_monotonic_time()) * 1000; }
} // namespace

// What lives on GStreamer's side; its callbacks run on streaming threads and post to the player's
// thread through a guarded pointer.
struct GstVideoPlayer::Gst {
    GstElement *pipeline = nullptr;
    // The pipeline owns these three elements once they are added to it; the pointers hold no
    // reference of their own, and the destructor releases the pipeline alone.
    GstElement *source = nullptr;
    GstElement *decoder = nullptr;
    GstElement *appsink = nullptr;
    QPointer<GstVideoPlayer> owner;
    // Which run of the pipeline the streaming threads belong to: a message posted by a run that was
    // stopped (an error still queued when retry starts the next run) is dropped on arrival.
    std::atomic<int> run{nextRun()};

    // The counter is shared by all players, so a Gst that replaces another never repeats its
    // number: if a failed opening was run 1 and the next is run 2, a late message from 1 does not
    // match.
    static int nextRun() {
        static std::atomic<int> counter{0};
        return ++counter;
    }

    ~Gst() {
        if (!pipeline)
            return;
        // No message of the way down is wanted: the bus drops them (queued, each would hold a
        // reference to its element until the bus goes).
        GstBus *bus = gst_element_get_bus(pipeline);
        gst_bus_set_flushing(bus, TRUE);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        // This has to come before the members go: the callbacks hold a plain pointer to this
        // object, and GStreamer wants an element in the NULL state before its last reference is
        // dropped.
        gst_element_set_state(pipeline, GST_STATE_NULL); // joins the streaming threads
        gst_object_unref(pipeline);
    }

    template <typename F>
    void post(F fn) {
        QPointer<GstVideoPlayer> target = owner;
        if (!target)
            return;
        // The number is read when the message is sent, not when it arrives; comparing the two is
        // what reveals a restart in between.
        const int sentBy = run.load();
        QMetaObject::invokeMethod(
            target.data(),
            [target, sentBy, fn = std::move(fn)] {
                // Checked again on arrival: the player may have gone, or failInit() or release()
                // may have dropped m_gst while the call was queued.
                if (target && target->m_gst && target->m_gst->run.load() == sentBy)
                    fn(*target);
            },
            Qt::QueuedConnection);
    }

    // rtspsrc: only the video stream goes to the decoder; others end in a fakesink.
    static void onSourcePad(GstElement *, GstPad *pad, gpointer data) {
        auto *self = static_cast<Gst *>(data);
        // A new pad may not have fixed its caps yet; the query then gives what it could carry,
        // which is enough to read the media field.
        GstCaps *caps = gst_pad_get_current_caps(pad);
        if (!caps)
            caps = gst_pad_query_caps(pad, nullptr);
        const GstStructure *s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
        const gchar *media = s ? gst_structure_get_string(s, "media") : nullptr;
        const bool video = media && std::strcmp(media, "video") == 0;
        if (caps)
            gst_caps_unref(caps);
        GstElement *target = nullptr;
        if (video) {
            target = self->decoder;
        } else {
            // A pad left without a peer would answer its data with a not-linked error, so unwanted
            // streams get a sink that discards them.
            target = gst_element_factory_make("fakesink", nullptr);
            gst_bin_add(GST_BIN(self->pipeline), target);
            // An element added to a running pipeline starts in the NULL state and would not take
            // data until brought to its parent's state.
            gst_element_sync_state_with_parent(target);
        }
        GstPad *sinkPad = gst_element_get_static_pad(target, "sink");
        // The decoder has one input, so the first video pad takes it and a later one finds it
        // linked and is left alone.
        if (sinkPad && !gst_pad_is_linked(sinkPad))
            gst_pad_link(pad, sinkPad);
        if (sinkPad)
            gst_object_unref(sinkPad);
    }

    static void onDecodedPad(GstElement *, GstPad *pad, gpointer data) {
        auto *self = static_cast<Gst *>(data);
        GstCaps *caps = gst_pad_get_current_caps(pad);
        if (!caps)
            caps = gst_pad_query_caps(pad, nullptr);
        // Decoded pads are told apart by the caps name, such as "video/x-raw"; there is no media
        // field here as there is on the RTP pads.
        const bool video =
            caps && std::strncmp(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "video/", 6) == 0;
        if (caps)
            gst_caps_unref(caps);
        if (!video)
            return;
        // Looking up by name returns a new reference, as does asking for the pad, so both are
        // released below.
        GstElement *convert = gst_bin_get_by_name(GST_BIN(self->pipeline), "convert");
        GstPad *sinkPad = gst_element_get_static_pad(convert, "sink");
        if (!gst_pad_is_linked(sinkPad))
            gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
        gst_object_unref(convert);
    }

    // Runs on a streaming thread for each new sample. The pixels are copied into a Qt frame,
    // because the GStreamer buffer is unmapped and released before the player's thread sees the
    // picture.
    static GstFlowReturn onSample(GstAppSink *sink, gpointer data) {
        auto *self = static_cast<Gst *>(data);
        GstSample *sample = gst_app_sink_pull_sample(sink);
        if (!sample)
            return GST_FLOW_OK;
        // Taken before the copy, so the hand-over time measured in onFrame() includes copying as
        // well as waiting in the event queue.
        const qint64 decodedAt = monotonicNs();
        GstVideoInfo info;
        GstBuffer *buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) && buffer &&
            gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const int w = GST_VIDEO_INFO_WIDTH(&info), h = GST_VIDEO_INFO_HEIGHT(&info);
            const int srcStride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
            QVideoFrame frame(QVideoFrameFormat(QSize(w, h), QVideoFrameFormat::Format_RGBA8888));
            if (frame.map(QVideoFrame::WriteOnly)) {
                const int dstStride = frame.bytesPerLine(0);
                // Four bytes per RGBA pixel; the two strides may differ through padding, so rows
                // are copied one by one.
                const int row = std::min(dstStride, w * 4);
                // The bound lets the last row lack its padding. With row 8, stride 16, height 2
                // and 24 bytes mapped, y = 1 gives 32 <= 24 + 16 - 8, so it is copied; a shorter
                // buffer ends the loop early instead of being read past its end.
                for (int y = 0; y < h && static_cast<gsize>((y + 1) * srcStride) <= map.size + srcStride - row; ++y)
                    std::memcpy(frame.bits(0) + y * dstStride, map.data + y * srcStride, static_cast<size_t>(row));
                frame.unmap();
                self->post([frame, decodedAt](GstVideoPlayer &p) { p.onFrame(frame, decodedAt); });
            }
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    // A sync handler runs on the thread that posts the message, so no GLib main loop is needed;
    // the cases below just extract plain values and queue them.
    static GstBusSyncReply onBus(GstBus *, GstMessage *msg, gpointer data) {
        auto *self = static_cast<Gst *>(data);
        switch (GST_MESSAGE_TYPE(msg)) {
            case GST_MESSAGE_ERROR: {
                GError *err = nullptr;
                gst_message_parse_error(msg, &err, nullptr);
                const QString text = QString::fromUtf8(err ? err->message : "unknown error");
                // What it means depends on whether pictures were arriving: decided on the
                // player's thread, which knows.
                const GQuark domain = err ? err->domain : 0;
                const int code = err ? err->code : 0;
                if (err)
                    g_error_free(err);
                self->post([text, domain, code](GstVideoPlayer &p) {
                    // The original error is freed by now, so one is rebuilt from its domain and
                    // code, the two fields failureOfEngineError() reads. Without a domain it gets
                    // null and judges by the pictures alone.
                    GError error{domain, code, nullptr};
                    p.onBusError(text, failureOfEngineError(domain ? &error : nullptr, p.m_runFrames > 0));
                });
                break;
            }
            case GST_MESSAGE_EOS:
                self->post(
                    [](GstVideoPlayer &p) { p.onBusError(QStringLiteral("The stream ended"), PlayerFailure::ended); });
                break;
            case GST_MESSAGE_BUFFERING: {
                gint percent = 100;
                gst_message_parse_buffering(msg, &percent);
                self->post([percent](GstVideoPlayer &p) { p.onBuffering(percent); });
                break;
            }
            case GST_MESSAGE_STATE_CHANGED:
                // Each element reports its own state changes; those of the pipeline as a whole say
                // whether the stream plays.
                if (GST_MESSAGE_SRC(msg) == GST_OBJECT(self->pipeline)) {
                    GstState oldState, newState, pending;
                    gst_message_parse_state_changed(msg, &oldState, &newState, &pending);
                    const bool playing = newState == GST_STATE_PLAYING;
                    self->post([playing](GstVideoPlayer &p) { p.onPlayingChanged(playing); });
                }
                break;
            default: break;
        }
        // A dropped message is the handler's to free. Each holds a reference to the element that
        // posted it: one left behind keeps the element, and through it the whole pipeline with its
        // decoder's and converter's frames, alive after the window has closed.
        gst_message_unref(msg);
        return GST_BUS_DROP;
    }
};

GstVideoPlayer::GstVideoPlayer(QUrl url, PlayerOptions options, QObject *parent)
    : NetworkVideoPlayer(parent), m_url(std::move(url)), m_options(std::move(options)) {}

// release() may already have been called; its m_released check makes the second call harmless.
GstVideoPlayer::~GstVideoPlayer() { release(); }

PlayerFactory GstVideoPlayer::factory() {
    return [](const QUrl &url, const PlayerOptions &options) -> std::unique_ptr<NetworkVideoPlayer> {
        // The static runs the initialisation once, on the first player made. Its result is not
        // used here because initialize() checks again and reports a failure through its future.
        static const bool ready = gst_init_check(nullptr, nullptr, nullptr);
        (void)ready;
        return std::make_unique<GstVideoPlayer>(url, options);
    };
}

QFuture<void> GstVideoPlayer::initialize() {
    if (m_released)
        return failed(QStringLiteral("The player was released"));
    // A second call during the opening shares the pending future, and one after the first picture
    // gets a finished future. A failed opening has cleared m_gst, so a new call starts over.
    if (m_gst)
        return m_init ? m_init->future() : done();
    if (!isStreamAddress(m_url))
        return failed(QStringLiteral("Not an RTSP address: ") + m_url.toString());
    if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr))
        return failed(QStringLiteral("GStreamer could not be initialised"));

    m_gst = std::make_unique<Gst>();
    Gst &g = *m_gst;
    g.owner = this;
    g.pipeline = gst_pipeline_new("rtsp-player");
    g.source = gst_element_factory_make("rtspsrc", "source");
    g.decoder = gst_element_factory_make("decodebin", "decoder");
    GstElement *convert = gst_element_factory_make("videoconvert", "convert");
    g.appsink = gst_element_factory_make("appsink", "sink");
    if (!g.pipeline || !g.source || !g.decoder || !convert || !g.appsink) {
        // These elements are not in the pipeline yet, so they are released one by one; once
        // gst_bin_add_many() has run, the pipeline would release them itself.
        for (GstElement *e : {g.source, g.decoder, convert, g.appsink})
            if (e)
                gst_object_unref(e);
        m_gst.reset();
        return failed(QStringLiteral("GStreamer elements missing (rtspsrc, decodebin, videoconvert, appsink)"),
                      PlayerFailure::unsupported);
    }
    gst_bin_add_many(GST_BIN(g.pipeline), g.source, g.decoder, convert, g.appsink, nullptr);
    // onSample() relies on this format: its four bytes per pixel and the Qt frame format must
    // change together with it.
    GstCaps *rgba = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBA", nullptr);
    gst_element_link_filtered(convert, g.appsink, rgba);
    gst_caps_unref(rgba);

    // The address goes in as a property value, never through a pipeline description.
    g_object_set(g.source, "location", m_url.toString(QUrl::FullyEncoded).toUtf8().constData(), nullptr);
    // 2 and above give 0 ms, 1 gives 50 ms, and anything lower gives 200 ms.
    const guint latencyMs = m_options.lowLatency >= 2 ? 0 : m_options.lowLatency == 1 ? 50 : 200;
    g_object_set(g.source, "latency", latencyMs, "drop-on-latency", TRUE, nullptr);
    // A stream that stops sending is reported after 3 s (rather than 5) so the window says so soon.
    g_object_set(g.source, "timeout", static_cast<guint64>(3000000), nullptr);
    if (m_options.rtspTransport == QLatin1String("udp"))
        gst_util_set_object_arg(G_OBJECT(g.source), "protocols", "udp");
    else if (m_options.rtspTransport == QLatin1String("tcp"))
        gst_util_set_object_arg(G_OBJECT(g.source), "protocols", "tcp");
    // Without clock sync a frame is passed on as it comes, and with a queue of one that drops the
    // old, a slow reader gets the newest picture rather than a growing delay.
    g_object_set(g.appsink, "sync", FALSE, "max-buffers", 1, "drop", TRUE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &Gst::onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(g.appsink), &callbacks, &g, nullptr);
    // The source and the decoder create their output pads once they know the stream, so these two
    // links are made in the callbacks; converter to sink was linked above.
    g_signal_connect(g.source, "pad-added", G_CALLBACK(&Gst::onSourcePad), &g);
    g_signal_connect(g.decoder, "pad-added", G_CALLBACK(&Gst::onDecodedPad), &g);
    GstBus *bus = gst_element_get_bus(g.pipeline);
    gst_bus_set_sync_handler(bus, &Gst::onBus, &g, nullptr);
    gst_object_unref(bus);

    m_init = std::make_shared<QPromise<void>>();
    m_init->start();
    // Fetched before the start, because failInit() empties m_init and the future still has to be
    // returned.
    QFuture<void> f = m_init->future();
    setValue({false, true, QString(), m_value.aspectRatio});
    if (gst_element_set_state(g.pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        failInit(QStringLiteral("The stream could not be opened: ") + m_url.toString(), PlayerFailure::unreachable);
        return f;
    }
    // With this player as context, the timer's call is dropped if the player is destroyed first.
    QTimer::singleShot(kOpenTimeoutMs, this, [this] {
        if (m_init)
            failInit(QStringLiteral("No picture within %1 s").arg(kOpenTimeoutMs / 1000), PlayerFailure::unreachable);
    });
    return f;
}

void GstVideoPlayer::failInit(const QString &text, PlayerFailure kind) {
    if (!m_init)
        return;
    // Taken out first, so code that runs on valueChanged() or on the finished future no longer
    // sees an opening in progress.
    auto init = std::move(m_init);
    if (m_gst && m_gst->pipeline)
        gst_element_set_state(m_gst->pipeline, GST_STATE_NULL);
    m_gst.reset();
    // A failed opening leaves errorDescription empty: the text and kind travel in the future's
    // exception, not in the value.
    setValue({false, false, QString(), m_value.aspectRatio});
    init->setException(std::make_exception_ptr(PlayerError(kind, text)));
    init->finish();
}

QFuture<void> GstVideoPlayer::setVolume(double volume) {
    // Audio is never decoded; the level is kept for whoever asks.
    m_volume = volume;
    return done();
}

QFuture<void> GstVideoPlayer::play() {
    if (m_released || !m_gst)
        return failed(QStringLiteral("The player is not initialised"));
    // After a broken stream the pipeline is in the NULL state, so this connects anew; after
    // pause() it resumes. isPlaying is not set here but follows from the pipeline's state message.
    if (gst_element_set_state(m_gst->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return failed(QStringLiteral("The stream could not be played"));
    // The error must go, since onPlayingChanged() ignores state messages while one is set. It is
    // kept when the restart fails above.
    if (m_value.hasError()) {
        PlayerValue v = m_value;
        v.errorDescription.clear();
        setValue(v);
    }
    return done();
}

QFuture<void> GstVideoPlayer::pause() {
    if (m_released || !m_gst)
        return done();
    gst_element_set_state(m_gst->pipeline, GST_STATE_PAUSED);
    return done();
}

void GstVideoPlayer::release() {
    if (m_released)
        return;
    // Set before the pending future is finished, so a handler that calls back into the player
    // already finds it released.
    m_released = true;
    if (m_init) {
        auto init = std::move(m_init);
        init->setException(std::make_exception_ptr(std::runtime_error("The player was released")));
        init->finish();
    }
    if (!m_gst)
        return;
    // Waits for the streaming threads to stop; handlers still queued are dropped afterwards
    // because m_gst is null. The value is left as it was and no valueChanged() is emitted.
    m_gst.reset();
#ifdef __GLIBC__
    // The stream's frames were allocated by the engine's threads, each from its own malloc
    // arena, and are free now; glibc keeps free arena memory mapped, so every window opened and
    // closed would leave several frames' worth of it behind. Hand it back.
    malloc_trim(0);
#endif
}

double GstVideoPlayer::pipelineLatencyMs() const {
    if (!m_gst || !m_gst->pipeline)
        return -1;
    GstQuery *q = gst_query_new_latency();
    double ms = -1;
    if (gst_element_query(m_gst->pipeline, q)) {
        gboolean live = FALSE;
        GstClockTime minLatency = 0, maxLatency = 0;
        gst_query_parse_latency(q, &live, &minLatency, &maxLatency);
        // Nanoseconds to milliseconds: 50000000 becomes 50. The minimum is the delay the pipeline
        // needs; the maximum is not used.
        ms = static_cast<double>(minLatency) / 1e6;
    }
    gst_query_unref(q);
    return ms;
}

void GstVideoPlayer::onFrame(const QVideoFrame &frame, qint64 decodedAtNs) {
    if (m_released)
        return;
    m_lastHandOverMs = static_cast<double>(monotonicNs() - decodedAtNs) / 1e6;
    m_maxHandOverMs = std::max(m_maxHandOverMs, m_lastHandOverMs);
    ++m_framesShown;
    // Counts from the last break, unlike m_framesShown: above zero, an error is generally read as
    // the stream having ended rather than failed to open.
    ++m_runFrames;
    if (m_sink)
        m_sink->setVideoFrame(frame);
    // 1920 by 1080 gives about 1.78; a frame without height keeps the previous ratio.
    const double aspect =
        frame.height() > 0 ? static_cast<double>(frame.width()) / frame.height() : m_value.aspectRatio;
    if (m_init) {
        auto init = std::move(m_init);
        // The value is set before the future finishes, so whoever waits for it reads a playing
        // stream with its real ratio.
        setValue({true, false, QString(), aspect});
        // Emits on a change only; otherwise valueChanged() would fire for each picture.
        init->finish();
    } else if (m_value.aspectRatio != aspect || m_value.isBuffering) {
        PlayerValue v = m_value;
        v.aspectRatio = aspect;
        v.isBuffering = false;
        setValue(v);
    }
}

void GstVideoPlayer::onBusError(const QString &text, PlayerFailure kind) {
    if (m_released)
        return;
    // While opening, the error belongs to the future and the pipeline is torn down; later it goes
    // into the value and the pipeline is kept for play().
    if (m_init) {
        failInit(text, kind);
        return;
    }
    // The stream broke: stop it so play() (retry) starts it afresh.
    if (m_gst && m_gst->pipeline) {
        gst_element_set_state(m_gst->pipeline, GST_STATE_NULL);
        // Must follow the stop: what the threads post on the way down still carries the old number
        // and is dropped when it arrives.
        m_gst->run = Gst::nextRun();
    }
    m_runFrames = 0;
    setValue({false, false, text, m_value.aspectRatio, kind});
}

void GstVideoPlayer::onPlayingChanged(bool playing) {
    // A state message must not alter a value that shows an error; play() clears the error first.
    if (m_released || m_value.isPlaying == playing || m_value.hasError())
        return;
    PlayerValue v = m_value;
    v.isPlaying = playing;
    setValue(v);
}

void GstVideoPlayer::onBuffering(int percent) {
    PlayerValue v = m_value;
    // 99 still counts as buffering, 100 does not. Comparing first keeps a run of rising
    // percentages from emitting each time.
    v.isBuffering = percent < 100;
    if (v.isBuffering != m_value.isBuffering)
        setValue(v);
}

// Changes to m_value in this class go through here, so that each is followed by valueChanged().
void GstVideoPlayer::setValue(const PlayerValue &v) {
    m_value = v;
    emit valueChanged();
}

} // namespace sv::video
