#pragma once

#include "utils/text_error.h"

#include <QFuture>
#include <QString>

// The failure of a USB device count query. Its text is what the page shows.
class UsbPluginError : public TextError<UsbPluginError> {
public:
    enum class Kind {
        typeError,     // the native side answered something that is not an integer
        platformError, // the native side reported a failure
        channelError,  // the channel itself failed (no native side registered)
    };
    UsbPluginError(Kind kind, const QString &text) : TextError(text), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// How many USB devices are attached, asked of the native side over the method channel
// "com.vantrel.skyvane/usb". The desktop launcher registers no handler for it, so there the query
// fails with the channel layer's own error.
class UsbPlugin {
public:
    static QString channelName() { return QStringLiteral("com.vantrel.skyvane/usb"); }

    // The integer answer of "getUsbDeviceCount" (no arguments). Fails with a UsbPluginError: a
    // type error for any other answer, "获取 USB 设备数量失败: " + message for a platform error,
    // and the channel's own error text unchanged for anything else.
    static QFuture<int> getUsbDeviceCount();
};
