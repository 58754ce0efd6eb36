// GLib's headers first: they use names (signals) that Qt defines as macros.
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>
#include <gst/video/video.h>

#include "frame_stamp.h"
#include "rtsp_server.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

namespace testsupport {

// The three GLib objects are created in start() and freed in stop(), and are null in between. A
// joinable `thread` is what counts as running; stop() hands this struct to the loop thread as a
// raw pointer and joins before it goes away.
struct RtspServer::Impl {
    Options options;
    GMainContext *context = nullptr;
    GMainLoop *loop = nullptr;
    GstRTSPServer *server = nullptr;
    // Id of the listening source within `context`, 0 when there is none. It is set before the
    // thread starts and cleared on the loop thread before the join, so it needs no lock.
    guint sourceId = 0;
    std::thread thread;
    int port = 0;
    QString error;

    static gboolean quitLoop(gpointer data) {
        g_main_loop_quit(static_cast<GMainLoop *>(data));
        return G_SOURCE_REMOVE;
    }
    static GstRTSPFilterResult dropClient(GstRTSPServer *, GstRTSPClient *, gpointer) { return GST_RTSP_FILTER_REMOVE; }

    // Draws the capture time into each raw frame, right after the source made it.
    static GstPadProbeReturn stampFrame(GstPad *pad, GstPadProbeInfo *info, gpointer) {
        // The cut to 32 bits loses nothing that matters, as draw() keeps only the low 24. A reader
        // has to compare against the same monotonic clock, not wall time.
        const auto nowMs = static_cast<std::uint32_t>(g_get_monotonic_time() / 1000);
        // Making the buffer writable may consume it and return a copy, so the result must go back
        // into the probe info before any return; otherwise the pipeline would carry on with a
        // stale pointer.
        GstBuffer *buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        GstCaps *caps = gst_pad_get_current_caps(pad);
        GstVideoInfo video;
        const bool known = caps && gst_video_info_from_caps(&video, caps);
        if (caps)
            gst_caps_unref(caps);
        GstVideoFrame frame;
        // A frame whose format is unknown or that cannot be mapped passes on unstamped, rather
        // than being dropped.
        if (!known || !gst_video_frame_map(&frame, &video, buffer, GST_MAP_WRITE))
            return GST_PAD_PROBE_OK;
        const int w = GST_VIDEO_FRAME_WIDTH(&frame), h = GST_VIDEO_FRAME_HEIGHT(&frame);
        frame_stamp::draw(static_cast<std::uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                          GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), w, h, nowMs);
        // No colour in the band: the chroma planes (half size) at their middle value.
        const int cell = frame_stamp::cellSize(w), top = frame_stamp::bandTop(w, h);
        for (guint plane = 1; plane < GST_VIDEO_FRAME_N_PLANES(&frame); ++plane) {
            auto *data = static_cast<std::uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane));
            const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane);
            // Chroma rows cover two luma rows each, so the end is rounded up. At 1280x720 the cell
            // is 35 and the top 343: luma rows 343 to 377 give chroma rows 171 to 188.
            for (int y = top / 2; y < (top + cell + 1) / 2 && y < (h + 1) / 2; ++y)
                std::memset(data + static_cast<std::ptrdiff_t>(y) * stride, 128, static_cast<size_t>((w + 1) / 2));
        }
        gst_video_frame_unmap(&frame);
        return GST_PAD_PROBE_OK;
    }

    // Runs for each media the factory builds, before it plays. The element and pad getters each
    // return a reference of their own, hence the three unrefs; the probe stays with the pad.
    static void onMediaConfigure(GstRTSPMediaFactory *, GstRTSPMedia *media, gpointer) {
        GstElement *bin = gst_rtsp_media_get_element(media);
        if (GstElement *stamp = gst_bin_get_by_name(GST_BIN(bin), "stamp")) {
            GstPad *pad = gst_element_get_static_pad(stamp, "src");
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &Impl::stampFrame, nullptr, nullptr);
            gst_object_unref(pad);
            gst_object_unref(stamp);
        }
        gst_object_unref(bin);
    }
};

RtspServer::RtspServer(Options options) : d(std::make_unique<Impl>()) { d->options = options; }

RtspServer::~RtspServer() { stop(); }

bool RtspServer::start() {
    if (running())
        return true;
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    // Checked before anything is created, so this failure leaves nothing to free.
    for (const char *plugin : {"videotestsrc", "x264enc", "rtph264pay"}) {
        GstElementFactory *f = gst_element_factory_find(plugin);
        if (!f) {
            d->error = QStringLiteral("GStreamer element missing: ") + QLatin1String(plugin);
            return false;
        }
        gst_object_unref(f);
    }
    d->context = g_main_context_new();
    d->loop = g_main_loop_new(d->context, FALSE);
    d->server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(d->server, "127.0.0.1");
    const QByteArray service = QByteArray::number(d->options.port);
    gst_rtsp_server_set_service(d->server, service.constData());
    GstRTSPMountPoints *mounts = gst_rtsp_server_get_mount_points(d->server);
    GstRTSPMediaFactory *factory = gst_rtsp_media_factory_new();
    // A live pattern with a moving ball and the running time, encoded for the least delay.
    const QByteArray launch =
        QStringLiteral("( videotestsrc is-live=true pattern=ball ! "
                       "video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1 ! %4timeoverlay ! "
                       "x264enc tune=zerolatency speed-preset=ultrafast key-int-max=%3 bitrate=4000 ! "
                       "video/x-h264,profile=baseline ! rtph264pay name=pay0 pt=96 config-interval=1 )")
            .arg(d->options.width)
            .arg(d->options.height)
            .arg(d->options.fps)
            .arg(d->options.stampFrames ? QStringLiteral("identity name=stamp ! ") : QString())
            .toUtf8();
    gst_rtsp_media_factory_set_launch(factory, launch.constData());
    if (d->options.stampFrames)
        g_signal_connect(factory, "media-configure", G_CALLBACK(&Impl::onMediaConfigure), nullptr);
    // All clients share one media, so they watch the same encoded stream.
    gst_rtsp_media_factory_set_shared(factory, TRUE);
    // The mount points take ownership of the factory, so only `mounts` is released here.
    gst_rtsp_mount_points_add_factory(mounts, "/test", factory);
    g_object_unref(mounts);
    GError *err = nullptr;
    GSource *source = gst_rtsp_server_create_source(d->server, nullptr, &err);
    if (!source) {
        d->error = QString::fromUtf8(err ? err->message : "cannot listen");
        if (err)
            g_error_free(err);
        // No thread exists yet, so this only frees the server, loop and context and leaves the
        // object ready for another start().
        stop();
        return false;
    }
    d->sourceId = g_source_attach(source, d->context);
    g_source_unref(source);
    // Asked of the server rather than copied from the options, since port 0 lets the system choose
    // one.
    d->port = gst_rtsp_server_get_bound_port(d->server);
    GMainLoop *loop = d->loop;
    GMainContext *context = d->context;
    // The raw pointers stay valid because stop() joins this thread before releasing them.
    d->thread = std::thread([loop, context] {
        g_main_context_push_thread_default(context);
        g_main_loop_run(loop);
        g_main_context_pop_thread_default(context);
    });
    return true;
}

void RtspServer::stop() {
    if (d->thread.joinable()) {
        // Drop the clients and stop listening on the server's own loop, then end it.
        GSource *drop = g_idle_source_new();
        // Quitting from inside the loop also works when stop() comes before the thread has entered
        // g_main_loop_run(): the source waits in the context, whereas a direct quit at that moment
        // would be lost.
        g_source_set_callback(
            drop,
            [](gpointer data) -> gboolean {
                auto *impl = static_cast<Impl *>(data);
                gst_rtsp_server_client_filter(impl->server, &Impl::dropClient, nullptr);
                if (impl->sourceId) {
                    // start() gave up its own reference to the source, so it is found again by id.
                    if (GSource *s = g_main_context_find_source_by_id(impl->context, impl->sourceId))
                        g_source_destroy(s);
                    impl->sourceId = 0;
                }
                g_main_loop_quit(impl->loop);
                return G_SOURCE_REMOVE;
            },
            d.get(), nullptr);
        g_source_attach(drop, d->context);
        g_source_unref(drop);
        d->thread.join();
    }
    if (d->server) {
        g_object_unref(d->server);
        d->server = nullptr;
    }
    if (d->loop) {
        g_main_loop_unref(d->loop);
        d->loop = nullptr;
    }
    if (d->context) {
        g_main_context_unref(d->context);
        d->context = nullptr;
    }
    d->sourceId = 0;
}

bool RtspServer::running() const { return d->thread.joinable(); }
int RtspServer::port() const { return d->port; }
QString RtspServer::url() const { return QStringLiteral("rtsp://127.0.0.1:%1/test").arg(d->port); }
QString RtspServer::error() const { return d->error; }

} // namespace testsupport
