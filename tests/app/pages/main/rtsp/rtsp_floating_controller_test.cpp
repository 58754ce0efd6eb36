// The floating RTSP window's controller and its opening through VideoWindowService, on a fake
// player the test plays the stream's side of.
#include "pages/main/rtsp/rtsp_floating_controller.h"
#include "pages/main/rtsp/video_window_service.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "translations/app_translations.h"
#include "utils/ui_util.h"
#include "video/fake_network_video_player.h"

#include <reactive/service_registry.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using sv::video::FakeNetworkVideoPlayer;
using sv::video::PlayerFailure;
using sv::video::PlayerValue;

namespace {

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Makes fake players and keeps a pointer to each; prepare runs on each before it is handed out.
struct Players {
    std::vector<QPointer<FakeNetworkVideoPlayer>> made;
    std::function<void(FakeNetworkVideoPlayer &)> prepare;
    sv::video::PlayerFactory factory() {
        return [this](const QUrl &url, const sv::video::PlayerOptions &options) {
            EXPECT_EQ(options.lowLatency, 2);
            EXPECT_EQ(options.rtspTransport, QStringLiteral("udp"));
            auto p = std::make_unique<FakeNetworkVideoPlayer>(url);
            if (prepare)
                prepare(*p);
            made.push_back(p.get());
            return p;
        };
    }
    FakeNetworkVideoPlayer &last() { return *made.back(); }
};

const QString kUrl = QStringLiteral("rtsp://127.0.0.1:8554/test");

TEST(RtspController, StartsSilentAndPlays) {
    Players players;
    RtspFloatingController c(kUrl, players.factory());
    EXPECT_TRUE(c.isLoading());
    EXPECT_FALSE(c.isInitialized());
    EXPECT_EQ(c.position(), QPointF(20, 20));
    EXPECT_EQ(c.size(), QSizeF(240, 180));
    c.onStart();
    settle();
    ASSERT_EQ(players.made.size(), 1u);
    EXPECT_EQ(players.last().url(), QUrl(kUrl));
    EXPECT_EQ(players.last().calls(), (QStringList{"initialize", "volume:0", "play"}));
    EXPECT_EQ(players.last().volume(), 0.0);
    EXPECT_TRUE(c.isInitialized());
    EXPECT_FALSE(c.isLoading());
    EXPECT_TRUE(c.isPlaying());
    // Pause and play from the header; the volume stays at 0.
    c.togglePlayPause();
    EXPECT_FALSE(c.isPlaying());
    c.togglePlayPause();
    EXPECT_TRUE(c.isPlaying());
    EXPECT_EQ(players.last().volume(), 0.0);
    EXPECT_EQ(players.last().count("volume:0"), 1);
}

TEST(RtspController, InitFailureShowsTheErrorAndRetryStartsANewPlayer) {
    AppTranslations::instance().setLocaleName(QStringLiteral("zh_CN"));
    Players players;
    players.prepare = [](FakeNetworkVideoPlayer &p) {
        p.failWith("initialize", "Could not open resource for reading and writing.", PlayerFailure::unreachable);
    };
    RtspFloatingController c(kUrl, players.factory());
    c.onStart();
    settle();
    // A short reason in the user's language; the engine's text only goes to the log.
    EXPECT_EQ(c.errorMessage(), QStringLiteral("无法连接摄像头"));
    EXPECT_FALSE(c.isLoading());
    EXPECT_FALSE(c.isPlaying());
    EXPECT_FALSE(c.isInitialized());
    // The stream is back: retry makes a new player and starts it.
    players.prepare = nullptr;
    c.startVideo();
    settle();
    ASSERT_EQ(players.made.size(), 2u);
    EXPECT_EQ(players.made[0], nullptr); // the failed one was released and deleted
    EXPECT_EQ(players.last().calls(), (QStringList{"initialize", "volume:0", "play"}));
    EXPECT_TRUE(c.errorMessage().isEmpty());
    EXPECT_TRUE(c.isInitialized());
    EXPECT_TRUE(c.isPlaying());
    // Each kind of failure has its reason, in English too; an error of no known kind reads as a
    // playback error.
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    const struct {
        PlayerFailure kind;
        const char *shown;
    } cases[] = {
        {PlayerFailure::unreachable, "Cannot reach the camera"},      {PlayerFailure::notFound, "Stream not found"},
        {PlayerFailure::refused, "The camera refused access"},        {PlayerFailure::ended, "The stream ended"},
        {PlayerFailure::unsupported, "This stream cannot be played"}, {PlayerFailure::failed, "Playback error"},
    };
    for (const auto &k : cases) {
        players.prepare = [&k](FakeNetworkVideoPlayer &p) { p.failWith("initialize", "engine detail", k.kind); };
        RtspFloatingController english(kUrl, players.factory());
        english.onStart();
        settle();
        EXPECT_EQ(english.errorMessage(), QString::fromUtf8(k.shown));
    }
}

TEST(RtspController, PlayerValueDrivesPlayingLoadingAndErrors) {
    AppTranslations::instance().setLocaleName(QStringLiteral("zh_CN"));
    Players players;
    RtspFloatingController c(kUrl, players.factory());
    c.onStart();
    settle();
    FakeNetworkVideoPlayer &p = players.last();
    p.setValue(PlayerValue{true, true, {}, 16.0 / 9});
    EXPECT_TRUE(c.isLoading()); // buffering shows the spinner
    EXPECT_DOUBLE_EQ(c.aspectRatio(), 16.0 / 9);
    p.setValue(PlayerValue{true, false, {}, 16.0 / 9});
    EXPECT_FALSE(c.isLoading());
    EXPECT_TRUE(c.isPlaying());
    p.setValue(PlayerValue{true, false, QStringLiteral("Connection lost"), 16.0 / 9});
    EXPECT_EQ(c.errorMessage(), QStringLiteral("播放错误"));
    p.setValue(PlayerValue{true, false, QStringLiteral("The stream ended"), 16.0 / 9, PlayerFailure::ended});
    EXPECT_EQ(c.errorMessage(), QStringLiteral("视频流已结束"));
    EXPECT_FALSE(c.isPlaying());
    EXPECT_FALSE(c.isLoading());
    // Retry on a player that came up plays it again (no new player).
    c.startVideo();
    settle();
    EXPECT_EQ(players.made.size(), 1u);
    EXPECT_EQ(p.count("play"), 2);
    EXPECT_TRUE(c.errorMessage().isEmpty());
    // A retry that fails shows its reason, not the engine's text.
    p.failWith("play", "Stream gone", PlayerFailure::notFound);
    c.startVideo();
    settle();
    EXPECT_EQ(c.errorMessage(), QStringLiteral("找不到视频流"));
    EXPECT_FALSE(c.isLoading());
}

// A stream that breaks between the first picture and the end of the start (the player reports
// the error while its volume is being set): the start stops there and the reason stays; playing
// on would restart the broken stream and hide why it broke.
TEST(RtspController, StreamBrokenDuringStartIsNotPlayedAgain) {
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    Players players;
    players.prepare = [](FakeNetworkVideoPlayer &p) { p.hold(QStringLiteral("volume")); };
    RtspFloatingController c(kUrl, players.factory());
    c.onStart();
    settle();
    sv::video::PlayerValue broken;
    broken.errorDescription = QStringLiteral("Could not read from resource.");
    broken.failure = PlayerFailure::ended;
    players.last().setValue(broken);
    players.last().finish(QStringLiteral("volume"));
    settle();
    EXPECT_EQ(players.last().count(QStringLiteral("play")), 0);
    EXPECT_EQ(c.errorMessage(), QStringLiteral("The stream ended"));
    EXPECT_FALSE(c.isLoading());
    EXPECT_FALSE(c.isInitialized());
    // Retry starts a new player from the start.
    players.prepare = nullptr;
    c.startVideo();
    settle();
    ASSERT_EQ(players.made.size(), 2u);
    EXPECT_TRUE(c.isInitialized());
    EXPECT_TRUE(c.errorMessage().isEmpty());
}

TEST(RtspController, CloseDuringStartReleasesOnceAndIgnoresLateAnswers) {
    Players players;
    players.prepare = [](FakeNetworkVideoPlayer &p) { p.hold("initialize"); };
    RtspFloatingController c(kUrl, players.factory());
    QSignalSpy closed(&c, &RtspFloatingController::closed);
    c.onStart();
    settle();
    QPointer<FakeNetworkVideoPlayer> p = &players.last();
    c.closeWindow();
    EXPECT_EQ(closed.count(), 1);
    c.onClose(); // the registry's close after closeWindow: nothing more
    c.closeWindow();
    EXPECT_EQ(closed.count(), 1);
    ASSERT_TRUE(p); // deleted later, on the event loop
    EXPECT_EQ(p->calls(), (QStringList{"initialize", "pause", "release"}));
    p->finish("initialize");
    settle();
    EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(c.isInitialized());
}

TEST(RtspController, AddressesOtherThanRtspAreNeverOpened) {
    AppTranslations::instance().setLocaleName(QStringLiteral("zh_CN"));
    for (const QString &address : {QStringLiteral("file:///etc/passwd"), QStringLiteral("http://example.org/v"),
                                   QStringLiteral("rtsp://"), QStringLiteral("not a url")}) {
        SCOPED_TRACE(address.toStdString());
        Players players;
        RtspFloatingController c(address, players.factory());
        c.onStart();
        settle();
        EXPECT_TRUE(players.made.empty());
        EXPECT_EQ(c.errorMessage(), QStringLiteral("只能播放 rtsp:// 或 rtsps:// 视频流地址，未打开任何内容"));
        EXPECT_FALSE(c.isLoading());
    }
}

TEST(RtspController, DragMovesTheWindowAndKeepsTheHeaderReachable) {
    RtspFloatingController c(kUrl, Players().factory());
    c.dragBy(100, 50, 1280, 800);
    EXPECT_EQ(c.position(), QPointF(120, 70));
    struct Case {
        double dx, dy;
        QPointF expected;
    };
    // From (120, 70) in a 1280 x 800 area, 240 wide: x in [48 - 240, 1280 - 48], y in [0, 800 - 32].
    for (const Case &k : {Case{-5000, 0, {-192, 70}}, Case{5000, 0, {1232, 70}}, Case{0, -5000, {120, 0}},
                          Case{0, 5000, {120, 768}}, Case{-100, -50, {20, 20}}}) {
        RtspFloatingController d(kUrl, Players().factory());
        d.dragBy(100, 50, 1280, 800);
        d.dragBy(k.dx, k.dy, 1280, 800);
        EXPECT_EQ(d.position(), k.expected) << k.dx << "," << k.dy;
    }
}

TEST(RtspController, FullScreenTogglesAndCloseLeavesIt) {
    RtspFloatingController c(kUrl, Players().factory());
    c.toggleFullScreen();
    EXPECT_TRUE(c.isFullScreen());
    c.toggleFullScreen();
    EXPECT_FALSE(c.isFullScreen());
    c.toggleFullScreen();
    c.closeWindow();
    EXPECT_FALSE(c.isFullScreen());
}

// Opening through the service, as the main menu does with the sheet's answer.
class RtspWindows : public ::testing::Test {
protected:
    void SetUp() override {
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        service.setPlayerFactory(players.factory());
    }
    void TearDown() override {
        if (service.rtsp())
            service.rtsp()->closeWindow();
        settle();
        sv::ServiceRegistry::instance().remove<RtspFloatingController>();
    }
    bool registered() const { return sv::ServiceRegistry::instance().find<RtspFloatingController>() != nullptr; }

    Players players;
    VideoWindowService service;
    QObject overlay;
    testsupport::UiRecorder ui;
};

TEST_F(RtspWindows, EmptyAndInvalidAddressesRegisterNothing) {
    service.attachOverlay(&overlay);
    EXPECT_EQ(service.openRtsp(QString()), VideoWindowService::OpenResult::empty);
    EXPECT_EQ(service.openRtsp(QStringLiteral("   ")), VideoWindowService::OpenResult::empty);
    EXPECT_TRUE(ui.toasts.isEmpty());
    for (const QString &bad : {QStringLiteral("file:///tmp/a.mp4"), QStringLiteral("udp://0.0.0.0:5600"),
                               QStringLiteral("rtsp//broken"), QStringLiteral("::")}) {
        EXPECT_EQ(service.openRtsp(bad), VideoWindowService::OpenResult::invalidAddress) << bad.toStdString();
    }
    EXPECT_EQ(ui.toasts.size(), 4);
    EXPECT_TRUE(ui.messages().first().startsWith(QStringLiteral("Only rtsp:// and rtsps://")));
    EXPECT_FALSE(registered());
    EXPECT_TRUE(players.made.empty());
}

TEST_F(RtspWindows, OneWindowAtATimeAndCloseUnregisters) {
    service.attachOverlay(&overlay);
    QSignalSpy changed(&service, &VideoWindowService::rtspChanged);
    ASSERT_EQ(service.openRtsp(QStringLiteral("rtsps://cam.local/live")), VideoWindowService::OpenResult::opened);
    EXPECT_TRUE(registered());
    EXPECT_EQ(changed.count(), 1);
    settle();
    EXPECT_TRUE(service.rtsp()->isPlaying());
    EXPECT_EQ(service.openRtsp(kUrl), VideoWindowService::OpenResult::alreadyOpen);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("RTSP window is already open")});
    EXPECT_EQ(players.made.size(), 1u);
    service.rtsp()->closeWindow();
    EXPECT_FALSE(registered());
    EXPECT_EQ(service.rtsp(), nullptr);
    EXPECT_EQ(players.last().count("release"), 1);
    settle();
    // The menu can open a window again.
    EXPECT_EQ(service.openRtsp(kUrl), VideoWindowService::OpenResult::opened);
}

TEST_F(RtspWindows, WithoutAnOverlayNothingStaysRegistered) {
    EXPECT_EQ(service.openRtsp(kUrl), VideoWindowService::OpenResult::noOverlay);
    EXPECT_FALSE(registered());
    service.attachOverlay(&overlay);
    service.detachOverlay(&overlay);
    EXPECT_EQ(service.openRtsp(kUrl), VideoWindowService::OpenResult::noOverlay);
    service.attachOverlay(&overlay);
    EXPECT_EQ(service.openRtsp(kUrl), VideoWindowService::OpenResult::opened);
}

} // namespace
