/*
 * Clears the old error, asks the USB plugin for a device count and, when the future finishes,
 * keeps either its error text or the number, emitting a signal only when a value really changes.
 */
#include "usb_test_page_state.h"

#include "plugins/usb_plugin.h"
#include "utils/future_util.h"

UsbTestPageState::UsbTestPageState(QObject *parent) : QObject(parent) {}

void UsbTestPageState::setErrorMessage(const QString &text) {
    if (m_errorMessage == text)
        return;
    m_errorMessage = text;
    emit errorMessageChanged();
}

void UsbTestPageState::_checkUsbDevices() {
    setErrorMessage(QString());
    whenFinished(UsbPlugin::getUsbDeviceCount(), this, [this](const QFuture<int> &f) {
        // The error must be examined first, because result() rethrows the exception of a failed
        // future.
        const QString error = futureErrorText(f);
        if (!error.isEmpty()) {
            setErrorMessage(error);
            return;
        }
        const int count = f.result();
        if (count != m_deviceCount) {
            m_deviceCount = count;
            emit deviceCountChanged();
        }
    });
}
