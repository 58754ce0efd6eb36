import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// Radio calibration: the status card with its buttons and step indicators over the 16 channel
// tiles.
Page {
    id: page
    objectName: "rcCalibrationView"
    required property RCCalibrationController controller
    property string routeName
    property var routeArguments

    background: Rectangle { color: Theme.background }
    header: PageTitleBar { title: I18n.t("page.rc_calibration.title"); implicitHeight: 48 }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Rectangle {
            objectName: "statusCard"
            Layout.fillWidth: true
            implicitHeight: cardColumn.implicitHeight + 32
            radius: Theme.cardRadius
            color: Theme.surface
            border.color: Theme.divider

            ColumnLayout {
                id: cardColumn
                anchors.fill: parent
                anchors.margins: 16
                spacing: 14

                RowLayout {
                    spacing: 14
                    Rectangle {
                        implicitWidth: 48
                        implicitHeight: 48
                        radius: 10
                        color: Theme.alpha(Theme.primary, 10)
                        AppIcon { anchors.centerIn: parent; name: "sports_esports"; size: 28; color: Theme.primary }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            text: I18n.t("page.rc_calibration.title")
                            font.bold: true
                            font.pixelSize: 16
                            color: Theme.onSurface
                        }
                        Label {
                            objectName: "statusLine"
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: page.controller.statusMessage !== "" ? page.controller.statusMessage
                                                                       : I18n.t("page.rc_calibration.status_ready")
                            wrapMode: Text.WordWrap
                            color: Theme.onSurfaceVariant
                        }
                    }
                    CalButton {
                        objectName: "startButton"
                        visible: !page.controller.isCalibrating
                        iconName: "play_arrow"
                        text: I18n.t("page.rc_calibration.button_start")
                        onClicked: page.controller.startCalibration()
                    }
                    CalButton {
                        objectName: "completeButton"
                        visible: page.controller.isCalibrating && page.controller.stepIndex === 2
                        tint: Theme.success
                        iconName: "check"
                        text: I18n.t("page.rc_calibration.button_complete")
                        onClicked: page.controller.completeCalibration()
                    }
                    CalButton {
                        objectName: "stopButton"
                        visible: page.controller.isCalibrating
                        tint: Theme.error
                        iconName: "stop"
                        text: I18n.t("common.stop")
                        onClicked: page.controller.stopCalibration()
                    }
                }

                RowLayout {
                    objectName: "stepIndicators"
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        // Step n (1..4) is active at step index n and done from index n + 1 on;
                        // the last one is both once completed.
                        model: [
                            { key: "page.rc_calibration.step_prepare", label: I18n.t("page.rc_calibration.step_prepare") },
                            { key: "page.rc_calibration.step_calibrate", label: I18n.t("page.rc_calibration.step_calibrate") },
                            { key: "page.rc_calibration.step_trim", label: I18n.t("page.rc_calibration.step_trim") },
                            { key: "page.rc_calibration.step_complete", label: I18n.t("page.rc_calibration.step_complete") }
                        ]
                        delegate: RowLayout {
                            id: indicator
                            required property var modelData
                            required property int index
                            readonly property int step: index + 1
                            readonly property bool done: page.controller.stepIndex > step
                                                         || (step === 4 && page.controller.stepIndex === 4)
                            readonly property bool active: page.controller.stepIndex === step
                            Layout.fillWidth: index < 3
                            spacing: 6
                            Rectangle {
                                implicitWidth: 24
                                implicitHeight: 24
                                radius: 12
                                color: indicator.done ? Theme.success : indicator.active ? Theme.primary
                                                                                         : Theme.alpha(Theme.grey, 30)
                                AppIcon {
                                    anchors.centerIn: parent
                                    size: 16
                                    color: indicator.done || indicator.active ? Theme.onPrimary : Theme.grey
                                    name: indicator.done ? "check" : indicator.active ? "radio_button_checked"
                                                                                       : "radio_button_unchecked"
                                }
                            }
                            Label {
                                text: indicator.modelData.label
                                font.bold: indicator.done || indicator.active
                                color: indicator.done ? Theme.success : indicator.active ? Theme.onSurface : Theme.grey
                            }
                            Rectangle {
                                visible: indicator.index < 3
                                Layout.fillWidth: true
                                implicitHeight: 2
                                color: indicator.done ? Theme.success : Theme.alpha(Theme.grey, 30)
                            }
                        }
                    }
                }
            }
        }

        GridView {
            id: grid
            objectName: "channelGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            readonly property int columns: width > 1000 ? 6 : width > 800 ? 5 : 4
            cellWidth: width / columns
            cellHeight: (cellWidth - 8) / 2.2 + 8
            model: page.controller.channels
            delegate: RCChannelTile {
                width: grid.cellWidth - 8
                height: grid.cellHeight - 8
                showMarkers: page.controller.isCalibrating || page.controller.hasCalibrationData
                showDetails: page.controller.hasCalibrationData
                onReverseClicked: page.controller.toggleChannelReverse(index)
            }
        }
    }

    // The one-button instruction dialog the controller waits on.
    Dialog {
        id: info
        objectName: "infoDialog"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        modal: true
        visible: page.controller.infoDialogOpen
        title: page.controller.infoDialogTitle
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        contentItem: Label {
            textFormat: Text.PlainText
            text: page.controller.infoDialogMessage
            wrapMode: Text.WordWrap
            color: Theme.onSurface
        }
        footer: DialogButtonBox {
            Button {
                objectName: "infoOkButton"
                text: I18n.t("page.rc_calibration.button_ok")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onClosed: page.controller.closeInfoDialog()
    }
}
