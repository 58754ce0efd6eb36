#pragma once

#include "plugins/openipc_view_state.h"
#include "widgets/dialogs/openipc_settings_state.h"

#include <reactive/observable.h>
#include <reactive/scheduler.h>

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The floating OpenIPC window on the flight screen: its place, its size (dragged and pinched),
// full screen, the link settings last saved in the dialog and the video view it shows. Owned by
// the flight screen's controller; started when the window is first shown.
class OpenipcFloatingController : public OpenipcSettingsHost {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home route")
    Q_PROPERTY(bool isFullScreen READ isFullScreen NOTIFY isFullScreenChanged)
    Q_PROPERTY(QPointF position READ position NOTIFY positionChanged)
    Q_PROPERTY(QSizeF standardSize READ standardSize CONSTANT)
    Q_PROPERTY(QSizeF currentSize READ currentSize NOTIFY sizeChanged)
    Q_PROPERTY(bool useCustomSize READ useCustomSize NOTIFY sizeChanged)
    Q_PROPERTY(double scale READ scale NOTIFY scaleChanged)
    Q_PROPERTY(double minScale READ minScale CONSTANT)
    Q_PROPERTY(double maxScale READ maxScale CONSTANT)
    Q_PROPERTY(int channel READ channel NOTIFY linkSettingsChanged)
    Q_PROPERTY(int bandwidth READ bandwidth NOTIFY linkSettingsChanged)
    Q_PROPERTY(OpenipcViewState *videoView READ videoView NOTIFY videoViewChanged)

public:
    // Makes the video view of the window (the platform's own by default).
    using ViewFactory = std::function<OpenipcViewState *(QObject *parent)>;

    // closeWindow hides the window (the flight screen's flag); unset: does nothing.
    explicit OpenipcFloatingController(std::function<void()> closeWindow = {}, ViewFactory makeView = {},
                                       QObject *parent = nullptr);
    ~OpenipcFloatingController() override;

    static constexpr int kUsbCheckDelayMs = 500;

    bool isFullScreen() const { return m_isFullScreen; }
    QPointF position() const { return m_position; }
    QSizeF standardSize() const { return {240, 180}; }
    QSizeF customSize() const { return m_customSize; }
    bool useCustomSize() const { return m_useCustomSize; }
    QSizeF currentSize() const { return m_useCustomSize ? m_customSize.get() : standardSize(); }
    double scale() const { return m_scale; }
    double baseScale() const { return m_baseScale; }
    double minScale() const { return 0.5; }
    double maxScale() const { return 3.0; }
    int channel() const { return m_channel; }
    int bandwidth() const { return m_bandwidth; }
    OpenipcViewState *videoView() const { return m_view; }

    // Makes the video view at once and checks the USB devices half a second later.
    void onStart();
    // Stops the video and drops the view.
    void onClose();
    // The window's first showing starts the controller; later calls do nothing.
    Q_INVOKABLE void ensureStarted();

    // A drag of the window inside an area of the given size; the header stays reachable.
    Q_INVOKABLE void dragBy(double dx, double dy, double areaWidth, double areaHeight);
    // A pinch began with this many points down: the shown size becomes the custom size.
    Q_INVOKABLE void pinchStarted(int pointCount);
    // A pinch moved: the size follows the standard size times the clamped factor.
    Q_INVOKABLE void pinchUpdated(double gestureScale, int pointCount);
    Q_INVOKABLE void toggleFullScreen();
    Q_INVOKABLE void closeWindow();
    Q_INVOKABLE void checkUsbDevices();
    Q_INVOKABLE void stopVideo();
    // Sends the channel and bandwidth to the view's WFB link.
    void startWfbWithSettings();

signals:
    void isFullScreenChanged();
    void positionChanged();
    void sizeChanged();
    void scaleChanged();
    void linkSettingsChanged();
    void videoViewChanged();

protected:
    void settingsSaved(int channel, int bandwidth) override;

private:
    void setFullScreen(bool v);
    void setPosition(QPointF v);
    void setScale(double v);

    std::function<void()> m_closeWindow;
    ViewFactory m_makeView;
    QPointer<OpenipcViewState> m_view;
    sv::TimerHandle m_usbTimer;
    bool m_started = false;

    sv::Observable<bool> m_isFullScreen{false};
    sv::Observable<QPointF> m_position{QPointF(20, 20)};
    sv::Observable<QSizeF> m_customSize{QSizeF(240, 180)};
    sv::Observable<bool> m_useCustomSize{false};
    sv::Observable<double> m_scale{1.0};
    sv::Observable<double> m_baseScale{1.0};
    sv::Observable<int> m_channel{OpenipcSettingsState::kDefaultChannel};
    sv::Observable<int> m_bandwidth{OpenipcSettingsState::kDefaultBandwidth};
};
