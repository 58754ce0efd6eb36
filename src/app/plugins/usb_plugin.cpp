/*
 * Asks the native side for the USB device count and returns a future that is already finished,
 * holding either the number or a UsbPluginError. The channel's answer is checked in stages: call
 * failure, then type, then range.
 */
#include "usb_plugin.h"

#include "platform_channel.h"

#include <QMetaType>
#include <QVariant>

#include <limits>

namespace {

// Decides by the stored type and not by convertibility: QVariant would turn true, 2.7 or "3" into
// a number too, and those must count as type errors.
bool isInteger(const QVariant &v) {
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort: return true;
        default: return false;
    }
}

QFuture<int> failed(UsbPluginError::Kind kind, const QString &text) {
    return QtFuture::makeExceptionalFuture<int>(UsbPluginError(kind, text));
}

} // namespace

QFuture<int> UsbPlugin::getUsbDeviceCount() {
    const ChannelResult r = PlatformChannel(channelName()).invokeMethod(QStringLiteral("getUsbDeviceCount"));
    if (!r.ok) {
        if (r.platformError)
            return failed(UsbPluginError::Kind::platformError, QStringLiteral("获取 USB 设备数量失败: ") + r.error);
        return failed(UsbPluginError::Kind::channelError, r.error);
    }
    if (!isInteger(r.value)) {
        // An invalid QVariant is an answer without a value, so the message says "null" for it.
        const char *name = r.value.isValid() ? r.value.metaType().name() : "null";
        return failed(
            UsbPluginError::Kind::typeError,
            QStringLiteral("type error: getUsbDeviceCount answered %1, not an integer").arg(QString::fromLatin1(name)));
    }
    // An integer beyond int's range is refused rather than cut to a wrong count.
    const bool isUnsigned =
        r.value.metaType().id() == QMetaType::ULongLong || r.value.metaType().id() == QMetaType::ULong;
    // A 64-bit unsigned value can turn negative here: 18446744073709551615 becomes -1, which would
    // pass the signed range test. That is why such types are also compared unsigned. A 32-bit
    // unsigned value such as 3000000000 fits and is caught by the signed test.
    const qlonglong count = r.value.toLongLong();
    if ((isUnsigned && r.value.toULongLong() > quint64(std::numeric_limits<int>::max())) ||
        count < std::numeric_limits<int>::min() || count > std::numeric_limits<int>::max())
        return failed(
            UsbPluginError::Kind::typeError,
            QStringLiteral("type error: getUsbDeviceCount answered %1, out of range").arg(r.value.toString()));
    return QtFuture::makeReadyFuture(static_cast<int>(count));
}
