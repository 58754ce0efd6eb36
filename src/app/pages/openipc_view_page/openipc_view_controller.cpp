/*
 * Passes the page's video and USB commands on to its view, keeps the playing flag in step with
 * start and stop, and runs one delayed USB check.
 */
#include "openipc_view_controller.h"

#include <reactive/service_registry.h>

#include <memory>

OpenipcViewController::OpenipcViewController(OpenipcViewState *view, QObject *parent)
    : OpenipcSettingsHost(parent), m_view(view ? view : new OpenipcViewState(this)) {
    // A view without a parent is adopted and deleted with this controller; one that has a parent
    // stays with it.
    if (!m_view->parent())
        m_view->setParent(this);
}

OpenipcViewController::~OpenipcViewController() { m_usbTimer.cancel(); }

SV_OBSERVABLE_SETTER(OpenipcViewController, setPlaying, m_isPlaying, bool, isPlayingChanged)

void OpenipcViewController::onStart() {
    m_usbTimer.cancel();
    m_usbTimer = sv::Scheduler::current().singleShot(kUsbCheckDelayMs, this, [this] { checkUsbDevices(); });
}

void OpenipcViewController::onClose() {
    // The timer goes first so that a waiting check cannot reach a disposed view.
    m_usbTimer.cancel();
    m_view->dispose();
}

void OpenipcViewController::startVideo() {
    m_view->startVideo();
    setPlaying(true);
}

void OpenipcViewController::stopVideo() {
    m_view->stopVideo();
    setPlaying(false);
}

void OpenipcViewController::checkUsbDevices() { m_view->checkUsbDevices(); }
