/*
 * Keeps at most one floating stream window open for the whole process. A layer attaches first;
 * openRtsp then checks the request, builds a controller as a child of this service and registers
 * it by type, and that registry entry is what rtspOpen looks up. When the controller reports
 * closed, onRtspClosed undoes these steps, so the next openRtsp can succeed.
 */
#include "video_window_service.h"

#include "pages/main/rtsp/rtsp_floating_controller.h"
#include "translations/app_translations.h"
#include "utils/log_util.h"
#include "utils/ui_util.h"

#include <reactive/service_registry.h>

#include <QJSEngine>

VideoWindowService &VideoWindowService::instance() {
    static auto *service = new VideoWindowService();
    return *service;
}

VideoWindowService *VideoWindowsSingleton::create(QQmlEngine *, QJSEngine *) {
    // Without this call the QML engine would take the returned singleton as its own and delete it
    // on shutdown, although C++ code still uses it through instance().
    QJSEngine::setObjectOwnership(&VideoWindowService::instance(), QJSEngine::CppOwnership);
    return &VideoWindowService::instance();
}

VideoWindowService::VideoWindowService(QObject *parent) : QObject(parent) {}

VideoWindowService::~VideoWindowService() {
    if (m_rtsp)
        m_rtsp->closeWindow();
}

bool VideoWindowService::rtspOpen() const {
    return sv::ServiceRegistry::instance().find<RtspFloatingController>() != nullptr;
}

VideoWindowService::OpenResult VideoWindowService::openRtsp(const QString &address) {
    // Checked before the text, so even an empty address answers alreadyOpen while a window exists.
    if (rtspOpen()) {
        UiUtil::showInfoSnackBar(AppTranslations::tr(QStringLiteral("dialog.rtsp.window_exists")));
        return OpenResult::alreadyOpen;
    }
    const QString text = address.trimmed();
    if (text.isEmpty())
        return OpenResult::empty;
    if (!sv::video::isStreamAddress(QUrl(text, QUrl::StrictMode))) {
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("dialog.rtsp.invalid_address")));
        LogUtil::d(QStringLiteral("添加RTSP窗口失败: ") + QStringLiteral("not an rtsp:// or rtsps:// address"));
        return OpenResult::invalidAddress;
    }
    // The overlay is a QPointer, so a layer destroyed without detaching also leads here.
    if (!m_overlay) {
        // Without a layer to show it, a registered controller would block every later window.
        LogUtil::d(QStringLiteral("无法获取OverlayState"));
        return OpenResult::noOverlay;
    }
    auto *controller = new RtspFloatingController(text, m_factory, this);
    // Connected and stored before registering, because registering already starts the controller
    // and it may report closed from then on.
    connect(controller, &RtspFloatingController::closed, this, &VideoWindowService::onRtspClosed);
    m_rtsp = controller;
    // Registering starts it (onStart opens the stream, without waiting for it).
    sv::ServiceRegistry::instance().putPermanentUnowned(controller);
    emit rtspChanged();
    LogUtil::d(QStringLiteral("RTSP窗口已添加到Overlay"));
    return OpenResult::opened;
}

void VideoWindowService::onRtspClosed() {
    // The pointer is kept locally because m_rtsp must be null before rtspChanged goes out;
    // listeners then read no controller.
    RtspFloatingController *controller = m_rtsp;
    m_rtsp = nullptr;
    // Unregistering runs its onClose; the player is already released by closeWindow.
    sv::ServiceRegistry::instance().remove<RtspFloatingController>();
    emit rtspChanged();
    // It may still be inside its own closeWindow call: deleted once that has returned.
    if (controller)
        controller->deleteLater();
}

void VideoWindowService::attachOverlay(QObject *layer) { m_overlay = layer; }

void VideoWindowService::detachOverlay(QObject *layer) {
    // Only the current layer can detach itself: if B attached after A, a late detach from A leaves
    // B in place.
    if (m_overlay == layer)
        m_overlay = nullptr;
}
