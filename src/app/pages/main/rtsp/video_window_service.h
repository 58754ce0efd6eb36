#pragma once

#include "video/network_video_player.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

#include "pages/main/rtsp/rtsp_floating_controller.h"

// The floating video windows above every page. The shell's window layer attaches itself as the
// overlay; openRtsp (the main menu's RTSP tile, after the address sheet) makes the controller,
// registers it by type and lets the layer show its window; closing the window unregisters it.
// QML: the singleton VideoWindows.
class VideoWindowService : public QObject {
    Q_OBJECT
    Q_PROPERTY(RtspFloatingController *rtsp READ rtsp NOTIFY rtspChanged)

public:
    enum class OpenResult { opened, empty, invalidAddress, alreadyOpen, noOverlay };
    Q_ENUM(OpenResult)

    static VideoWindowService &instance();
    explicit VideoWindowService(QObject *parent = nullptr);
    ~VideoWindowService() override;

    RtspFloatingController *rtsp() const { return m_rtsp; }

    // Whether an RTSP window is open (its controller registered).
    Q_INVOKABLE bool rtspOpen() const;
    // The sheet's answer: nothing for an empty text; a toast and nothing registered for an address
    // that is not rtsp:// or rtsps://; "already open" while a window exists.
    Q_INVOKABLE OpenResult openRtsp(const QString &address);
    // The shell's window layer.
    Q_INVOKABLE void attachOverlay(QObject *layer);
    Q_INVOKABLE void detachOverlay(QObject *layer);

    // Tests: the players the next controllers get.
    void setPlayerFactory(sv::video::PlayerFactory factory) { m_factory = std::move(factory); }

signals:
    void rtspChanged();

private:
    void onRtspClosed();

    QPointer<QObject> m_overlay;
    QPointer<RtspFloatingController> m_rtsp;
    sv::video::PlayerFactory m_factory;
};

// QML's singleton "VideoWindows": the process-wide service (the engine does not own it).
struct VideoWindowsSingleton {
    Q_GADGET
    QML_FOREIGN(VideoWindowService)
    QML_NAMED_ELEMENT(VideoWindows)
    QML_SINGLETON
public:
    static VideoWindowService *create(QQmlEngine *, QJSEngine *);
};
