import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// The connection page: the link status on the left, one card per transport on the right
// (Bluetooth LE with its search dialog, serial port, TCP, UDP). What it shows and does comes from
// its ConnectionSettingsState; the link itself outlives the page.
Page {
    id: page
    objectName: "connectionPage"
    property string routeName
    property var routeArguments
    readonly property alias pageState: st

    background: Rectangle { color: Theme.background }
    header: PageTitleBar { title: I18n.t("connection.settings.title") }

    ConnectionSettingsState { id: st }

    // The port listing starts once the page is up.
    Component.onCompleted: Qt.callLater(function() { st._refreshSerialPorts() })
    Component.onDestruction: st.close()
    StackView.onRemoved: st.close()

    // ---- building blocks ----

    // A white card with a header row: icon in a tinted square, title, and actions at the end.
    component TransportCard: Rectangle {
        id: card
        property string icon
        property string title
        default property alias body: bodyColumn.data
        property alias actions: actionRow.data

        implicitHeight: column.implicitHeight + 32
        radius: 12
        color: Theme.surface
        border.color: Theme.divider

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Rectangle {
                    width: 40
                    height: 40
                    radius: 10
                    color: Theme.alpha(Theme.primary, 10)
                    AppIcon { anchors.centerIn: parent; name: card.icon; size: 22; color: Theme.primary }
                }
                Label {
                    Layout.fillWidth: true
                    text: card.title
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
                Row {
                    id: actionRow
                    spacing: 8
                }
            }
            ColumnLayout {
                id: bodyColumn
                Layout.fillWidth: true
                spacing: 12
                visible: children.length > 0
            }
        }
    }

    // A filled button: primary, or error colours for Disconnect; grey when disabled; a small white
    // ring in place of the label while busy.
    component LinkButton: Button {
        id: button
        property bool busy: false
        property bool danger: false

        leftPadding: 16
        rightPadding: 16
        topPadding: 8
        bottomPadding: 8
        font.pixelSize: 14
        font.weight: Font.Medium

        contentItem: Item {
            implicitWidth: button.busy ? 18 : label.implicitWidth
            implicitHeight: Math.max(label.implicitHeight, 18)
            Label {
                id: label
                anchors.centerIn: parent
                visible: !button.busy
                text: button.text
                font: button.font
                color: button.enabled ? "white" : Theme.onSurfaceVariant
            }
            BusyIndicator {
                objectName: "busyRing"
                anchors.centerIn: parent
                width: 18
                height: 18
                padding: 0
                visible: button.busy
                running: visible
                palette.dark: "white"
            }
        }
        background: Rectangle {
            radius: 8
            color: !button.enabled ? "#DFE2EB"
                 : button.danger ? (button.down ? Qt.darker(Theme.error, 1.15) : Theme.error)
                 : (button.down ? Theme.tertiary : Theme.primary)
        }
    }

    // A connect button driven by one row of the state's button table.
    component ConnectButton: LinkButton {
        property var model: ({})
        busy: model.busy === true
        danger: model.disconnect === true
        enabled: model.enabled === true
        text: model.label ? I18n.t(model.label) : ""
    }

    // A field with its label above and a hint inside.
    component LabeledField: ColumnLayout {
        id: labeled
        property string label
        property string hint
        property alias text: input.text
        property bool numeric: false
        readonly property alias input: input
        signal edited(string text)
        spacing: 6
        Label {
            text: labeled.label
            font.pixelSize: 13
            color: Theme.onSurfaceVariant
        }
        TextField {
            id: input
            Layout.fillWidth: true
            placeholderText: labeled.hint
            placeholderTextColor: Theme.hint
            color: Theme.onSurface
            selectByMouse: true
            inputMethodHints: labeled.numeric ? (Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText) : Qt.ImhNoAutoUppercase
            leftPadding: 12
            background: Rectangle {
                radius: 8
                color: Theme.inputFill
                border.width: input.activeFocus ? 1.5 : 1
                border.color: input.activeFocus ? Theme.primary : Theme.inputBorder
            }
            onTextEdited: labeled.edited(text)
        }
    }

    // A drop-down list in the look of the text fields.
    component ChoiceBox: ComboBox {
        id: combo
        background: Rectangle {
            implicitHeight: 40
            radius: 8
            color: Theme.inputFill
            border.width: combo.activeFocus ? 1.5 : 1
            border.color: combo.activeFocus ? Theme.primary : Theme.inputBorder
        }
    }

    // A tinted line with an icon and a text.
    component NoticeBox: Rectangle {
        id: notice
        property string icon
        property string text
        property color tint
        Layout.fillWidth: true
        implicitHeight: noticeRow.implicitHeight + 20
        radius: 8
        color: Theme.alpha(tint, 10)
        border.color: Theme.alpha(tint, 30)
        RowLayout {
            id: noticeRow
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8
            AppIcon { name: notice.icon; size: 20; color: notice.tint }
            Label {
                objectName: "noticeText"
                Layout.fillWidth: true
                text: notice.text
                color: Qt.darker(notice.tint, 1.25)
                wrapMode: Text.Wrap
            }
        }
    }

    // Up to four bars of rising height; the first `bars` are filled.
    component SignalBars: Row {
        id: signalBars
        property int bars: 0
        property color color
        spacing: 2
        Repeater {
            model: 4
            Rectangle {
                required property int index
                anchors.bottom: parent.bottom
                width: 4
                height: 5 + index * 4
                radius: 1
                color: index < signalBars.bars ? signalBars.color : Theme.alpha(signalBars.color, 25)
            }
        }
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
                            readonly property color tint: st.isConnected ? Theme.primary : Theme.grey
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
                                            name: st.isConnected ? "link" : "link_off"
                                            size: 24
                                            color: statusBoxFrame.tint
                                        }
                                    }
                                    Label {
                                        objectName: "statusHeadline"
                                        text: st.isConnected ? I18n.t("connection.settings.status_connected")
                                                             : I18n.t("connection.settings.status_disconnected")
                                        font.pixelSize: 18
                                        font.weight: Font.DemiBold
                                        color: statusBoxFrame.tint
                                    }
                                }
                                Label {
                                    objectName: "statusText"
                                    Layout.fillWidth: true
                                    text: st.statusText
                                    color: Theme.onSurfaceVariant
                                    wrapMode: Text.Wrap
                                }
                            }
                        }

                        NoticeBox {
                            objectName: "statusDeviceBox"
                            visible: st.bluetoothLinked && st.connectedDeviceText.length > 0
                            icon: "bluetooth_connected"
                            text: st.connectedDeviceText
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
                TransportCard {
                    objectName: "bluetoothCard"
                    Layout.fillWidth: true
                    icon: "bluetooth"
                    title: I18n.t("connection.bluetooth.title")
                    actions: LinkButton {
                        objectName: "bluetoothButton"
                        danger: st.bluetoothLinked
                        text: st.bluetoothLinked ? I18n.t("connection.bluetooth.disconnect")
                                                 : I18n.t("connection.bluetooth.search")
                        onClicked: st.pressBluetoothButton()
                    }
                    NoticeBox {
                        objectName: "bluetoothDeviceLine"
                        visible: st.connectedDeviceText.length > 0
                        icon: "bluetooth_connected"
                        text: st.connectedDeviceText
                        tint: Theme.primary
                    }
                }

                // Serial port
                TransportCard {
                    objectName: "serialCard"
                    Layout.fillWidth: true
                    icon: "usb"
                    title: I18n.t("connection.serial.title")
                    actions: [
                        BusyIndicator {
                            objectName: "portsRing"
                            visible: st.isRefreshingPorts
                            running: visible
                            width: 28
                            height: 28
                            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        },
                        Button {
                            id: refreshButton
                            objectName: "refreshPortsButton"
                            visible: !st.isRefreshingPorts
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
                            onClicked: st._refreshSerialPorts()
                        },
                        ConnectButton {
                            objectName: "serialConnectButton"
                            model: st.serialButton
                            onClicked: st.pressConnectButton("serial")
                        }
                    ]

                    ColumnLayout {
                        objectName: "portsScanning"
                        Layout.fillWidth: true
                        visible: st.isRefreshingPorts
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
                        visible: !st.isRefreshingPorts && st.availablePorts.length === 0
                        icon: "warning"
                        text: I18n.t("connection.serial.no_ports")
                        tint: "#FF9800"
                    }
                    RowLayout {
                        objectName: "portChoices"
                        Layout.fillWidth: true
                        visible: !st.isRefreshingPorts && st.availablePorts.length > 0
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            Label { text: I18n.t("connection.serial.port"); font.pixelSize: 13; color: Theme.onSurfaceVariant }
                            ChoiceBox {
                                objectName: "portCombo"
                                Layout.fillWidth: true
                                model: st.portChoices
                                textRole: "label"
                                currentIndex: st.selectedPortIndex
                                onActivated: (index) => st.selectPort(index)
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
                                model: st.baudRates
                                currentIndex: st.selectedBaudRateIndex
                                onActivated: (index) => st.selectBaudRate(index)
                            }
                        }
                    }
                }

                // TCP
                TransportCard {
                    objectName: "tcpCard"
                    Layout.fillWidth: true
                    icon: "lan"
                    title: I18n.t("connection.tcp.title")
                    actions: ConnectButton {
                        objectName: "tcpConnectButton"
                        model: st.tcpButton
                        onClicked: st.pressConnectButton("tcp")
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        LabeledField {
                            objectName: "tcpHostField"
                            Layout.fillWidth: true
                            label: I18n.t("connection.tcp.host")
                            hint: I18n.t("connection.tcp.host_hint")
                            text: st.tcpHost
                            onEdited: (text) => st.updateTcpHost(text)
                        }
                        LabeledField {
                            objectName: "tcpPortField"
                            Layout.fillWidth: false
                            Layout.preferredWidth: 120
                            label: I18n.t("connection.tcp.port")
                            hint: I18n.t("connection.tcp.port_hint")
                            numeric: true
                            text: st.tcpPort
                            onEdited: (text) => st.updateTcpPort(text)
                        }
                    }
                }

                // UDP
                TransportCard {
                    objectName: "udpCard"
                    Layout.fillWidth: true
                    icon: "router"
                    title: I18n.t("connection.udp.title")
                    actions: ConnectButton {
                        objectName: "udpConnectButton"
                        model: st.udpButton
                        onClicked: st.pressConnectButton("udp")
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
                                    readonly property bool selected: st.udpMode === modelData.mode
                                    objectName: "udpMode_" + modelData.mode
                                    leftPadding: 14
                                    rightPadding: 14
                                    topPadding: 8
                                    bottomPadding: 8
                                    onClicked: st.udpMode = modelData.mode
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
                        LabeledField {
                            objectName: "udpHostField"
                            Layout.fillWidth: true
                            label: I18n.t("connection.udp.host")
                            hint: I18n.t("connection.udp.host_hint")
                            text: st.udpHost
                            onEdited: (text) => st.updateUdpHost(text)
                        }
                        LabeledField {
                            objectName: "udpPortField"
                            Layout.fillWidth: false
                            Layout.preferredWidth: 120
                            label: I18n.t("connection.udp.port")
                            hint: I18n.t("connection.udp.port_hint")
                            numeric: true
                            text: st.udpPort
                            onEdited: (text) => st.updateUdpPort(text)
                        }
                    }
                    NoticeBox {
                        objectName: "udpInfoBox"
                        icon: "info"
                        text: st.udpMode === "server" ? I18n.t("connection.udp.server_info")
                                                      : I18n.t("connection.udp.client_info")
                        tint: st.udpMode === "server" ? "#2196F3" : "#FF9800"
                    }
                }
            }
        }
    }

    // ---- Bluetooth search dialog ----

    Connections {
        target: st
        function onSearchDialogOpenChanged() {
            if (st.searchDialogOpen)
                searchDialog.open()
            else
                searchDialog.close()
        }
    }

    Popup {
        id: searchDialog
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
                visible: st.deviceRows.length === 0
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
                visible: st.deviceRows.length > 0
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
                            required property var modelData
                            required property int index
                            objectName: "deviceRow"
                            width: deviceColumn.width
                            enabled: st.deviceRowsEnabled
                            opacity: enabled ? 1 : 0.45
                            topPadding: 10
                            bottomPadding: 10
                            onClicked: st._connectBluetoothDevice(modelData.id)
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
                                    text: row.modelData.name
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
                                    bars: row.modelData.bars
                                    color: row.modelData.signalColor
                                }
                                Label {
                                    objectName: "signalText"
                                    visible: !st.isConnecting
                                    text: row.modelData.signalText
                                    color: row.modelData.signalColor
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
}
