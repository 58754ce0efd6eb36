/*
 * Opens one RTSP stream in a replaceable player and mirrors that player's state into observable
 * properties. Starting is a chain of asynchronous steps: initialise, set volume to zero, play.
 * m_generation ties each awaited answer to the player it was asked of, so answers arriving after a
 * release or a newer start are dropped. Between those steps, onPlayerValue carries playing,
 * buffering, errors and aspect ratio to the window. closeWindow is final: startVideo does nothing
 * after it.
 */
#include "rtsp_floating_controller.h"

#include "pages/main/floating_window_bounds.h"
#include "states/app_state.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "video/gst_video_player.h"

#include <QVideoSink>

#include <algorithm>

using sv::video::NetworkVideoPlayer;
using sv::video::PlayerFailure;

namespace {
// The window shows a short reason in the user's language; the engine's own text goes to the log.
QString reasonText(PlayerFailure kind) {
    // The general failure leaves the switch and gets the play-error text below it.
    switch (kind) {
        case PlayerFailure::unreachable: return AppTranslations::tr(QStringLiteral("video.error.unreachable"));
        case PlayerFailure::notFound: return AppTranslations::tr(QStringLiteral("video.error.not_found"));
        case PlayerFailure::refused: return AppTranslations::tr(QStringLiteral("video.error.refused"));
        case PlayerFailure::ended: return AppTranslations::tr(QStringLiteral("video.error.ended"));
        case PlayerFailure::unsupported: return AppTranslations::tr(QStringLiteral("video.error.unsupported"));
        case PlayerFailure::failed: break;
    }
    return AppTranslations::tr(QStringLiteral("video.rtsp.play_error"));
}
} // namespace

RtspFloatingController::RtspFloatingController(QString url, sv::video::PlayerFactory factory, QObject *parent)
    : QObject(parent), m_url(std::move(url)),
      m_factory(factory ? std::move(factory) : sv::video::GstVideoPlayer::factory()) {}

// Releasing here pauses the player and hands it to deferred deletion instead of destroying it at
// once with the unique_ptr.
RtspFloatingController::~RtspFloatingController() { releasePlayer(); }

SV_OBSERVABLE_SETTER(RtspFloatingController, setPlaying, m_isPlaying, bool, isPlayingChanged)
SV_OBSERVABLE_SETTER(RtspFloatingController, setLoading, m_isLoading, bool, isLoadingChanged)
SV_OBSERVABLE_SETTER(RtspFloatingController, setInitialized, m_isInitialized, bool, isInitializedChanged)
SV_OBSERVABLE_SETTER(RtspFloatingController, setErrorMessage, m_errorMessage, const QString &, errorMessageChanged)
SV_OBSERVABLE_SETTER(RtspFloatingController, setFullScreen, m_isFullScreen, bool, isFullScreenChanged)
SV_OBSERVABLE_SETTER(RtspFloatingController, setPosition, m_position, QPointF, positionChanged)
SV_OBSERVABLE_SETTER(RtspFloatingController, setAspectRatio, m_aspectRatio, double, aspectRatioChanged)

sv::video::PlayerOptions RtspFloatingController::playerOptions() {
    sv::video::PlayerOptions o;
    o.lowLatency = 2;
    o.rtspTransport = QStringLiteral("udp");
    o.mixWithOthers = true;
    o.allowBackgroundPlayback = false;
    return o;
}

void RtspFloatingController::onStart() { initializePlayer(); }

// Unlike closeWindow, this leaves m_closed unset and emits nothing, so startVideo can still build
// a new player afterwards.
void RtspFloatingController::onClose() { releasePlayer(); }

void RtspFloatingController::initializePlayer() {
    releasePlayer();
    // releasePlayer has already raised the number once. The first start therefore runs as
    // generation 2 and the next as 4, and an answer still holding 2 no longer matches.
    const int generation = ++m_generation;
    m_initFailed = false;
    setLoading(true);
    setErrorMessage(QString());
    const QUrl address(m_url, QUrl::StrictMode);
    // Checked before the factory is called, so a rejected address never gets a player. m_player
    // then stays null, and a retry comes through here again.
    if (!sv::video::isStreamAddress(address)) {
        // Only RTSP streams: the media engine would open local files or other protocols too.
        fail(AppTranslations::tr(QStringLiteral("dialog.rtsp.invalid_address")),
             QStringLiteral("not an rtsp:// or rtsps:// address: ") + m_url);
        return;
    }
    m_player = m_factory(address, playerOptions());
    if (!m_player) {
        fail(reasonText(PlayerFailure::failed), QStringLiteral("no video player"));
        return;
    }
    // The sink may have been set before this player existed, or have served the previous one.
    if (m_sink)
        m_player->setVideoSink(qobject_cast<QVideoSink *>(m_sink.data()));
    // Connected before initialize, so value changes during the start already reach the window.
    connect(m_player.get(), &NetworkVideoPlayer::valueChanged, this, &RtspFloatingController::onPlayerValue);
    // A raw pointer is enough for the callbacks: releasePlayer raises the generation before giving
    // the player up, and the callbacks compare generations before they use it.
    NetworkVideoPlayer *player = m_player.get();
    // Initialise, silence, play: each awaited in turn; a newer start or a close drops the answers.
    auto failed = [this, generation, player](const QFuture<void> &f) {
        // True means the chain must stop. For an outdated answer nothing else is touched, since
        // the flags and messages now belong to a newer start or to a closed window.
        if (generation != m_generation)
            return true;
        const QString error = futureErrorText(f);
        // The stream broke while starting (already shown by onPlayerValue): going on would
        // restart it and replace the reason with whatever the restart meets. Retry starts afresh.
        if (error.isEmpty()) {
            m_initFailed = player->value().hasError();
            return m_initFailed;
        }
        // Marks the player as never having come up, so startVideo replaces it instead of calling
        // play on it.
        m_initFailed = true;
        fail(reasonText(sv::video::failureOf(futureException(f))), error);
        return true;
    };
    whenFinished(player->initialize(), this, [this, player, generation, failed](QFuture<void> f) {
        if (failed(f))
            return;
        whenFinished(player->setVolume(0.0), this, [this, player, generation, failed](QFuture<void> f) {
            if (failed(f))
                return;
            whenFinished(player->play(), this, [this, failed](QFuture<void> f) {
                if (failed(f))
                    return;
                setInitialized(true);
                setLoading(false);
            });
        });
    });
}

void RtspFloatingController::fail(const QString &shown, const QString &detail) {
    LogUtil::e(QStringLiteral("Video player: ") + detail);
    setPlaying(false);
    setLoading(false);
    setErrorMessage(shown);
}

void RtspFloatingController::onPlayerValue() {
    // m_player is emptied before a released player is paused, so a value reported during the
    // release ends here.
    if (!m_player)
        return;
    const sv::video::PlayerValue v = m_player->value();
    setPlaying(v.isPlaying);
    if (v.hasError()) {
        setPlaying(false);
        setLoading(false);
        setErrorMessage(reasonText(v.failure));
        LogUtil::e(QStringLiteral("Video player: ") + v.errorDescription);
    }
    setLoading(v.isBuffering);
    // A ratio of zero or less is ignored, which keeps the last known shape, or 4:3 at first.
    if (v.aspectRatio > 0)
        setAspectRatio(v.aspectRatio);
}

void RtspFloatingController::startVideo() {
    if (m_closed)
        return;
    if (!m_player || m_initFailed) {
        // The player never came up: a new one, from the start.
        initializePlayer();
        return;
    }
    setLoading(true);
    setErrorMessage(QString());
    // Captured without being raised, because the same player goes on; the answer is dropped if
    // that player is released or replaced meanwhile.
    const int generation = m_generation;
    whenFinished(m_player->play(), this, [this, generation](QFuture<void> f) {
        if (generation != m_generation)
            return;
        const QString error = futureErrorText(f);
        if (!error.isEmpty()) {
            // m_initFailed stays false here, so another retry plays this same player again.
            fail(reasonText(sv::video::failureOf(futureException(f))), error);
        } else if (m_player && !m_player->value().isBuffering) {
            // While the player is still buffering, the loading state stays on, and onPlayerValue
            // clears it once buffering ends.
            setLoading(false);
        }
    });
}

void RtspFloatingController::stopVideo() {
    // The returned future is not awaited; the playing state changes when the player reports its
    // new value.
    if (m_player)
        (void)m_player->pause();
}

void RtspFloatingController::togglePlayPause() {
    if (!m_player)
        return;
    // m_isPlaying is not flipped here. It follows the player's reports, so a second call before
    // the next report repeats the same request.
    if (m_isPlaying)
        (void)m_player->pause();
    else
        (void)m_player->play();
}

void RtspFloatingController::toggleFullScreen() { setFullScreen(!m_isFullScreen); }

void RtspFloatingController::closeWindow() {
    if (m_closed)
        return;
    // Set before anything else, so closed() is emitted at most once, even if a handler calls back
    // in. The player is released before the signal, by which time the window can go.
    m_closed = true;
    releasePlayer();
    setFullScreen(false);
    emit closed();
}

void RtspFloatingController::releasePlayer() {
    // Raised even when there is no player, so that every release outdates the answers still
    // pending.
    ++m_generation;
    if (!m_player)
        return;
    // Moving the player out leaves m_player null before pause and release run, and the disconnect
    // stops its late values from changing the window. Deletion waits for the event loop, so a
    // player whose own signal led here is not destroyed in the middle of that call.
    std::unique_ptr<NetworkVideoPlayer> player = std::move(m_player);
    disconnect(player.get(), nullptr, this, nullptr);
    (void)player->pause();
    player->release();
    // Answers still on their way hold no pointer to it (the generation moved on).
    player.release()->deleteLater();
}

void RtspFloatingController::placeClearOfStatusBar(double areaWidth) {
    if (m_moved)
        return;
    const AppState &app = AppState::instance();
    setPosition(floating_window::openingPosition(app.isVerticalStatusBar(), app.isStatusBarOnLeft(), areaWidth));
}

void RtspFloatingController::dragBy(double dx, double dy, double areaWidth, double areaHeight) {
    // From the first drag on, placeClearOfStatusBar leaves the position alone.
    m_moved = true;
    setPosition(floating_window::keepHeaderReachable(m_position.get() + QPointF(dx, dy), size().width(), areaWidth,
                                                     areaHeight));
}

void RtspFloatingController::setVideoSink(QObject *sink) {
    // Remembered for players made later. The QPointer turns null if the sink is destroyed first,
    // and an object that is not a QVideoSink reaches the player as null.
    m_sink = sink;
    if (m_player)
        m_player->setVideoSink(qobject_cast<QVideoSink *>(sink));
}
