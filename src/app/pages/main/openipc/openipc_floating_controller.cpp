/*
 * Runs the floating video window's view, geometry and link settings. ensureStarted leads to
 * onStart, which makes the view and schedules a USB check; onClose undoes both. Calls meant for
 * the video pass through m_view and do nothing while there is none. Pinches work on a scale
 * relative to the standard size, and saved settings are stored here before they go to the view.
 */
#include "openipc_floating_controller.h"

#include "pages/main/floating_window_bounds.h"

#include <algorithm>

OpenipcFloatingController::OpenipcFloatingController(std::function<void()> closeWindow, ViewFactory makeView,
                                                     QObject *parent)
    : OpenipcSettingsHost(parent), m_closeWindow(std::move(closeWindow)), m_makeView(std::move(makeView)) {
    if (!m_makeView)
        m_makeView = [](QObject *p) { return new OpenipcViewState(p); };
}

OpenipcFloatingController::~OpenipcFloatingController() { m_usbTimer.cancel(); }

SV_OBSERVABLE_SETTER(OpenipcFloatingController, setFullScreen, m_isFullScreen, bool, isFullScreenChanged)
SV_OBSERVABLE_SETTER(OpenipcFloatingController, setPosition, m_position, QPointF, positionChanged)
SV_OBSERVABLE_SETTER(OpenipcFloatingController, setScale, m_scale, double, scaleChanged)

void OpenipcFloatingController::onStart() {
    // Cancelling first leaves one pending check when onStart runs again; the existing view is
    // kept.
    m_usbTimer.cancel();
    m_usbTimer = sv::Scheduler::current().singleShot(kUsbCheckDelayMs, this, [this] { checkUsbDevices(); });
    if (!m_view) {
        m_view = m_makeView(this);
        emit videoViewChanged();
    }
}

void OpenipcFloatingController::onClose() {
    m_usbTimer.cancel();
    if (!m_view)
        return;
    OpenipcViewState *view = m_view;
    // Cleared before dispose, so code reacting to the stop or to videoViewChanged already finds no
    // view. Deletion is deferred until after the signal, when bindings have let go of the pointer.
    m_view = nullptr;
    view->dispose(); // stops the video
    emit videoViewChanged();
    view->deleteLater();
}

void OpenipcFloatingController::ensureStarted() {
    if (m_started)
        return;
    // Set before onStart, so a videoViewChanged handler that calls back in returns early.
    m_started = true;
    onStart();
}

void OpenipcFloatingController::dragBy(double dx, double dy, double areaWidth, double areaHeight) {
    setPosition(floating_window::keepHeaderReachable(m_position.get() + QPointF(dx, dy), currentSize().width(),
                                                     areaWidth, areaHeight));
}

void OpenipcFloatingController::pinchStarted(int pointCount) {
    // Gesture factors count from the pinch's start, so the scale reached so far is the base for
    // this one.
    m_baseScale.assign(m_scale);
    if (m_useCustomSize || pointCount < 2)
        return;
    m_customSize.assign(currentSize());
    m_useCustomSize.assign(true);
    setScale(1.0);
    emit sizeChanged();
}

void OpenipcFloatingController::pinchUpdated(double gestureScale, int pointCount) {
    if (pointCount < 2)
        return;
    // With a base of 1.5 and a gesture of 3, 4.5 is clamped to 3.0, giving 720 by 540 from the
    // standard 240 by 180.
    setScale(std::clamp(m_baseScale * gestureScale, minScale(), maxScale()));
    if (m_customSize.assign(standardSize() * m_scale))
        emit sizeChanged();
}

void OpenipcFloatingController::toggleFullScreen() { setFullScreen(!m_isFullScreen); }

void OpenipcFloatingController::closeWindow() {
    if (m_closeWindow)
        m_closeWindow();
}

void OpenipcFloatingController::checkUsbDevices() {
    if (m_view)
        m_view->checkUsbDevices();
}

void OpenipcFloatingController::stopVideo() {
    if (m_view)
        m_view->stopVideo();
}

void OpenipcFloatingController::startWfbWithSettings() {
    if (m_view)
        m_view->startWfbWithSettings(m_channel, m_bandwidth);
}

void OpenipcFloatingController::settingsSaved(int channel, int bandwidth) {
    // Assigned on its own line: inside the || below, a changed bandwidth would short-circuit and
    // skip storing the channel.
    const bool changed = m_channel.assign(channel);
    if (m_bandwidth.assign(bandwidth) || changed)
        emit linkSettingsChanged();
    startWfbWithSettings();
}
