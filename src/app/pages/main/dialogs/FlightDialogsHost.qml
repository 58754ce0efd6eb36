import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// Shows the one open dialog of FlightDialogs: the flight-mode selector, the arming dialog or a
// display selector, and the top notice of an arming request the link cannot carry out. A tap
// outside closes a dialog without a choice.
Item {
    id: root
    required property FlightDialogs dialogs
    readonly property real windowWidth: T.Overlay.overlay ? T.Overlay.overlay.width : 800
    readonly property real windowHeight: T.Overlay.overlay ? T.Overlay.overlay.height : 600

    function sync() {
        const kind = dialogs.kind
        if (kind !== FlightDialogs.ModeSelector) modeDialog.close()
        if (kind !== FlightDialogs.ArmDialog) armDialog.close()
        if (!optionsDialog.isOptions(kind)) optionsDialog.close()
        if (kind === FlightDialogs.ModeSelector) modeDialog.open()
        else if (kind === FlightDialogs.ArmDialog) armDialog.open()
        else if (optionsDialog.isOptions(kind)) optionsDialog.open()
    }
    Connections { target: root.dialogs; function onChanged() { root.sync() } }

    OptionsDialog {
        id: modeDialog
        objectName: "modeSelector"
        readonly property int kind: FlightDialogs.ModeSelector
        width: root.windowWidth >= 600 ? 500 : root.windowWidth * 0.9
        title: I18n.t("select_flight_mode")
        onClosed: if (root.dialogs.kind === kind) root.dialogs.close()

        Flickable {
            width: parent.width
            height: root.windowHeight * 0.6
            contentHeight: groups.implicitHeight
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            Column {
                id: groups
                width: parent.width
                spacing: 24
                Repeater {
                    model: root.dialogs.modeGroups
                    Column {
                        required property var modelData
                        width: groups.width
                        spacing: 8
                        Text {
                            text: I18n.t(modelData.titleKey)
                            font.pixelSize: 16
                            font.bold: true
                            color: Theme.onSurface
                        }
                        Flow {
                            width: parent.width
                            spacing: 16
                            Repeater {
                                model: modelData.tiles
                                ModeButton {
                                    required property var modelData
                                    objectName: "modeTile_" + modelData.name
                                    icon.name: modelData.icon
                                    text: modelData.name
                                    selected: modelData.selected
                                    onClicked: root.dialogs.chooseMode(modelData.name)
                                }
                            }
                        }
                    }
                }
                Item { width: 1; height: 16 }
            }
        }
    }

    OptionsDialog {
        id: armDialog
        objectName: "armDialog"
        readonly property int kind: FlightDialogs.ArmDialog
        readonly property bool armed: root.dialogs.armed
        readonly property color accent: armed ? Theme.error : Theme.primary
        title: armed ? I18n.t("dialog.disarm_confirm") : I18n.t("dialog.arm_confirm")
        onClosed: if (root.dialogs.kind === kind) root.dialogs.close()

        Column {
            width: parent.width
            spacing: 16
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 80
                height: 80
                radius: 40
                color: Theme.alpha(armDialog.accent, 10)
                AppIcon {
                    anchors.centerIn: parent
                    name: armDialog.armed ? "power_settings_new" : "power"
                    size: 48
                    color: armDialog.accent
                }
            }
            Text {
                width: parent.width
                text: armDialog.armed ? I18n.t("dialog.disarm_message") : I18n.t("dialog.arm_message")
                font.pixelSize: 16
                color: Theme.onSurface
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Item { width: 1; height: 8 }
            RowLayout {
                width: parent.width
                spacing: 16
                ThemedTextButton {
                    objectName: "armCancel"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: I18n.t("cancel")
                    onClicked: root.dialogs.close()
                }
                Button {
                    id: armAction
                    objectName: "armAction"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: armDialog.armed ? I18n.t("telemetry.disarm") : I18n.t("telemetry.arm")
                    font.pixelSize: 16
                    font.bold: true
                    contentItem: Text {
                        text: armAction.text
                        font: armAction.font
                        color: Theme.onPrimary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    background: Rectangle {
                        radius: 8
                        color: armAction.down ? Qt.darker(armDialog.accent, 1.1) : armDialog.accent
                        border.width: 0
                        Rectangle {
                            z: -1
                            anchors.fill: parent
                            anchors.topMargin: 2
                            radius: 8
                            color: Theme.cardShadow
                        }
                    }
                    onClicked: root.dialogs.confirmArm()
                }
            }
        }
    }

    OptionsDialog {
        id: optionsDialog
        objectName: "displaySelector"
        function isOptions(k) {
            return k === FlightDialogs.AltitudeSelector || k === FlightDialogs.SpeedSelector
                || k === FlightDialogs.RcSignalSelector || k === FlightDialogs.CellsSelector
        }
        readonly property bool cells: root.dialogs.kind === FlightDialogs.CellsSelector
        title: I18n.t(root.dialogs.titleKey)
        onClosed: if (isOptions(root.dialogs.kind)) root.dialogs.close()

        Flow {
            id: tiles
            width: Math.min(parent.width, implicitRowWidth)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            readonly property real tileWidth: optionsDialog.cells ? 52 : 100
            readonly property int perRow: Math.max(1, Math.floor((parent.width + 12) / (tileWidth + 12)))
            readonly property real implicitRowWidth: Math.min(perRow, Math.max(1, root.dialogs.options.length)) * (tileWidth + 12) - 12
            Repeater {
                model: root.dialogs.options
                Loader {
                    required property var modelData
                    required property int index
                    sourceComponent: optionsDialog.cells ? numberTile : optionTile
                    Component {
                        id: optionTile
                        OptionButton {
                            objectName: "optionTile_" + index
                            icon.name: modelData.icon
                            text: I18n.t(modelData.titleKey)
                            subtitle: modelData.subtitle
                            selected: modelData.selected
                            onClicked: root.dialogs.chooseOption(index)
                        }
                    }
                    Component {
                        id: numberTile
                        NumberOptionButton {
                            objectName: "optionTile_" + index
                            text: modelData.title
                            subtitle: modelData.subtitle
                            selected: modelData.selected
                            onClicked: root.dialogs.chooseOption(index)
                        }
                    }
                }
            }
        }
    }

    // The arming request on a link that cannot arm: a notice at the top for 2 s.
    Popup {
        objectName: "armNotice"
        parent: T.Overlay.overlay
        visible: root.dialogs.noticeKey.length > 0
        x: (parent ? parent.width - width : 0) / 2
        y: 12
        width: Math.min(420, (parent ? parent.width : 420) - 24)
        modal: false
        closePolicy: Popup.NoAutoClose
        padding: 12
        background: Rectangle { radius: 8; color: Theme.alpha(Theme.error, 80) }
        contentItem: Column {
            spacing: 2
            Text {
                width: parent.width
                text: I18n.t("status.arm_notice_title")
                color: Theme.onError
                font.pixelSize: 14
                font.bold: true
            }
            Text {
                width: parent.width
                text: root.dialogs.noticeKey.length > 0 ? I18n.t(root.dialogs.noticeKey) : ""
                color: Theme.onError
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
        }
    }
}
