// The window's controller with the real GStreamer player against the loopback RTSP server: frames
// arrive and it reports playing; the server going away mid-stream reads as the stream's end; a
// retry while it is away cannot reach it, and a retry after it is back plays again. Bounded
// waits of a few seconds.
#include "pages/main/rtsp/rtsp_floating_controller.h"
#include "support/rtsp_server.h"
#include "translations/app_translations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool waitFor(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(RtspStream, PlaysStopsWithTheServerAndRetriesAfterItIsBack) {
    AppTranslations::instance().setLocaleName(QStringLiteral("zh_CN"));
    testsupport::RtspServer::Options small;
    small.width = 320;
    small.height = 240;
    testsupport::RtspServer server(small);
    ASSERT_TRUE(server.start()) << server.error().toStdString();

    RtspFloatingController c(server.url());
    QVideoSink sink;
    int frames = 0;
    QSize frameSize;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&](const QVideoFrame &f) {
        ++frames;
        frameSize = f.size();
    });
    c.setVideoSink(&sink);
    c.onStart();
    ASSERT_TRUE(waitFor([&] { return c.isInitialized() || !c.errorMessage().isEmpty(); }, 8000));
    ASSERT_TRUE(c.errorMessage().isEmpty()) << c.errorMessage().toStdString();
    EXPECT_TRUE(waitFor([&] { return c.isPlaying() && frames >= 10; }, 5000)) << frames;
    EXPECT_EQ(frameSize, QSize(320, 240));
    EXPECT_DOUBLE_EQ(c.aspectRatio(), 320.0 / 240.0);
    EXPECT_FALSE(c.isLoading());
    EXPECT_EQ(c.player()->volume(), 0.0);

    // The server goes away: the stream ended.
    const int port = server.port();
    server.stop();
    ASSERT_TRUE(waitFor([&] { return !c.errorMessage().isEmpty(); }, 8000));
    EXPECT_EQ(c.errorMessage(), QStringLiteral("视频流已结束"));
    EXPECT_FALSE(c.isPlaying());

    // Retry while nothing listens there: the camera cannot be reached.
    c.startVideo();
    ASSERT_TRUE(waitFor([&] { return !c.errorMessage().isEmpty(); }, 8000));
    EXPECT_EQ(c.errorMessage(), QStringLiteral("无法连接摄像头"));

    // Back on the same address: retry plays again.
    small.port = port;
    testsupport::RtspServer again(small);
    ASSERT_TRUE(again.start()) << again.error().toStdString();
    const int before = frames;
    c.startVideo();
    EXPECT_TRUE(waitFor([&] { return c.isPlaying() && frames >= before + 10; }, 8000))
        << c.errorMessage().toStdString() << " frames " << frames - before;
    EXPECT_TRUE(c.errorMessage().isEmpty());
    c.closeWindow();
}

// What the engine reports for a camera that is not there, and for a path the server does not
// have, reaches the user as a short reason of its own.
TEST(RtspStream, FailuresToOpenShowTheirReason) {
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 nobody = closed.serverPort();
    closed.close();
    testsupport::RtspServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    QUrl missing(server.url());
    missing.setPath(QStringLiteral("/no-such-stream"));

    const struct {
        QString address;
        QString shown;
    } cases[] = {
        {QStringLiteral("rtsp://127.0.0.1:%1/cam").arg(nobody), QStringLiteral("Cannot reach the camera")},
        {missing.toString(), QStringLiteral("Stream not found")},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.address.toStdString());
        RtspFloatingController c(k.address);
        c.onStart();
        ASSERT_TRUE(waitFor([&] { return !c.errorMessage().isEmpty(); }, 8000));
        EXPECT_EQ(c.errorMessage(), k.shown);
        EXPECT_FALSE(c.isLoading());
        c.closeWindow();
    }
}

} // namespace
