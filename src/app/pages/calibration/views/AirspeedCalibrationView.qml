import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The airspeed calibration: live speeds on the left, the time-stamped log and the buttons on the
// right.
Page {
    id: page
    objectName: "airspeedCalibrationView"
    required property AirspeedCalibrationController controller
    property string routeName
    property var routeArguments
    readonly property string unit: " " + I18n.t("page.airspeed_calibration.unit_kmh")

    background: Rectangle { color: Theme.background }
    header: PageTitleBar { title: I18n.t("page.airspeed_calibration.title") }

    RowLayout {
        id: columns
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        // Live display: a fixed share of the width, whatever the texts' lengths.
        ColumnLayout {
            Layout.preferredWidth: columns.width * 0.45
            Layout.maximumWidth: columns.width * 0.45
            Layout.fillHeight: true
            spacing: 16

            Item {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 150
                implicitHeight: 150
                Rectangle {
                    objectName: "turningRing"
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: 4
                    border.color: Theme.alpha(Theme.primary, 30)
                    visible: page.controller.isCalibrating
                    Rectangle { width: 14; height: 14; radius: 7; color: Theme.primary; x: parent.width / 2 - 7; y: -5 }
                    RotationAnimation on rotation {
                        running: page.controller.isCalibrating
                        from: 0; to: 360; duration: 10000; loops: Animation.Infinite
                    }
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 120
                    height: 120
                    radius: 60
                    color: page.controller.isCompleted ? Theme.alpha(Theme.success, 20) : Theme.alpha(Theme.primary, 10)
                    AppIcon {
                        objectName: "badgeIcon"
                        anchors.centerIn: parent
                        name: page.controller.isCompleted ? "check" : "air"
                        size: 64
                        color: page.controller.isCompleted ? Theme.success : Theme.primary
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: readings.implicitHeight + 24
                radius: 8
                color: Theme.surface
                border.color: Theme.divider
                GridLayout {
                    id: readings
                    anchors.fill: parent
                    anchors.margins: 12
                    columns: 3
                    rowSpacing: 8
                    columnSpacing: 8
                    AppIcon { name: "speed"; size: 20; color: Theme.primary }
                    Label { text: I18n.t("page.airspeed_calibration.airspeed_label"); color: Theme.onSurface }
                    Label {
                        objectName: "airspeedValue"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignRight
                        text: page.controller.airspeed.toFixed(1) + page.unit
                        font.bold: true
                        color: Theme.onSurface
                    }
                    AppIcon { name: "terrain"; size: 20; color: Theme.primary }
                    Label { text: I18n.t("page.airspeed_calibration.groundspeed_label"); color: Theme.onSurface }
                    Label {
                        objectName: "groundspeedValue"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignRight
                        text: page.controller.groundspeed.toFixed(1) + page.unit
                        font.bold: true
                        color: Theme.onSurface
                    }
                }
            }
            NoteBox { Layout.fillWidth: true; text: I18n.t("page.airspeed_calibration.cover_pitot") }
            Item { Layout.fillHeight: true }
        }

        Rectangle { Layout.fillHeight: true; implicitWidth: 1; color: Theme.divider }

        // Control panel: the rest.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.fillHeight: true
            spacing: 12

            RowLayout {
                spacing: 8
                AppIcon { name: "info"; size: 22; color: Theme.primary }
                Label {
                    text: I18n.t("page.airspeed_calibration.status_label")
                    font.bold: true
                    font.pixelSize: 16
                    color: Theme.onSurface
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: 8
                color: Theme.surface
                border.color: Theme.divider
                clip: true
                Label {
                    anchors.centerIn: parent
                    visible: page.controller.statusLogCount === 0
                    text: I18n.t("page.airspeed_calibration.waiting_status")
                    font.italic: true
                    color: Theme.onSurfaceVariant
                }
                ListView {
                    id: log
                    objectName: "statusLog"
                    anchors.fill: parent
                    anchors.margins: 10
                    model: page.controller.statusLogs
                    spacing: 4
                    delegate: Label {
                        required property string display
                        width: log.width
                        textFormat: Text.PlainText
                        text: display
                        wrapMode: Text.Wrap
                        font.family: "monospace"
                        color: Theme.onSurface
                    }
                    onCountChanged: Qt.callLater(positionViewAtEnd)
                    ScrollBar.vertical: ScrollBar {}
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 12
                CalButton {
                    objectName: "cancelButton"
                    visible: page.controller.isCalibrating
                    outlined: true
                    tint: Theme.error
                    iconName: "cancel"
                    text: I18n.t("cancel")
                    onClicked: page.controller.cancelCalibration()
                }
                CalButton {
                    objectName: "finishButton"
                    visible: page.controller.isCalibrating
                    tint: Theme.success
                    iconName: "check_circle"
                    text: I18n.t("page.airspeed_calibration.finish")
                    onClicked: page.controller.completeCalibration()
                }
                CalButton {
                    objectName: "okButton"
                    visible: !page.controller.isCalibrating && page.controller.isCompleted
                    iconName: "check_circle"
                    text: I18n.t("ok")
                    onClicked: Router.back()
                }
                CalButton {
                    objectName: "startButton"
                    visible: !page.controller.isCalibrating && !page.controller.isCompleted
                    iconName: "play_arrow"
                    text: I18n.t("start")
                    onClicked: page.controller.startCalibration()
                }
            }
            NoteBox {
                Layout.fillWidth: true
                visible: page.controller.isCompleted
                warning: false
                text: I18n.t("page.airspeed_calibration.restart_required.message")
            }
        }
    }
}
