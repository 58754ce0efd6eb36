#pragma once

#include <QString>

#include <memory>

namespace testsupport {

// A loopback RTSP server (gst-rtsp-server) that serves a moving test pattern as H.264 at
// rtsp://127.0.0.1:PORT/test. It runs on a GLib main loop of its own thread; stop() and the
// destructor end it and drop every client.
class RtspServer {
public:
    struct Options {
        int port = 0; // 0: a free port
        int width = 1280, height = 720, fps = 30;
        // Each frame carries the time it left the camera (frame_stamp.h, a millisecond clock
        // read with g_get_monotonic_time, the same clock in every process of the machine).
        bool stampFrames = false;
    };
    explicit RtspServer(Options options);
    RtspServer() : RtspServer(Options{}) {}
    ~RtspServer();
    RtspServer(const RtspServer &) = delete;
    RtspServer &operator=(const RtspServer &) = delete;

    // Starts serving; false when the port cannot be bound or a plug-in is missing (error()).
    bool start();
    void stop();
    bool running() const;
    int port() const;
    QString url() const;
    QString error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace testsupport
