import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// The connection page: the link status on the left, one card per transport on the right
// (Bluetooth LE with its search dialog, serial port, TCP, UDP). What it shows and does comes from
// its ConnectionSettingsState (the route's controller); the link itself outlives the page.
Page {
    id: page
    objectName: "connectionPage"
    property string routeName
    property var routeArguments
    // The page's state, handed over by its route (tests hand in one built on their fakes).
    required property ConnectionSettingsState controller
    readonly property ConnectionSettingsState pageState: controller

    background: Rectangle { color: Theme.background }
    header: PageTitleBar { title: I18n.t("connection.settings.title") }

    // The port listing starts once the page is up.
    Component.onCompleted: Qt.callLater(function() { controller.refreshSerialPorts() })
    Component.onDestruction: controller.close()
    StackView.onRemoved: controller.close()

    // A connect button drawn from one of the state's button rows.
    component ConnectButton: FilledButton {
        property var buttonState
        busy: buttonState.busy
        danger: buttonState.disconnect
        enabled: buttonState.enabled
        text: buttonState.label.length > 0 ? I18n.t(buttonState.label) : ""
    }

    // ---- layout ----

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: 16
        readonly property real leftWidth: (width - 16) * 2 / 5

        ScrollView {
            id: leftScroll
            x: 0
            width: body.leftWidth
            height: body.height
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: leftScroll.availableWidth
                spacing: 12

                SectionHeader { title: I18n.t("connection.settings.status"); icon: "link" }

                Rectangle {
                    objectName: "statusCard"
                    Layout.fillWidth: true
                    implicitHeight: statusColumn.implicitHeight + 32
                    radius: 12
                    color: Theme.surface
                    border.color: Theme.divider

                    ColumnLayout {
                        id: statusColumn
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 12

                        Rectangle {
                            id: statusBoxFrame
                            objectName: "statusBox"
                            readonly property color tint: controller.isConnected ? Theme.primary : Theme.grey
                            Layout.fillWidth: true
                            implicitHeight: statusBox.implicitHeight + 32
                            radius: 10
                            color: Theme.alpha(tint, 10)

                            ColumnLayout {
                                id: statusBox
                                anchors.fill: parent
                                anchors.margins: 16
                                spacing: 8
                                RowLayout {
                                    spacing: 12
                                    Rectangle {
                                        width: 44
                                        height: 44
                                        radius: 22
                                        color: Theme.alpha(statusBoxFrame.tint, 20)
                                        AppIcon {
                                            anchors.centerIn: parent
                                            name: controller.isConnected ? "link" : "link_off"
                                            size: 24
                                            color: statusBoxFrame.tint
                                        }
                                    }
                                    Label {
                                        objectName: "statusHeadline"
                                        text: controller.isConnected ? I18n.t("connection.settings.status_connected")
                                                             : I18n.t("connection.settings.status_disconnected")
                                        font.pixelSize: 18
                                        font.weight: Font.DemiBold
                                        color: statusBoxFrame.tint
                                    }
                                }
                                Label {
                                    objectName: "statusText"
                                    Layout.fillWidth: true
                                    textFormat: Text.PlainText
                                    text: controller.statusText
                                    color: Theme.onSurfaceVariant
                                    wrapMode: Text.Wrap
                                }
                            }
                        }

                        NoticeBox {
                            objectName: "statusDeviceBox"
                            visible: controller.bluetoothLinked && controller.connectedDeviceText.length > 0
                            icon: "bluetooth_connected"
                            text: controller.connectedDeviceText
                            tint: Theme.primary
                        }
                    }
                }
            }
        }

        ScrollView {
            id: rightScroll
            x: body.leftWidth + 16
            width: body.width - x
            height: body.height
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: rightScroll.availableWidth
                spacing: 12

                SectionHeader { title: I18n.t("connection.settings.select_type"); icon: "settings_input_antenna" }

                // Bluetooth LE
                HeaderCard {
                    objectName: "bluetoothCard"
                    Layout.fillWidth: true
                    icon: "bluetooth"
                    title: I18n.t("connection.bluetooth.title")
                    actions: FilledButton {
                        objectName: "bluetoothButton"
                        danger: controller.bluetoothLinked
                        text: controller.bluetoothLinked ? I18n.t("connection.bluetooth.disconnect")
                                                 : I18n.t("connection.bluetooth.search")
                        onClicked: controller.pressBluetoothButton()
                    }
                    NoticeBox {
                        objectName: "bluetoothDeviceLine"
                        visible: controller.connectedDeviceText.length > 0
                        icon: "bluetooth_connected"
                        text: controller.connectedDeviceText
                        tint: Theme.primary
                    }
                }

                // Serial port
                HeaderCard {
                    objectName: "serialCard"
                    Layout.fillWidth: true
                    icon: "usb"
                    title: I18n.t("connection.serial.title")
                    actions: [
                        BusyIndicator {
                            objectName: "portsRing"
                            visible: controller.isRefreshingPorts
                            running: visible
                            width: 28
                            height: 28
                            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        },
                        Button {
                            id: refreshButton
                            objectName: "refreshPortsButton"
                            visible: !controller.isRefreshingPorts
                            text: I18n.t("connection.serial.refresh")
                            leftPadding: 14
                            rightPadding: 14
                            topPadding: 8
                            bottomPadding: 8
                            contentItem: Label { text: refreshButton.text; color: Theme.onSurface; font.pixelSize: 14 }
                            background: Rectangle {
                                radius: 8
                                color: refreshButton.down ? Theme.alpha(Theme.grey, 30) : Theme.alpha(Theme.grey, 12)
                            }
                            onClicked: controller.refreshSerialPorts()
                        },
                        ConnectButton {
                            objectName: "serialConnectButton"
                            buttonState: controller.serialButton
                            onClicked: controller.pressConnectButton(ConnectionSettingsState.SerialCard)
                        }
                    ]

                    ColumnLayout {
                        objectName: "portsScanning"
                        Layout.fillWidth: true
                        visible: controller.isRefreshingPorts
                        spacing: 8
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: I18n.t("connection.serial.scanning")
                            color: Theme.onSurfaceVariant
                        }
                        BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: parent.visible }
                    }
                    NoticeBox {
                        objectName: "noPortsBox"
                        visible: !controller.isRefreshingPorts && controller.availablePorts.length === 0
                        icon: "warning"
                        text: I18n.t("connection.serial.no_ports")
                        tint: Theme.warning
                    }
                    RowLayout {
                        objectName: "portChoices"
                        Layout.fillWidth: true
                        visible: !controller.isRefreshingPorts && controller.availablePorts.length > 0
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            Label { text: I18n.t("connection.serial.port"); font.pixelSize: 13; color: Theme.onSurfaceVariant }
                            ChoiceBox {
                                objectName: "portCombo"
                                Layout.fillWidth: true
                                model: controller.portChoices
                                textRole: "label"
                                currentIndex: controller.selectedPortIndex
                                onActivated: (index) => controller.selectPort(index)
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: false
                            Layout.preferredWidth: 140
                            spacing: 6
                            Label { text: I18n.t("connection.serial.baud_rate"); font.pixelSize: 13; color: Theme.onSurfaceVariant }
                            ChoiceBox {
                                objectName: "baudCombo"
                                Layout.fillWidth: true
                                model: controller.baudRates
                                currentIndex: controller.selectedBaudRateIndex
                                onActivated: (index) => controller.selectBaudRate(index)
                            }
                        }
                    }
                }

                // TCP
                HeaderCard {
                    objectName: "tcpCard"
                    Layout.fillWidth: true
                    icon: "lan"
                    title: I18n.t("connection.tcp.title")
                    actions: ConnectButton {
                        objectName: "tcpConnectButton"
                        buttonState: controller.tcpButton
                        onClicked: controller.pressConnectButton(ConnectionSettingsState.TcpCard)
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        LabeledTextField {
                            objectName: "tcpHostField"
                            Layout.fillWidth: true
                            label: I18n.t("connection.tcp.host")
                            hint: I18n.t("connection.tcp.host_hint")
                            text: controller.tcpHost
                            onEdited: (text) => controller.updateTcpHost(text)
                        }
                        LabeledTextField {
                            objectName: "tcpPortField"
                            Layout.fillWidth: false
                            Layout.preferredWidth: 120
                            label: I18n.t("connection.tcp.port")
                            hint: I18n.t("connection.tcp.port_hint")
                            numeric: true
                            text: controller.tcpPort
                            onEdited: (text) => controller.updateTcpPort(text)
                        }
                    }
                }

                // UDP
                HeaderCard {
                    objectName: "udpCard"
                    Layout.fillWidth: true
                    icon: "router"
                    title: I18n.t("connection.udp.title")
                    actions: ConnectButton {
                        objectName: "udpConnectButton"
                        buttonState: controller.udpButton
                        onClicked: controller.pressConnectButton(ConnectionSettingsState.UdpCard)
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Label {
                            text: I18n.t("connection.udp.mode")
                            color: Theme.onSurface
                        }
                        Item { Layout.fillWidth: true }
                        Row {
                            objectName: "udpModeSelector"
                            spacing: 0
                            Repeater {
                                model: [
                                    { mode: "server", key: "connection.udp.server_mode", icon: "router" },
                                    { mode: "client", key: "connection.udp.client_mode", icon: "send" }
                                ]
                                AbstractButton {
                                    id: segment
                                    required property var modelData
                                    required property int index
                                    readonly property bool selected: controller.udpMode === modelData.mode
                                    objectName: "udpMode_" + modelData.mode
                                    leftPadding: 14
                                    rightPadding: 14
                                    topPadding: 8
                                    bottomPadding: 8
                                    onClicked: controller.udpMode = modelData.mode
                                    contentItem: Row {
                                        spacing: 6
                                        AppIcon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: segment.selected ? "check" : segment.modelData.icon
                                            size: 18
                                            color: segment.selected ? Theme.primary : Theme.onSurfaceVariant
                                        }
                                        Label {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: I18n.t(segment.modelData.key)
                                            color: segment.selected ? Theme.primary : Theme.onSurface
                                        }
                                    }
                                    background: Rectangle {
                                        radius: 8
                                        color: segment.selected ? Theme.alpha(Theme.primary, 12) : "transparent"
                                        border.color: segment.selected ? Theme.primary : Theme.inputBorder
                                    }
                                }
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        LabeledTextField {
                            objectName: "udpHostField"
                            Layout.fillWidth: true
                            label: I18n.t("connection.udp.host")
                            hint: I18n.t("connection.udp.host_hint")
                            text: controller.udpHost
                            onEdited: (text) => controller.updateUdpHost(text)
                        }
                        LabeledTextField {
                            objectName: "udpPortField"
                            Layout.fillWidth: false
                            Layout.preferredWidth: 120
                            label: I18n.t("connection.udp.port")
                            hint: I18n.t("connection.udp.port_hint")
                            numeric: true
                            text: controller.udpPort
                            onEdited: (text) => controller.updateUdpPort(text)
                        }
                    }
                    NoticeBox {
                        objectName: "udpInfoBox"
                        icon: "info"
                        text: controller.udpMode === "server" ? I18n.t("connection.udp.server_info")
                                                      : I18n.t("connection.udp.client_info")
                        tint: controller.udpMode === "server" ? Theme.primary : Theme.warning
                    }
                }
            }
        }
    }

    // ---- Bluetooth search dialog ----

    Connections {
        target: controller
        function onSearchDialogOpenChanged() {
            if (controller.searchDialogOpen)
                searchDialog.open()
            else
                searchDialog.close()
        }
    }

    BluetoothSearchDialog {
        id: searchDialog
        pageState: controller
    }
}
