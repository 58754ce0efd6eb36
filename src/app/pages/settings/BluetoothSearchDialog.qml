import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// The Bluetooth search dialog of the connection page: the scan's state, the found devices
// strongest first (a tap connects), Cancel and Retry.
Popup {
    id: searchDialog
    required property ConnectionSettingsState pageState
    readonly property ConnectionSettingsState st: pageState
    objectName: "searchDialog"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    width: Math.min((parent ? parent.width : 0) * 0.6, 400)
    height: Math.min(implicitHeight, (parent ? parent.height : 0) * 0.8)
    padding: 20
    background: Rectangle { radius: 16; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            AppIcon { name: "bluetooth_searching"; size: 24; color: Theme.primary }
            Label {
                Layout.fillWidth: true
                text: I18n.t("connection.bluetooth.searching")
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            BusyIndicator {
                objectName: "scanRing"
                visible: st.isScanning
                running: visible
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                padding: 0
            }
        }

        ColumnLayout {
            objectName: "noDevices"
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            visible: st.deviceRows.count === 0
            spacing: 8
            AppIcon { Layout.alignment: Qt.AlignHCenter; name: "bluetooth_disabled"; size: 40; color: Theme.grey }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: I18n.t("connection.bluetooth.no_devices")
                color: Theme.onSurfaceVariant
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: deviceColumn.implicitHeight
            visible: st.deviceRows.count > 0
            contentWidth: width
            contentHeight: deviceColumn.implicitHeight
            clip: true
            ScrollIndicator.vertical: ScrollIndicator {}

            Column {
                id: deviceColumn
                width: parent.width
                Repeater {
                    model: st.deviceRows
                    AbstractButton {
                        id: row
                        required property string deviceId
                required property string name
                required property int bars
                required property string signalText
                required property color signalColor
                        required property int index
                        objectName: "deviceRow"
                        width: deviceColumn.width
                        enabled: st.deviceRowsEnabled
                        opacity: enabled ? 1 : 0.45
                        topPadding: 10
                        bottomPadding: 10
                        onClicked: st.connectBluetoothDevice(row.deviceId)
                        background: Item {
                            Rectangle {
                                anchors.fill: parent
                                color: row.down ? Theme.alpha(Theme.primary, 8) : "transparent"
                            }
                            Rectangle {
                                visible: row.index > 0
                                width: parent.width
                                height: 1
                                color: Theme.divider
                            }
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            Rectangle {
                                width: 36
                                height: 36
                                radius: 8
                                color: Theme.alpha(Theme.primary, 10)
                                AppIcon { anchors.centerIn: parent; name: "bluetooth"; size: 20; color: Theme.primary }
                            }
                            Label {
                                objectName: "deviceName"
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: row.name
                                color: Theme.onSurface
                                elide: Text.ElideRight
                            }
                            BusyIndicator {
                                objectName: "rowRing"
                                visible: st.isConnecting
                                running: visible
                                Layout.preferredWidth: 22
                                Layout.preferredHeight: 22
                                padding: 0
                            }
                            SignalBars {
                                objectName: "signalBars"
                                visible: !st.isConnecting
                                bars: row.bars
                                color: row.signalColor
                            }
                            Label {
                                objectName: "signalText"
                                visible: !st.isConnecting
                                text: row.signalText
                                color: row.signalColor
                                font.pixelSize: 12
                            }
                        }
                    }
                }
            }
        }

        Row {
            Layout.alignment: Qt.AlignRight
            Layout.maximumWidth: searchDialog.availableWidth // long texts must not widen the dialog's column
            spacing: 4
            ThemedTextButton {
                objectName: "searchCancel"
                text: I18n.t("connection.bluetooth.cancel")
                onClicked: st.cancelSearch()
            }
            ThemedTextButton {
                objectName: "searchRetry"
                text: I18n.t("connection.bluetooth.retry")
                onClicked: st.retryScan()
            }
        }
    }
}
