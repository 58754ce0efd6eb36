import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// Diagnostics: how many USB devices the native side reports, and why it could not say.
// Its texts are fixed and not translated.
Page {
    id: page
    objectName: "usbTestPage"
    property string routeName
    property var routeArguments
    readonly property alias pageState: usb

    background: Rectangle { color: Theme.background }
    header: PageTitleBar { title: "USB 设备测试" }

    UsbTestPageState { id: usb }
    Component.onCompleted: usb._checkUsbDevices()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 640)
        spacing: 0

        Label {
            objectName: "usbCountLine"
            Layout.alignment: Qt.AlignHCenter
            text: "当前连接的 USB 设备数量: " + usb.deviceCount
            font.pixelSize: 22
            color: Theme.onSurface
        }
        Label {
            objectName: "usbErrorLine"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            Layout.topMargin: 8
            visible: usb.errorMessage.length > 0
            textFormat: Text.PlainText
            text: usb.errorMessage
            color: Theme.error
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Item { Layout.preferredHeight: 20; Layout.preferredWidth: 1 }
        ThemedRaisedButton {
            objectName: "usbRefreshButton"
            Layout.alignment: Qt.AlignHCenter
            text: "刷新设备数量"
            onClicked: usb._checkUsbDevices()
        }
    }
}
