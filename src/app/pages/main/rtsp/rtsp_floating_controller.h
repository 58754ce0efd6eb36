#pragma once

#include "video/network_video_player.h"

#include <reactive/observable.h>

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The floating RTSP video window's state: one stream address, its player, the window's place and
// the play, pause, full-screen and close controls. Registered in the service registry by type while
// the window exists (see VideoWindowService); onStart opens the stream without waiting for it.
class RtspFloatingController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by VideoWindows")
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isInitialized READ isInitialized NOTIFY isInitializedChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool isFullScreen READ isFullScreen NOTIFY isFullScreenChanged)
    Q_PROPERTY(QPointF position READ position NOTIFY positionChanged)
    Q_PROPERTY(QSizeF size READ size CONSTANT)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY aspectRatioChanged)

public:
    explicit RtspFloatingController(QString url, sv::video::PlayerFactory factory = {}, QObject *parent = nullptr);
    ~RtspFloatingController() override;

    // The player options every window opens its stream with.
    static sv::video::PlayerOptions playerOptions();

    QString url() const { return m_url; }
    bool isPlaying() const { return m_isPlaying; }
    bool isLoading() const { return m_isLoading; }
    bool isInitialized() const { return m_isInitialized; }
    QString errorMessage() const { return m_errorMessage; }
    bool isFullScreen() const { return m_isFullScreen; }
    QPointF position() const { return m_position; }
    QSizeF size() const { return {240, 180}; }
    double aspectRatio() const { return m_aspectRatio; }
    sv::video::NetworkVideoPlayer *player() const { return m_player.get(); }

    void onStart();
    void onClose();

    // Retry: plays the existing player again, or, when it never came up, makes and starts a new one.
    Q_INVOKABLE void startVideo();
    Q_INVOKABLE void stopVideo();
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void toggleFullScreen();
    // Pauses and releases the player and asks for the window to go (closed()).
    Q_INVOKABLE void closeWindow();
    // A drag of the window inside an area of the given size: the header stays reachable
    // (floating_window::keepHeaderReachable), so the window can always be grabbed again.
    Q_INVOKABLE void dragBy(double dx, double dy, double areaWidth, double areaHeight);
    // The window's first place in an area of that width: clear of the status bar as the app
    // state arranges it. A window the user has moved stays where it is.
    Q_INVOKABLE void placeClearOfStatusBar(double areaWidth);
    // Where the frames go (a QVideoSink, e.g. VideoOutput.videoSink).
    Q_INVOKABLE void setVideoSink(QObject *sink);

signals:
    void isPlayingChanged();
    void isLoadingChanged();
    void isInitializedChanged();
    void errorMessageChanged();
    void isFullScreenChanged();
    void positionChanged();
    void aspectRatioChanged();
    // closeWindow ran: the window goes and the controller is unregistered.
    void closed();

private:
    void initializePlayer();
    void onPlayerValue();
    void releasePlayer();
    // Shows the short text and logs the detail.
    void fail(const QString &shown, const QString &detail);
    void setPlaying(bool v);
    void setLoading(bool v);
    void setInitialized(bool v);
    void setErrorMessage(const QString &v);
    void setFullScreen(bool v);
    void setPosition(QPointF v);
    void setAspectRatio(double v);

    QString m_url;
    sv::video::PlayerFactory m_factory;
    std::unique_ptr<sv::video::NetworkVideoPlayer> m_player;
    QPointer<QObject> m_sink;
    int m_generation = 0;
    bool m_initFailed = false;
    bool m_closed = false;
    bool m_moved = false; // dragged by the user

    sv::Observable<bool> m_isPlaying{false};
    sv::Observable<bool> m_isLoading{true};
    sv::Observable<bool> m_isInitialized{false};
    sv::Observable<QString> m_errorMessage;
    sv::Observable<bool> m_isFullScreen{false};
    sv::Observable<QPointF> m_position{QPointF(20, 20)};
    sv::Observable<double> m_aspectRatio{4.0 / 3.0};
};
